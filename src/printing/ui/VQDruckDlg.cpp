/*
 * Runs the print dialog: printer choice with type, place and comment, a read-only red hint, the
 * page range, the copies and, for some requests, a button for the fold position inside a red
 * frame. The printer group is filled from TPrinterSupport, and the range widgets show and feed a
 * TPrintRange, which holds the real state. The caller calls SetRequest first, then ShowModal,
 * whose Prepare snapshots the printer so that reject can restore it. After OK the caller reads the
 * result back with Store. With printerOnly set, only the printer group is laid out and accept
 * skips every range check.
 */
#include "printing/ui/VQDruckDlg.h"

#include "base/Format.h"
#include "base/Prompts.h"
#include "base/ui/Command.h"
#include "model/ZadoveroDocument.h"
#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/DlgDruckAbbrechen.h"
#include "printing/ui/DruckpositionKnickDlg.h"
#include "printing/ui/Druckvorschau.h"
#include "printing/ui/PrintCommands.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>

namespace {

// Form class name handed to TLocalizerForm; the localizer files the texts registered below under
// it.
const QString kClass = QStringLiteral("TVQDruckDlg");
// Shown in place of the raw PDF target name; the combo item data keeps the real name.
const char* const kPdfEntry = TPrintTargets::PdfName;
const QString kPdfFilter = QStringLiteral("PDF-Dateien (*.pdf)");
const QString kNoAnswer = QStringLiteral("Der Drucker %s antwortet nicht");

// The red ring around "Druckposition anpassen": the button is easy to miss
// and a borderless book needs it before the first print.
class TRedFrame : public QWidget {
public:
    // Mouse events pass through, so a click inside the ring still reaches the button beneath it.
    explicit TRedFrame(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(Qt::red, 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // Inset by one pixel so the two-pixel pen lies wholly inside the widget and is not
        // clipped.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Labels created with a null name get no object name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

template <class T>
T* Named(T* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

TVQDruckDlg::TVQDruckDlg(QWidget* parent, TPrinterSupport& support, IPrintDialogs& dialogs,
                         bool printerOnly)
    : QDialog(parent), TLocalizerForm(this, kClass), Support(support), Dialogs(dialogs),
      PrinterOnly(printerOnly)
{
    setObjectName(QStringLiteral("VQDruckDlg"));
    setWindowTitle(QStringLiteral("Drucken"));

    // Group boxes start with an empty rectangle; ApplyLayout gives them their place.
    gbDrucker = Named(new QGroupBox(QStringLiteral("Drucker"), this), "gbDrucker", QRect());
    cbDrucker = Named(new QComboBox(gbDrucker), "cbDrucker", QRect(98, 24, 278, 24));
    auto* name = MakeLabel(gbDrucker, "lblName", QStringLiteral("&Name:"), QRect(12, 27, 84, 18));
    name->setBuddy(cbDrucker);
    BtnEigenschaften = Named(new QPushButton(QStringLiteral("&Eigenschaften"), gbDrucker),
                             "BtnEigenschaften", QRect(384, 23, 97, 26));
    MakeLabel(gbDrucker, "lblTypTitel", QStringLiteral("Typ:"), QRect(12, 56, 84, 18));
    MakeLabel(gbDrucker, "lblOrtTitel", QStringLiteral("Ort:"), QRect(12, 76, 84, 18));
    MakeLabel(gbDrucker, "lblKommentarTitel", QStringLiteral("Kommentar:"), QRect(12, 96, 84, 18));
    lblTyp = MakeLabel(gbDrucker, nullptr, QString(), QRect(98, 56, 383, 18));
    lblOrt = MakeLabel(gbDrucker, nullptr, QString(), QRect(98, 76, 383, 18));
    lblKommentar = MakeLabel(gbDrucker, nullptr, QString(), QRect(98, 96, 383, 18));
    // Dynamic texts keep no object name the localizer would look up; the
    // tests find them through the members.
    for (QLabel* l : {lblTyp, lblOrt, lblKommentar})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    gbInfo = Named(new QGroupBox(QStringLiteral("Hinweis"), this), "gbInfo", QRect());
    meInfo = Named(new QPlainTextEdit(gbInfo), "meInfo", QRect(10, 20, 473, 72));
    meInfo->setReadOnly(true);
    meInfo->clear();
    QFont bold = meInfo->font();
    bold.setBold(true);
    meInfo->setFont(bold);
    QPalette red = meInfo->palette();
    red.setColor(QPalette::Text, Qt::red);
    meInfo->setPalette(red);

    gbBereich = Named(new QGroupBox(QStringLiteral("Druckbereich"), this), "gbBereich", QRect());
    rbAlle = Named(new QRadioButton(QStringLiteral("Alle"), gbBereich), "rbAlle", QRect(12, 22, 150, 22));
    rbAlle->setChecked(true);
    rbSeiten = Named(new QRadioButton(QStringLiteral("Seiten"), gbBereich), "rbSeiten",
                     QRect(12, 50, 72, 22));
    lblVon = MakeLabel(gbBereich, "lblVon", QStringLiteral("von:"), QRect(86, 52, 30, 18));
    edVon = Named(new QLineEdit(gbBereich), "edVon", QRect(116, 50, 52, 22));
    lblBis = MakeLabel(gbBereich, "lblBis", QStringLiteral("bis:"), QRect(178, 52, 26, 18));
    edBis = Named(new QLineEdit(gbBereich), "edBis", QRect(206, 50, 52, 22));
    // The validator only admits digits up to 99999. Whether the range is sensible is decided later
    // in accept.
    for (QLineEdit* e : {edVon, edBis})
        e->setValidator(new QIntValidator(0, 99999, e));
    lblVon->setBuddy(edVon);
    lblBis->setBuddy(edBis);
    // Sits on the same rectangle as rbSeiten; only the visibility that ShowRangeMode sets decides
    // which of the two the user sees.
    rbSeitenauswahl = Named(new QRadioButton(QStringLiteral("Seiten"), gbBereich), "rbSeitenauswahl",
                            QRect(12, 50, 72, 22));
    lblSeitenauswahl = MakeLabel(gbBereich, nullptr, QString(), QRect(86, 52, 160, 18));
    BtnSeitenauswahl = Named(new QPushButton(QStringLiteral("..."), gbBereich), "BtnSeitenauswahl",
                             QRect(252, 48, 34, 26));

    gbAnzahl = Named(new QGroupBox(QStringLiteral("Anzahl"), this), "gbAnzahl", QRect());
    edAnzahl = Named(new QSpinBox(gbAnzahl), "edAnzahl", QRect(12, 34, 90, 24));
    edAnzahl->setRange(1, kMaxPrintCopies);
    edAnzahl->setValue(1);

    // Created before BtnDruckposition, so the button lies above it in stacking order. The ring is
    // drawn around the button, and the button stays clickable.
    shpDruckposition = new TRedFrame(this);
    shpDruckposition->setObjectName(QStringLiteral("shpDruckposition"));
    BtnDruckposition = Named(new QPushButton(QStringLiteral("Druckposition anpassen"), this),
                             "BtnDruckposition", QRect());
    BtnOK = Named(new QPushButton(QStringLiteral("OK"), this), "BtnOK", QRect());
    BtnOK->setDefault(true);
    BtnAbbrechen = Named(new QPushButton(QStringLiteral("Abbrechen"), this), "BtnAbbrechen", QRect());

    // The tab order follows the groups from top to bottom.
    setTabOrder(cbDrucker, BtnEigenschaften);
    setTabOrder(BtnEigenschaften, rbAlle);
    setTabOrder(rbAlle, rbSeiten);
    setTabOrder(rbSeiten, edVon);
    setTabOrder(edVon, edBis);
    setTabOrder(edBis, rbSeitenauswahl);
    setTabOrder(rbSeitenauswahl, BtnSeitenauswahl);
    setTabOrder(BtnSeitenauswahl, edAnzahl);
    setTabOrder(edAnzahl, BtnDruckposition);
    setTabOrder(BtnDruckposition, BtnOK);
    setTabOrder(BtnOK, BtnAbbrechen);

    // activated, unlike currentIndexChanged, comes only from user choices, so refilling the list
    // never starts a printer change.
    connect(cbDrucker, &QComboBox::activated, this, [this](int index) { SelectPrinterAt(index); });
    connect(BtnEigenschaften, &QPushButton::clicked, this, [this] {
        RunCommand([this] { Support.ShowPrinterProperties(this); });
    });
    // textEdited fires only on typing, so the setText calls in SetRequest and accept do not feed
    // text back into FRange.
    connect(edVon, &QLineEdit::textEdited, this, [this](const QString& t) {
        FRange.TypeFrom(t);
        ShowRangeMode();
    });
    connect(edBis, &QLineEdit::textEdited, this, [this](const QString& t) {
        FRange.TypeTo(t);
        ShowRangeMode();
    });
    // Only modes 0 and 1 are set by toggling; mode 2 comes from the sheet selection through the
    // clicked signal below.
    connect(rbAlle, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FRange.SetMode(0);
    });
    connect(rbSeiten, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FRange.SetMode(1);
    });
    // Also fires when SetRequest calls setValue, and then writes back the copies FRange already
    // has.
    connect(edAnzahl, &QSpinBox::valueChanged, this, [this](int v) { FRange.SetCopies(v); });
    connect(BtnSeitenauswahl, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnSeitenauswahlClick(); }); });
    connect(rbSeitenauswahl, &QRadioButton::clicked, this,
            [this] { RunCommand([this] { BtnSeitenauswahlClick(); }); });
    connect(BtnDruckposition, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnDruckpositionClick(); }); });
    // OK runs through RunCommand like the other actions. Cancel goes straight to reject, so
    // restoring the printer cannot be refused.
    connect(BtnOK, &QPushButton::clicked, this, [this] { RunCommand([this] { accept(); }); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // ApplyLayout runs here while meInfo is still empty, so the hint group is hidden. Prepare lays
    // out again once SetRequest has set the hint.
    InitLocalizer();
    FillPrinters();
    ApplyLayout();
    ShowRangeMode();
}

void TVQDruckDlg::RegisterTexts()
{
    // These texts belong to no widget, so they are registered by hand for the localizer to
    // translate them.
    Localizer().RegisterFormText(FormClass(), QString::fromLatin1(kPdfEntry));
    Localizer().RegisterFormText(FormClass(), kPdfFilter);
    Localizer().RegisterFormText(FormClass(), kNoAnswer);
}

void TVQDruckDlg::AfterTranslate()
{
    // Items are found by their data, not their text, because the text is already translated and
    // changes with the language.
    for (int i = 0; i < cbDrucker->count(); ++i)
        if (TPrintTargets::IsPdf(cbDrucker->itemData(i).toString()))
            cbDrucker->setItemText(i, Tr(QString::fromLatin1(kPdfEntry)));
}

void TVQDruckDlg::FillPrinters()
{
    // While the flag is set, SelectPrinterAt returns at once; it is reset even if the loop throws.
    const QScopedValueRollback<bool> filling(Filling, true);
    cbDrucker->clear();
    // Makes sure a printer is selected before the list is built.
    if (!Support.HasPrinter())
        Support.SelectDefaultPrinter();
    for (const TPrinterDestination& d : Support.Printers()) {
        const QString text = TPrintTargets::IsPdf(d.Name) ? Tr(QString::fromLatin1(kPdfEntry)) : d.Name;
        cbDrucker->addItem(text, d.Name);
        // When no entry matches, the combo stays on index 0, which QComboBox selects on the first
        // addItem.
        if (d.Name == Support.PrinterName())
            cbDrucker->setCurrentIndex(cbDrucker->count() - 1);
    }
    UpdatePrinterLabels();
}

void TVQDruckDlg::UpdatePrinterLabels()
{
    const TPrinterLabels labels = PrinterLabels(Support);
    lblTyp->setText(labels.Type);
    lblOrt->setText(labels.Place);
    lblKommentar->setText(labels.Comment);
    BtnEigenschaften->setEnabled(Support.HasPrinter());
}

void TVQDruckDlg::SelectPrinterAt(int index)
{
    // Rejects calls made during a refill and out-of-range indexes, such as -1 from an empty list.
    if (Filling || index < 0 || index >= cbDrucker->count())
        return;
    const QString name = cbDrucker->itemData(index).toString();
    // Choosing the printer already selected changes nothing, so its settings are not loaded again.
    if (name == Support.PrinterName())
        return;
    // The current shift and the request's settings key go to ChangePrinter.
    if (!ChangePrinter(Support, name, SettingsKey, FShift)) {
        // The list shows what is selected, not a printer that did not answer.
        FillPrinters();
        Prompter().ShowError(Format(Tr(kNoAnswer), {name}));
        return;
    }
    // Only reached on success; on failure FillPrinters has already refreshed the labels.
    UpdatePrinterLabels();
}

void TVQDruckDlg::SetRequest(const TPrintDialogRequest& request)
{
    // Document and Pages are kept as pointers and must outlive the dialog's use of them; Pages is
    // written through when sheets are chosen.
    Document = request.Document;
    Pages = request.SelectedPages;
    SettingsKey = request.SettingsKey;
    FShift = request.Shift;
    ShowFold = request.ShowFoldPosition;
    // Without a document, document type 0 is passed.
    FRange = TPrintRange::ForRequest(request, Document ? Document->DocType : 0);
    edVon->setText(FRange.FromText());
    edBis->setText(FRange.ToText());
    meInfo->setPlainText(request.Hint);
    // Done after FRange is built, so the spin box signal writes back the same copy count.
    edAnzahl->setValue(FRange.Copies());
    lblSeitenauswahl->clear();
    ShowRangeMode();
}

void TVQDruckDlg::Store(TPrintDialogRequest& request) const
{
    // Pages is not touched here; BtnSeitenauswahlClick has already written it.
    FRange.Store(request);
    request.Shift = FShift;
}

void TVQDruckDlg::ShowRangeMode()
{
    rbSeiten->setVisible(FRange.PagesVisible());
    rbSeiten->setEnabled(FRange.PagesEnabled());
    // The from-to fields follow the pages radio button. The sheet widgets follow SheetsVisible,
    // since they share its place.
    for (QWidget* w : std::initializer_list<QWidget*>{lblVon, edVon, lblBis, edBis})
        w->setVisible(FRange.PagesVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{rbSeitenauswahl, lblSeitenauswahl, BtnSeitenauswahl})
        w->setVisible(FRange.SheetsVisible());
    lblSeitenauswahl->setText(FRange.SheetLabel());
    // A mode other than 1 or 2 checks rbAlle. If rbAlle was not checked before, its toggled signal
    // then sets FRange to mode 0.
    switch (FRange.Mode()) {
    case 1: rbSeiten->setChecked(true); break;
    case 2: rbSeitenauswahl->setChecked(true); break;
    default: rbAlle->setChecked(true); break;
    }
}

void TVQDruckDlg::ApplyLayout()
{
    // The layout depends only on whether a hint exists and on printerOnly. Call this again after
    // the hint text changes.
    const TPrintDialogLayout l = PrintDialogLayout(!meInfo->toPlainText().isEmpty(), PrinterOnly);
    gbDrucker->setGeometry(l.Printer);
    // An empty hint rectangle means no hint group.
    gbInfo->setVisible(!l.Hint.isEmpty());
    if (!l.Hint.isEmpty())
        gbInfo->setGeometry(l.Hint);
    for (QWidget* w : std::initializer_list<QWidget*>{gbBereich, gbAnzahl})
        w->setVisible(!PrinterOnly);
    gbBereich->setGeometry(l.Range);
    gbAnzahl->setGeometry(l.Copies);
    BtnDruckposition->setGeometry(l.FoldButton);
    shpDruckposition->setGeometry(l.FoldFrame);
    BtnDruckposition->setVisible(ShowFold && !PrinterOnly);
    // isVisibleTo is used because isVisible is still false before the dialog is first shown.
    shpDruckposition->setVisible(BtnDruckposition->isVisibleTo(this));
    BtnOK->setGeometry(l.Ok);
    BtnAbbrechen->setGeometry(l.Cancel);
    // A fixed size means the dialog cannot be resized.
    setFixedSize(l.Client);
}

void TVQDruckDlg::Prepare()
{
    // The snapshot is taken each time the dialog is prepared, so reject goes back to the printer
    // of this run.
    Kept = KeepPrinter(Support);
    ApplyLayout();
    ShowRangeMode();
}

bool TVQDruckDlg::ShowModal()
{
    Prepare();
    CentreOnScreen(*this, parentWidget());
    // Exec runs through IPrintDialogs rather than QDialog::exec directly.
    return Dialogs.Exec(*this) == QDialog::Accepted;
}

void TVQDruckDlg::accept()
{
    if (!PrinterOnly) {
        const TRangeCheck check = FRange.Check();
        // The bad field gets the focus with its text selected, and the dialog stays open.
        if (check.Bad != TRangeField::None) {
            QLineEdit* field = check.Bad == TRangeField::From ? edVon : edBis;
            field->setFocus();
            field->selectAll();
            Prompter().Beep();
            return;
        }
        // The engine clamps too, but the user sees what will print.
        if (FRange.Mode() == 1) {
            edVon->setText(QString::number(check.From));
            edBis->setText(QString::number(check.To));
        }
        // Only targets that write a file ask for a file name.
        if (Support.HasPrinter() && Support.Backend().WritesFile(Support.PrinterName())) {
            QString suggestion;
            if (Document && !Document->FileName.isEmpty()) {
                // The suggestion keeps the document's folder and base name: /books/Urlaub.fbd
                // gives /books/Urlaub.pdf. completeBaseName drops only the last suffix.
                const QFileInfo info(Document->FileName);
                suggestion = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                             + QStringLiteral(".pdf");
            }
            const QString file = WithPdfSuffix(Dialogs.PdfFileName(this, suggestion, Tr(kPdfFilter)));
            // Cancelling the file dialog leaves the print dialog open.
            if (file.isEmpty())
                return;
            Support.Backend().SetOutputFile(Support.PrinterName(), file);
        }
    }
    // Dropping the snapshot keeps the new printer.
    Kept.reset();
    QDialog::accept();
}

void TVQDruckDlg::reject()
{
    // Without a snapshot, when Prepare never ran, the printer is left as it is.
    if (Kept)
        RestorePrinter(Support, *Kept);
    Kept.reset();
    QDialog::reject();
}

void TVQDruckDlg::BtnSeitenauswahlClick()
{
    // The button and the radio button both lead here; the flag keeps a second one from opening
    // another preview while the first runs.
    if (InSelection)
        return;
    const QScopedValueRollback<bool> running(InSelection, true);
    if (Document && Pages) {
        // The preview edits this copy, and Pages only changes when the preview is accepted.
        std::vector<bool> sheets = FRange.Sheets(*Pages);
        TDruckvorschau preview(this, *Document, sheets);
        if (Dialogs.Exec(preview) == QDialog::Accepted)
            *Pages = FRange.ApplySheets(sheets);
    }
    // A click on the radio button checked it; without sheets chosen the
    // dialog goes back to what it showed.
    ShowRangeMode();
}

void TVQDruckDlg::BtnDruckpositionClick()
{
    TDruckpositionKnickDlg dlg(this);
    dlg.Support = &Support;
    dlg.SetShift(FShift);
    // A cancelled dialog leaves FShift as it was.
    if (Dialogs.Exec(dlg) == QDialog::Accepted)
        FShift = dlg.Shift();
}
