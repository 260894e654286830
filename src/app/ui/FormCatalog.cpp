/*
 * Lists every self-translating window, each with a factory that builds it on objects taken from
 * TFormStandIns. This lets the language checks open each window without a loaded project, a real
 * printer or the main window. One TFormStandIns supplies its shared objects to every factory it is
 * passed to. Each factory returns a new widget without a parent, owned by the caller's unique_ptr.
 */
#include "app/ui/FormCatalog.h"

#include "app/ui/DlgInfo.h"
#include "app/ui/ExportImagesDlg.h"
#include "app/ui/Mainform.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/RecoveryDlg.h"
#include "calendar/Kalender.h"
#include "calendar/KalenderBesondereTage.h"
#include "calendar/ui/DlgFeiertagGeburtstag.h"
#include "editor/Multicaster.h"
#include "editor/ui/AutoFillDlg.h"
#include "editor/ui/BildRahmen.h"
#include "editor/ui/KalenderPropDlg.h"
#include "editor/ui/SFormBild.h"
#include "editor/ui/SFormDlgRTFText.h"
#include "editor/ui/SFormFarbFlaeche.h"
#include "editor/ui/SFormKalender.h"
#include "editor/ui/SFormSeiten.h"
#include "imaging/ui/DlgFilter.h"
#include "imaging/ui/DlgRoteAugen.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "printing/PdfFileBackend.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/DlgDruckAbbrechen.h"
#include "printing/ui/DruckpositionKnickDlg.h"
#include "printing/ui/Druckvorschau.h"
#include "printing/ui/Kalibrierung.h"
#include "printing/ui/PrintCommands.h"
#include "printing/ui/PrinterPropertiesDlg.h"
#include "printing/ui/VQDruckDlg.h"
#include "wizard/ui/DateiNeuDlg.h"

#include <QDir>

// The printer support works against a PDF file backend in the system temp folder, so no print
// server is needed to open the printer windows.
TFormStandIns::TFormStandIns()
    : Printer(std::make_unique<TPrinterSupport>(
        std::make_unique<TPdfFileBackend>(QDir::temp().filePath(QStringLiteral("lumarbo-forms.pdf")))))
    , Feiertage(std::make_unique<TKalenderTageListe>())
    , Geburtstage(std::make_unique<TKalenderTageListe>())
    , Caster(std::make_unique<TMulticaster>())
    , Page(std::make_unique<QWidget>())
    , Book(std::make_unique<TFBDocument>())
    , Calendar(std::make_unique<TFBDocument>())
    , PrintDialogs(std::make_unique<TPrintDialogs>())
{
    // The book and the calendar documents get their product set up here; the numbers are passed to
    // ApplyProductSetup as they stand.
    ApplyProductSetup(*Book, 31, 6, 0);
    ApplyProductSetup(*Calendar, 61, 12, 2027);
    // Holds one flag per page of the book, all set to true; the print preview entry receives it.
    Sheets.assign(std::size_t(Book->Pages.Count()), true);
}

// Defined here, where the forward-declared member types are complete, because destroying a
// unique_ptr needs the full type.
TFormStandIns::~TFormStandIns() = default;

const std::vector<TFormEntry>& FormCatalog()
{
    using P = std::unique_ptr<QWidget>;
    // A function-local static, built on the first call only; later calls return the same vector.
    // No lambda captures anything, so a factory keeps no state between calls.
    static const std::vector<TFormEntry> forms = {
        {QStringLiteral("TMaster"), [](TFormStandIns&) -> P { return std::make_unique<TMaster>(); }},
        {QStringLiteral("TProgressDlg"), [](TFormStandIns&) -> P { return std::make_unique<TProgressDlg>(nullptr); }},
        {QStringLiteral("TDlgInfo"), [](TFormStandIns&) -> P { return std::make_unique<TDlgInfo>(nullptr); }},
        {QStringLiteral("TRecoveryDlg"),
         [](TFormStandIns&) -> P {
             // One recovery entry, so the dialog has a row in its list.
             std::vector<TRecoveryCandidate> copies(1);
             copies[0].File = QStringLiteral("/tmp/unsaved.vqa");
             return std::make_unique<TRecoveryDlg>(nullptr, copies);
         }},
        {QStringLiteral("TDlgFeiertagGeburtstag"),
         [](TFormStandIns& s) -> P {
             return std::make_unique<TDlgFeiertagGeburtstag>(nullptr, 1, 2027, *s.Feiertage, *s.Geburtstage);
         }},
        {QStringLiteral("TDateiNeuDlg"), [](TFormStandIns&) -> P { return std::make_unique<TDateiNeuDlg>(nullptr); }},
        {QStringLiteral("TBildRahmen"), [](TFormStandIns&) -> P { return std::make_unique<TBildRahmen>(nullptr); }},
        {QStringLiteral("TSFormBild"),
         [](TFormStandIns& s) -> P { return std::make_unique<TSFormBild>(s.Caster.get(), s.Page.get()); }},
        {QStringLiteral("TSFormFarbFlaeche"),
         [](TFormStandIns& s) -> P { return std::make_unique<TSFormFarbFlaeche>(s.Caster.get(), s.Page.get()); }},
        {QStringLiteral("TSFormDlgRTFText"),
         [](TFormStandIns& s) -> P { return std::make_unique<TSFormDlgRTFText>(s.Caster.get(), s.Page.get()); }},
        {QStringLiteral("TSFormSeiten"),
         [](TFormStandIns& s) -> P { return std::make_unique<TSFormSeiten>(s.Caster.get(), s.Page.get()); }},
        {QStringLiteral("TSFormKalender"),
         [](TFormStandIns& s) -> P { return std::make_unique<TSFormKalender>(s.Caster.get(), s.Page.get()); }},
        {QStringLiteral("TKalenderPropDlg"),
         [](TFormStandIns& s) -> P {
             // Takes element 0 of the first page's Kalenderlist in the calendar document and casts
             // it to a calendar element. This relies on the constructor's product setup having put
             // a calendar there.
             auto* calendar = static_cast<TFBKalenderElement*>(s.Calendar->Pages.Items(0)->Kalenderlist.Items(0));
             return std::make_unique<TKalenderPropDlg>(*calendar, s.Caster.get());
         }},
        {QStringLiteral("TAutoFillDlg"),
         [](TFormStandIns& s) -> P {
             // The auto-fill dialog gets the book document, a list with one file and the value 0.
             return std::make_unique<TAutoFillDlg>(nullptr, *s.Book, QStringList {QStringLiteral("/tmp/a.jpg")}, 0);
         }},
        {QStringLiteral("TDlgFilterHKIG"), [](TFormStandIns&) -> P { return std::make_unique<TDlgFilterHKIG>(); }},
        {QStringLiteral("TDlgFilterHSL"), [](TFormStandIns&) -> P { return std::make_unique<TDlgFilterHSL>(); }},
        {QStringLiteral("TDlgFilterSWCol"), [](TFormStandIns&) -> P { return std::make_unique<TDlgFilterSWCol>(); }},
        {QStringLiteral("TDlgRoteAugen"), [](TFormStandIns&) -> P { return std::make_unique<TDlgRoteAugen>(); }},
        {QStringLiteral("TPrinterPropertiesDlg"),
         [](TFormStandIns& s) -> P { return std::make_unique<TPrinterPropertiesDlg>(nullptr, *s.Printer); }},
        {QStringLiteral("TDlgDruckAbbrechen"),
         [](TFormStandIns&) -> P { return std::make_unique<TDlgDruckAbbrechen>(nullptr); }},
        {QStringLiteral("TDruckpositionKnickDlg"),
         [](TFormStandIns&) -> P { return std::make_unique<TDruckpositionKnickDlg>(nullptr); }},
        {QStringLiteral("TKalibrierung"),
         [](TFormStandIns& s) -> P { return std::make_unique<TKalibrierung>(nullptr, *s.Printer); }},
        {QStringLiteral("TVQDruckDlg"),
         [](TFormStandIns& s) -> P { return std::make_unique<TVQDruckDlg>(nullptr, *s.Printer, *s.PrintDialogs); }},
        {QStringLiteral("TDruckvorschau"),
         [](TFormStandIns& s) -> P { return std::make_unique<TDruckvorschau>(nullptr, *s.Book, s.Sheets); }},
        {QStringLiteral("TExportImagesDlg"),
         [](TFormStandIns&) -> P { return std::make_unique<TExportImagesDlg>(nullptr, QDir::tempPath(), 300); }},
    };
    // The same reference on every call; callers iterate it and call Create with their own
    // TFormStandIns.
    return forms;
}
