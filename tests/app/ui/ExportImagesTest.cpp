// "Seiten als Bilder exportieren...": what lands in the folder, the
// question before replacing files, stopping, and a file that cannot be
// written.

#include "app/ui/Mainform.h"
#include "app/ui/ProjectDialogs.h"
#include "base/Errors.h"
#include "base/VQRegistry.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "render/ui/PngExportRunner.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Stands in for the project dialogs: AskExportImages counts its calls, hands out Folder and Dpi,
// and reports a cancel when Folder is empty; AskPdfFileName returns PdfFile, and the other
// questions give empty results.
class TExportDialogs : public IProjectDialogs {
public:
    QString Folder;
    QString PdfFile;
    int Dpi = 10;
    int Asked = 0;
    QString AskOpenFileName(QWidget*, const QString&) override { return {}; }
    QString AskSaveFileName(QWidget*, const QString&) override { return {}; }
    int RunNewProjectWizard(QWidget*, TFBDocument&) override { return 0; }
    bool AskExportImages(QWidget*, QString& folder, int& dpi) override
    {
        ++Asked;
        folder = Folder;
        dpi = Dpi;
        return !Folder.isEmpty();
    }
    QString AskPdfFileName(QWidget*) override { return PdfFile; }
};

class ExportImages : public ::testing::Test {
protected:
    TTestServices Env;
    TMaster Master;
    // Dialogs does not own the object; it points into what SetUp hands to the window, so it stays
    // valid only while Master lives.
    TExportDialogs* Dialogs = nullptr;
    // Out uses Env, so it has to stay declared after Env for Env to be built first.
    QString Out = Env.TempPath(QStringLiteral("export"));

    void SetUp() override
    {
        auto dialogs = std::make_unique<TExportDialogs>();
        Dialogs = dialogs.get();
        Dialogs->Folder = Out;
        Master.SetProjectDialogs(std::move(dialogs));
        ApplyProductSetup(Master.Document(), 31, 10, 0);
        Master.RefreshAfterProjectChange();
    }
    // Collects the absolute paths of the files in Out, sorted by name, in the same form as
    // ExportFilePaths, so the two lists can be compared directly.
    QStringList Written() const
    {
        QStringList names;
        for (const QFileInfo& f : QDir(Out).entryInfoList(QDir::Files, QDir::Name))
            names << f.absoluteFilePath();
        return names;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // An unreadable or missing file gives an empty array, which never equals the content
        // written by the tests.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// The menu exports the open document, unsaved edit included: the pixel at (1, 1) of the second
// file, spread 1, must carry the colour set on that spread's left page.
TEST_F(ExportImages, TheMenuWritesEverySpreadOfTheOpenDocumentUnsavedChangesToo)
{
    TFBDocument& doc = Master.Document();
    // A change made after the last save shows in the pictures.
    doc.LeftPage(1)->Seitenfarbe = 0x0000FF;
    doc.Modified = true;
    Master.mnuSeitenAlsBilder->trigger();

    const QStringList expected = ExportFilePaths(doc, Out);
    // The export writes one file for each spread.
    ASSERT_EQ(expected.size(), doc.SpreadCount());
    EXPECT_EQ(Written(), expected);
    EXPECT_TRUE(QFileInfo(expected.first()).fileName().startsWith(QStringLiteral("01")));
    const QImage spread1(expected.at(1));
    ASSERT_FALSE(spread1.isNull());
    EXPECT_EQ(spread1.pixelColor(1, 1), QColor(Qt::red));
    // The choice comes back next time; the document is still unsaved.
    EXPECT_EQ(StoredExportDpi(), 10);
    EXPECT_EQ(StoredExportFolder(), Out);
    EXPECT_TRUE(doc.Modified);
    EXPECT_TRUE(Env.Prompts().Questions.empty());
}

// Two of the target files exist: a single question names the count, No leaves both old files
// untouched and writes none, and Yes writes every spread.
TEST_F(ExportImages, ReplacingFilesIsAskedOnceAndNoWritesNothing)
{
    const QStringList paths = ExportFilePaths(Master.Document(), Out);
    QDir().mkpath(Out);
    for (const QString& p : {paths.at(0), paths.at(2)}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Answers holds the replies the test prompts give, in order.
    Env.Prompts().Answers = {mrNo};
    Master.mnuSeitenAlsBilderClick();
    ASSERT_EQ(Env.Prompts().Questions.size(), 1u);
    EXPECT_TRUE(Env.Prompts().Questions[0].Text.contains(QStringLiteral("2 Datei")));
    EXPECT_EQ(Written(), QStringList({paths.at(0), paths.at(2)}));
    EXPECT_EQ(Bytes(paths.at(0)), QByteArray("old"));

    Env.Prompts().Answers = {mrYes};
    Master.mnuSeitenAlsBilderClick();
    EXPECT_EQ(Env.Prompts().Questions.size(), 2u);
    EXPECT_EQ(Written(), paths);
    EXPECT_FALSE(QImage(paths.at(0)).isNull());
}

TEST_F(ExportImages, CancelStopsBeforeTheNextSpreadAndKeepsWhatIsWritten)
{
    QList<int> told;
    // The callback runs before each spread with its index and the count, and returning false stops
    // the export: it agrees for spreads 0 and 1 and refuses at 2, so spread 2 is announced but
    // never written, and the export returns false.
    const bool finished = RunPngExport(nullptr, Master.Document(), Out, 10, [&](int spread, int count) {
        told << spread;
        EXPECT_EQ(count, Master.Document().SpreadCount());
        return spread < 2;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(told, QList<int>({0, 1, 2}));
    const QStringList paths = ExportFilePaths(Master.Document(), Out);
    EXPECT_EQ(Written(), paths.mid(0, 2));
}

TEST_F(ExportImages, AFileThatCannotBeWrittenIsNamedAndTheOthersStay)
{
    const QStringList paths = ExportFilePaths(Master.Document(), Out);
    // A folder stands where the second picture should go.
    ASSERT_TRUE(QDir().mkpath(paths.at(1)));
    // Yes is queued in case the existing folder at the target raises the replace question, so the
    // export goes on to the write.
    Env.Prompts().Answers = {mrYes};
    try {
        // The failure is thrown as Exception with the unwritable path in its message; spread 0 is
        // already on disk, and no later spread is written.
        RunPngExport(nullptr, Master.Document(), Out, 10, [](int, int) { return true; });
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(paths.at(1))) << e.message().toStdString();
    }
    EXPECT_FALSE(QImage(paths.at(0)).isNull());
    EXPECT_FALSE(QFileInfo::exists(paths.at(2)));
}

// The PDF export adds the .pdf extension, writes a file that starts with %PDF without any prompt,
// and into a missing folder it gives a message and leaves no file.
TEST_F(ExportImages, PdfExportWritesTheProjectOrNoFileAtAll)
{
    TFBDocument& doc = Master.Document();
    TFBPage* page = doc.LeftPage(1);
    ASSERT_GT(page->Piclist.Count(), 0);
    static_cast<TFBPictureElement*>(page->Piclist.Items(0))->SetSolidColor(0x00FF00);
    ASSERT_TRUE(QDir().mkpath(Out));
    // The name gets its extension.
    Dialogs->PdfFile = Out + QStringLiteral("/Album");
    Master.mnuAlsPdf->trigger();
    const QByteArray pdf = Bytes(Out + QStringLiteral("/Album.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
    // Any prompt during the successful export fails the test and shows its text.
    for (const auto& q : Env.Prompts().Questions)
        ADD_FAILURE() << q.Text.toStdString();
    Env.Prompts().Questions.clear();

    // A folder that does not exist: the user is told, nothing is left.
    Dialogs->PdfFile = Out + QStringLiteral("/fehlt/Album.pdf");
    Master.mnuAlsPdfClick();
    EXPECT_FALSE(Env.Prompts().Questions.empty());
    EXPECT_FALSE(QFileInfo::exists(Dialogs->PdfFile));
    EXPECT_EQ(Written(), QStringList({Out + QStringLiteral("/Album.pdf")}));
}
