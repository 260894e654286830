// The print command from the dialog to the printer, with a recording
// printing system, real PDF jobs and scripted windows.
#include "PrintFakes.h"

#include "base/VQRegistry.h"
#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

using namespace printtest;

namespace {

const QColor kRed(220, 30, 30);

// The fixture rebuilds everything per test: a TPrinterSupport that owns a TFakeBackend, a scripted
// TFakeUi, an empty document and a TJobTempDir. Print() wraps all three in a TZadoveroPrinter and
// returns its result, so tests set up Doc, Ui and Backend first and call Print() last.
class PrintFlowTest : public ::testing::Test {
public:
    PrintFlowTest()
    {
        // Support takes ownership of the fake and Backend keeps only a raw pointer to it. That
        // pointer is valid just as long as Support holds this backend, so anything that replaces
        // Support must reset Backend in the same step.
        auto backend = std::make_unique<TFakeBackend>();
        Backend = backend.get();
        Support = std::make_unique<TPrinterSupport>(std::move(backend));
    }

    // pages pages, those listed with a picture.
    void Book(int pages, std::initializer_list<int> withContent, int setting = 5)
    {
        // Pages are added empty. Only the 0-based indices in withContent get a 40 x 40 red frame
        // centred at 50,50, so the other pages count as having nothing to print.
        MakeA5Book(Doc, setting);
        for (int i = 0; i < pages; ++i)
            AddPage(Doc);
        for (int i : withContent)
            ColourFrame(Doc.Pages.Items(i), 50, 50, 40, 40, kRed);
    }

    void SinglePages(int pages, int setting = 9)
    {
        // DocType 0 prints one page per sheet. Unlike Book, every page gets a red frame here.
        Doc.DocType = 0;
        Doc.PrintSetting = std::uint8_t(setting);
        Doc.PicturesHaveShadows = false;
        for (int i = 0; i < pages; ++i)
            ColourFrame(AddPage(Doc), 50, 50, 40, 40, kRed);
    }

    TPrintResult Print()
    {
        TZadoveroPrinter printer(Doc, *Support, Ui);
        return printer.Print();
    }

    std::vector<QString> SheetTexts() const
    {
        // Only texts starting with "Drucke Seite" are kept, one per sheet started. This is the
        // same prefix TFakeUi counts for CancelAfterSheets, so these counts and the cancel point
        // agree.
        std::vector<QString> out;
        for (const QString& t : Ui.Progress)
            if (t.startsWith(QLatin1String("Drucke Seite")))
                out.push_back(t);
        return out;
    }

    // Members are built in this order and destroyed in reverse. Tmp therefore points TMPDIR at its
    // folder before Support exists, and restores it only after Support and Doc are gone.
    TTestServices Svc;
    TJobTempDir Tmp;
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
    TFBDocument Doc;
    TFakeUi Ui;
};

TEST_F(PrintFlowTest, NothingToPrintSubmitsNothingAndSaysSo)
{
    // Each setup must end in NothingToPrint with exactly one information text, no submission, the
    // progress window closed and no temporary file left.
    struct TCase {
        const char* Name;
        std::function<void(PrintFlowTest&)> Setup;
        QString Message;
    };
    const QString none = QStringLiteral("Es sind keine Elemente zum Drucken vorhanden.");
    const TCase cases[] = {
        {"only empty pages", [](PrintFlowTest& t) { t.Book(4, {}); }, none},
        {"from after to",
         [](PrintFlowTest& t) {
             t.SinglePages(6);
             t.Ui.RangeMode = 1;
             t.Ui.From = 5;
             t.Ui.To = 3;
         },
         none},
        {"chosen spread empty",
         [](PrintFlowTest& t) {
             // Content sits only on pages 0 and 5. Pages 2 and 3 (0-based) share a sheet that has
             // neither, so the choice is empty even though the book is not.
             t.Book(6, {0, 5});
             t.Ui.RangeMode = 2;
             t.Ui.ChosenPages = {2, 3};
         },
         none},
        {"two-sided product",
         [](PrintFlowTest& t) {
             t.SinglePages(2);
             // Two-sided documents stop with their own message instead of the general "nothing to
             // print" one.
             t.Doc.DocType = 2;
         },
         QStringLiteral("Beidseitiges Drucken ist noch nicht implementiert")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing Doc and replacing Ui keeps one case's pages, range choice and recorded messages
        // out of the next. Backend is not reset, so its Submitted list must stay empty across all
        // cases.
        Doc.Clear();
        Ui = TFakeUi();
        c.Setup(*this);
        EXPECT_EQ(Print(), TPrintResult::NothingToPrint);
        EXPECT_TRUE(Backend->Submitted.empty());
        ASSERT_EQ(Ui.Informations.size(), 1u);
        EXPECT_EQ(Ui.Informations[0], c.Message);
        EXPECT_FALSE(Ui.ProgressOpen);
        EXPECT_TRUE(Tmp.Empty());
    }
}

TEST_F(PrintFlowTest, BookOffersPagesUpToTheLastWithContent)
{
    // Content ends at page index 19. The dialog is expected to offer pages 1 to 20 and drop the
    // ten empty trailing pages. At two pages per sheet, that gives 10 sheet texts.
    std::initializer_list<int> filled = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    Book(30, filled);
    ASSERT_EQ(Print(), TPrintResult::Printed);
    EXPECT_EQ(Ui.Seen.FirstPage, 1);
    EXPECT_EQ(Ui.Seen.LastPage, 20);
    EXPECT_TRUE(Ui.Seen.SheetSelection);
    EXPECT_TRUE(Ui.Seen.ShowFoldPosition);
    EXPECT_EQ(SheetTexts().size(), 10u);
    ASSERT_EQ(Backend->Submitted.size(), 1u);
    // The fake reads the submitted file's bytes at submit time. Tmp.Empty() below then shows the
    // job removed that file afterwards.
    EXPECT_TRUE(Backend->Submitted[0].Pdf.startsWith("%PDF"));
    EXPECT_TRUE(Tmp.Empty());
}

TEST_F(PrintFlowTest, ChosenPageBringsItsWholeSpread)
{
    Book(6, {0, 1, 2, 3, 4, 5});
    Ui.RangeMode = 2;
    // Index 3 is the fourth page, which shares a sheet with the third. So exactly one sheet,
    // labelled "3 - 4", is printed.
    Ui.ChosenPages = {3};
    ASSERT_EQ(Print(), TPrintResult::Printed);
    EXPECT_EQ(SheetTexts(), std::vector<QString>{QStringLiteral("Drucke Seite 3 - 4")});
}

TEST_F(PrintFlowTest, CopiesComeFromThePrinterOrFromRepeatingNeverBoth)
{
    // With MaxCopies 1 the printer cannot make copies, so the sheets are drawn twice (3 pages × 2
    // = 6 texts) and the ticket asks for 1. With 99, the sheets are drawn once and the ticket asks
    // for 2.
    for (const int maxCopies : {1, 99}) {
        SCOPED_TRACE(maxCopies);
        Doc.Clear();
        Backend->Submitted.clear();
        Ui = TFakeUi();
        Backend->Caps.MaxCopies = maxCopies;
        // The printer is selected again after Caps changes, so the support works with this pass's
        // copy limit.
        Support->SelectDefaultPrinter();
        SinglePages(3);
        Ui.Copies = 2;
        ASSERT_EQ(Print(), TPrintResult::Printed);
        ASSERT_EQ(Backend->Submitted.size(), 1u);
        const int loops = maxCopies == 1 ? 2 : 1;
        EXPECT_EQ(SheetTexts().size(), std::size_t(3 * loops));
        EXPECT_EQ(Backend->Submitted[0].Ticket.Copies, maxCopies == 1 ? 1 : 2);
    }
}

TEST_F(PrintFlowTest, ColouredPageMakesADinA4DocumentBorderless)
{
    SinglePages(2, 9);
    // A coloured page on the non-borderless setting 9 is expected to switch the document to
    // setting 10. That switch sets borderless, marks the document modified, and sends a borderless
    // ticket.
    Doc.Pages.Items(1)->Seitenfarbe = RGBColor(230, 230, 230);
    ASSERT_EQ(Print(), TPrintResult::Printed);
    EXPECT_EQ(Doc.PrintSetting, 10);
    EXPECT_TRUE(Doc.PrintBorderless);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_TRUE(Backend->Submitted[0].Ticket.Borderless);
}

TEST_F(PrintFlowTest, ProgressCountsWithinTheRange)
{
    SinglePages(15);
    Ui.RangeMode = 1;
    Ui.From = 10;
    Ui.To = 15;
    ASSERT_EQ(Print(), TPrintResult::Printed);
    const std::vector<QString> texts = SheetTexts();
    // The counter runs over the chosen range only: pages 10 to 15 read "1 von 6" up to "6 von 6",
    // not the page numbers.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts.front(), QStringLiteral("Drucke Seite 1 von 6"));
    EXPECT_EQ(texts.back(), QStringLiteral("Drucke Seite 6 von 6"));
}

TEST_F(PrintFlowTest, CancelAfterTheSecondSheetAbortsTheJob)
{
    Book(8, {0, 1, 2, 3, 4, 5, 6, 7});
    // Cancel is reported once the second sheet text has appeared. The job must then be aborted:
    // nothing submitted, no file left, the window closed and no job still running.
    Ui.CancelAfterSheets = 2;
    EXPECT_EQ(Print(), TPrintResult::Cancelled);
    EXPECT_EQ(SheetTexts().size(), 2u);
    EXPECT_TRUE(Backend->Submitted.empty());
    EXPECT_TRUE(Tmp.Empty());
    EXPECT_FALSE(Ui.ProgressOpen);
    EXPECT_FALSE(Support->JobRunning());
}

TEST_F(PrintFlowTest, FailedSubmissionLeavesNothingAndShowsTheError)
{
    Book(4, {0, 1, 2, 3});
    // A non-empty SubmitError makes the fake throw an Exception carrying that text. The printer
    // must pass the text once to ShowError and clean up as after a cancel.
    Backend->SubmitError = QStringLiteral("Papierstau");
    EXPECT_EQ(Print(), TPrintResult::Failed);
    EXPECT_EQ(Ui.Errors, std::vector<QString>{QStringLiteral("Papierstau")});
    EXPECT_TRUE(Tmp.Empty());
    EXPECT_FALSE(Ui.ProgressOpen);
    EXPECT_FALSE(Support->JobRunning());
}

TEST_F(PrintFlowTest, CancelledDialogPrintsNothing)
{
    SinglePages(2);
    // Refusing the dialog ends before any progress text is shown.
    Ui.Confirm = false;
    EXPECT_EQ(Print(), TPrintResult::DialogCancelled);
    EXPECT_TRUE(Backend->Submitted.empty());
    EXPECT_TRUE(Ui.Progress.empty());
}

TEST_F(PrintFlowTest, StoredSettingsComeBackButNeverOverrideThePaperOrColour)
{
    Book(2, {0, 1});
    // The lower-case name selects "Foto/2", so SelectPrinter matches names regardless of case.
    ASSERT_TRUE(Support->SelectPrinter(QStringLiteral("foto/2")));
    // What the user set last time: glossy paper in high quality, but A5
    // and grey.
    TDeviceSettings stored = Support->DeviceSettings();
    stored.SetOption(QStringLiteral("media-type"), QStringLiteral("photographic-glossy"));
    stored.SetOption(QStringLiteral("print-quality"), QStringLiteral("high"));
    // This option is not in Caps.Options. It is expected to be dropped when the settings come
    // back.
    stored.SetOption(QStringLiteral("print-quality-unknown"), QStringLiteral("x"));
    stored.Media = QStringLiteral("iso_a5_148x210mm");
    stored.PaperWidth = 14800;
    stored.PaperLength = 21000;
    stored.Color = false;
    Support->SetDeviceSettings(stored);
    // ChangeShift makes the scripted dialog write 0.7 into the request, and the printer is
    // expected to store that value.
    Ui.ChangeShift = true;
    Ui.Shift = 0.7f;
    ASSERT_EQ(Print(), TPrintResult::Printed);

    // A new run starts on the default printer and finds the stored one.
    Backend->Submitted.clear();
    // A fresh support stands for a new program run. Backend is repointed before the old support
    // and its fake are destroyed.
    auto backend = std::make_unique<TFakeBackend>();
    Backend = backend.get();
    Support = std::make_unique<TPrinterSupport>(std::move(backend));
    Support->SelectDefaultPrinter();
    ASSERT_EQ(Support->PrinterName(), QStringLiteral("Office"));
    // Ui is reset so ChangeShift is off. Seen.Shift therefore shows the value the printer loaded
    // from storage.
    Ui = TFakeUi();
    ASSERT_EQ(Print(), TPrintResult::Printed);
    EXPECT_FLOAT_EQ(Ui.Seen.Shift, 0.7f);
    ASSERT_EQ(Backend->Submitted.size(), 1u);
    const TJobTicket& t = Backend->Submitted[0].Ticket;
    EXPECT_EQ(Backend->Submitted[0].Destination, QStringLiteral("Foto/2"));
    // The stored A5 paper and grey colour are overruled by the document's A4 borderless colour
    // product. Only the printer, its known options and the shift are restored.
    EXPECT_EQ(t.Media, QStringLiteral("iso_a4_210x297mm"));
    EXPECT_TRUE(t.Borderless);
    EXPECT_TRUE(t.Color);
    const TDeviceSettings& now = Support->DeviceSettings();
    EXPECT_EQ(now.Option(QStringLiteral("media-type")), QStringLiteral("photographic-glossy"));
    EXPECT_EQ(now.Option(QStringLiteral("print-quality")), QStringLiteral("high"));
    EXPECT_TRUE(now.Option(QStringLiteral("print-quality-unknown")).isEmpty());
    // The printer's name is one key part, whatever characters it has.
    EXPECT_TRUE(VQRegistry().ValueExists(
        QStringLiteral("Druckeinstellung\\PhotoBook85Randlos\\Foto%2F2"),
        QStringLiteral("RandlosverschiebungY")));
}

TEST_F(PrintFlowTest, HostileStoredRecordGivesDefaultsAndAWarning)
{
    // The stored record names the printer in a different case and carries a device blob the
    // printer must refuse. Printing still goes to Foto/2, with one information text naming it.
    Book(2, {0, 1});
    const QString key = PrintSettingKey(5);
    VQRegistry().WriteString(key, QStringLiteral("Drucker"), QStringLiteral("FOTO/2"));
    // The explicit size keeps the embedded zero bytes, which a plain C-string constructor would
    // cut off.
    const QByteArray junk("LDS1\x01\0\0\0\xff\xff\xff\x7f", 12);
    VQRegistry().WriteBinaryData(key, QStringLiteral("DeviceMode"), junk.constData(), int(junk.size()));
    ASSERT_EQ(Print(), TPrintResult::Printed);
    ASSERT_EQ(Ui.Informations.size(), 1u);
    EXPECT_TRUE(Ui.Informations[0].contains(QStringLiteral("Foto/2")));
    EXPECT_EQ(Backend->Submitted[0].Destination, QStringLiteral("Foto/2"));
}

TEST_F(PrintFlowTest, StoredShiftIsBelievedOnlyWhenSane)
{
    const QString key = PrintSettingKey(5);
    const QString section = key + QStringLiteral("\\Foto%2F2");
    // Text with a decimal comma is accepted. NaN, infinity, 50 and non-numbers all give the
    // fallback -1.2 instead.
    const std::pair<QString, float> cases[] = {
        {QStringLiteral("-9,5"), -9.5f}, {QStringLiteral("0,3"), 0.3f},
        {QStringLiteral("nan"), -1.2f},  {QStringLiteral("inf"), -1.2f},
        {QStringLiteral("50"), -1.2f},   {QStringLiteral("Unsinn"), -1.2f},
    };
    for (const auto& [text, expected] : cases) {
        VQRegistry().WriteString(section, QStringLiteral("RandlosverschiebungY"), text);
        EXPECT_FLOAT_EQ(StoredShift(key, QStringLiteral("Foto/2")), expected) << text.toStdString();
    }
    // Storing under "Foto/2" and reading with "foto/2" must find the same entry.
    StoreShift(key, QStringLiteral("Foto/2"), 1.5f);
    EXPECT_FLOAT_EQ(StoredShift(key, QStringLiteral("foto/2")), 1.5f);
}

TEST_F(PrintFlowTest, PrinterKeyNamesKeepSeparatorsOut)
{
    EXPECT_EQ(PrinterKeyName(QStringLiteral("Foto/2")), QStringLiteral("Foto%2F2"));
    // '/', '\' and '%' become %2F, %5C and %25. Because '%' itself is escaped, a name already
    // containing "%2F" cannot collide with one containing '/'.
    EXPECT_EQ(PrinterKeyName(QStringLiteral("a\\b%c")), QStringLiteral("a%5Cb%25c"));
    EXPECT_NE(PrinterKeyName(QStringLiteral("a/b")), PrinterKeyName(QStringLiteral("a%2Fb")));
}

TEST_F(PrintFlowTest, CopiesCannotChangeWhileAJobRuns)
{
    Support->SelectDefaultPrinter();
    // While the job from StartJob is live, SetCopies throws. After Abort it works again, and the
    // aborted job leaves no file behind.
    auto job = Support->StartJob(QStringLiteral("t"));
    EXPECT_THROW(Support->SetCopies(2), Exception);
    job->Abort();
    EXPECT_NO_THROW(Support->SetCopies(2));
    EXPECT_TRUE(Tmp.Empty());
}

TEST_F(PrintFlowTest, PaperBySizeTakesAListedPaperThenACustomSizeThenA4)
{
    struct TCase {
        const char* Name;
        bool Listed;
        bool Custom;
        QString Media;
        QString PaperName;
    };
    // Sizes are in hundredths of a millimetre, so 101.6 x 152.4 mm is 10160 x 15240, which is the
    // last listed medium. Without that medium, the custom range 5000 to 50000 allows a custom
    // size. Without either, the printer falls back to A4.
    const TCase cases[] = {
        {"listed", true, true, QStringLiteral("na_index-4x6_4x6in"), QStringLiteral("na_index-4x6_4x6in")},
        {"custom", false, true, QStringLiteral("Custom.101.6x152.4mm"), CustomPaperName(101.6f, 152.4f)},
        {"neither", false, false, QStringLiteral("iso_a4_210x297mm"), QStringLiteral("iso_a4_210x297mm")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Caps is copied from a fresh fake each pass, otherwise pop_back would shorten the list
        // again on every pass.
        Backend->Caps = TFakeBackend().Caps;
        if (!c.Listed)
            Backend->Caps.Media.pop_back();
        if (c.Custom) {
            Backend->Caps.CustomMinWidth = Backend->Caps.CustomMinLength = 5000;
            Backend->Caps.CustomMaxWidth = Backend->Caps.CustomMaxLength = 50000;
        }
        Support->SelectDefaultPrinter();
        Support->SetBorderless(true);
        Support->SetPaperSizeMM(101.6f, 152.4f);
        EXPECT_EQ(Support->DeviceSettings().Media, c.Media);
        EXPECT_EQ(Support->DeviceSettings().PaperName, c.PaperName);
        EXPECT_TRUE(Support->DeviceSettings().Borderless);
    }
    // Custom names show both sides with two decimals.
    EXPECT_EQ(CustomPaperName(101.6f, 152.4f), QStringLiteral("KT 101.60 x 152.40"));
}

TEST_F(PrintFlowTest, PaperByNumberOnlyWhenListed)
{
    Support->SelectDefaultPrinter();
    Support->SetBorderless(false);
    EXPECT_TRUE(Support->SetPaperByCode(11)); // A5
    EXPECT_EQ(Support->DeviceSettings().Media, QStringLiteral("iso_a5_148x210mm"));
    EXPECT_FALSE(Support->SetPaperByCode(8)); // A3
    // An unknown code is refused like an unlisted one, and the previously chosen A5 stays.
    EXPECT_FALSE(Support->SetPaperByCode(4711));
    EXPECT_EQ(Support->DeviceSettings().Media, QStringLiteral("iso_a5_148x210mm"));
    Support->SetBorderless(true);
    EXPECT_TRUE(Support->SetPaperByCode(9));
    EXPECT_TRUE(Support->DeviceSettings().Borderless);
}

TEST_F(PrintFlowTest, JobTitleDropsCharactersQueuesTripOver)
{
    TZadoveroPrinter printer(Doc, *Support, Ui);
    printer.ApplicationTitle = QStringLiteral("Foto+Buch/\"Sommer\" & 'See'\\");
    // Letters keep their order, while each of + / " & ' and backslash is removed or turned into a
    // space.
    EXPECT_EQ(printer.JobTitle(), QStringLiteral("Foto Buch Sommer   See "));
}

TEST_F(PrintFlowTest, HintNamesPaperTypeAndBorderlessness)
{
    Doc.PrintPaperName = QStringLiteral("10x15 cm");
    Doc.PrintPaperType = QString();
    Doc.PrintBorderless = true;
    TZadoveroPrinter printer(Doc, *Support, Ui);
    // A "Papierart" line appears only when a paper type is set. The last line says whether to
    // print borderless or not.
    EXPECT_EQ(printer.BuildPrinterHint(),
              QStringLiteral("Bitte stellen Sie folgende Eigenschaften f\u00fcr den ausgew\u00e4hlten "
                             "Drucker ein:\n\n- Papierformat: 10x15 cm\n- Randlosdruck"));
    Doc.PrintPaperType = QStringLiteral("matt");
    Doc.PrintBorderless = false;
    EXPECT_TRUE(printer.BuildPrinterHint().endsWith(
        QStringLiteral("- Papierart: matt\n- kein Randlosdruck")));
}

} // namespace
