// The main window after a crash: the offer of what the crashed run kept,
// restoring it, and the recent projects of the file menu.

#include "app/Autosave.h"
#include "app/RecentProjects.h"
#include "app/ui/Mainform.h"
#include "app/ui/ProjectDialogs.h"
#include "app/ui/RecoveryDlg.h"
#include "base/Prompts.h"
#include "base/VQRegistry.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "storage/DataFile.h"
#include "model/DocumentTestUtil.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {


// Answers from a queue (empty: "Später") and keeps what each question
// showed.
class TScriptedRecovery : public IRecoveryDialogs {
public:
    // Each pair is an answer and the index to report as chosen; the index is written only when an
    // answer is taken from the queue.
    std::deque<std::pair<TRecoveryAnswer, int>> Answers;
    // One list of file names per question, in the order the copies were offered, so tests can
    // check both the order and how often the question was asked.
    std::vector<QStringList> Shown;

    TRecoveryAnswer AskRecovery(QWidget*, const std::vector<TRecoveryCandidate>& copies, int& chosen) override
    {
        QStringList files;
        for (const TRecoveryCandidate& c : copies)
            files << c.File;
        Shown.push_back(files);
        // With the queue empty the answer is Later, which keeps every copy, and the chosen index
        // is left untouched.
        if (Answers.empty())
            return TRecoveryAnswer::Later;
        const auto [answer, index] = Answers.front();
        Answers.pop_front();
        chosen = index;
        return answer;
    }
};

// Counts the wizard; no file dialog is expected.
class TCountingDialogs : public IProjectDialogs {
public:
    int WizardRuns = 0;
    QString AskOpenFileName(QWidget*, const QString&) override { return QString(); }
    QString AskSaveFileName(QWidget*, const QString&) override { return QString(); }
    // Returns 2 without changing the document, so a run of the wizard shows up only in the count.
    int RunNewProjectWizard(QWidget*, TFBDocument&) override
    {
        ++WizardRuns;
        return 2;
    }
};

// Clears what earlier tests of this program left in the shared data folder
// before the window takes its own recovery file there.
struct TEmptyRecoveryFolder {
    TEmptyRecoveryFolder() { QDir(TRecoveryFolder().Dir()).removeRecursively(); }
};

class Recovery : public ::testing::Test {
protected:
    TTestServices Env;
    // Declared before Master on purpose, so the folder is cleared before the window is
    // constructed.
    TEmptyRecoveryFolder Empty;
    TMaster Master;
    TScriptedRecovery* Asked = nullptr;
    TCountingDialogs* Dialogs = nullptr;

    // The raw pointers are taken before ownership moves to Master, so tests can queue answers and
    // read what was shown afterwards.
    Recovery()
    {
        auto r = std::make_unique<TScriptedRecovery>();
        Asked = r.get();
        Master.SetRecoveryDialogs(std::move(r));
        auto d = std::make_unique<TCountingDialogs>();
        Dialogs = d.get();
        Master.SetProjectDialogs(std::move(d));
    }

    QString Path(const char* name) const { return Env.TempPath(QString::fromUtf8(name)); }

    // A saved photo book with a picture, then changed without saving.
    void MakeEditedBook(TFBDocument& doc, const char* name)
    {
        // The book is saved first and then changed, so the in-memory document is different from
        // its file and is marked modified.
        ApplyProductSetup(doc, 31, 10, 0);
        doc.Dokumentname = QStringLiteral("Photo-Buch A5");
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(Path("bild.png"), "PNG");
        // The cast assumes the first element of the second page is a picture frame.
        static_cast<TFBPictureElement*>(doc.Pages.Items(1)->Piclist.Items(0))->LoadPicture(Path("bild.png"));
        doc.SaveToFile(Path(name));
        doc.Pages.Items(2)->Seitenfarbe = 0x00FF00;
        doc.Modified = true;
    }

    // A run that wrote its recovery copy of doc and then died.
    static QString CrashedRunOf(TFBDocument& doc)
    {
        // A test clock starting at 0 that the autosaver reads through the lambda; advancing it
        // between the two ticks lets one write come due.
        qint64 now = 0;
        TAutosaver crashed(doc, TRecoveryFolder(), 1, [&now] { return now; });
        // The first tick sets the starting time; the second tick comes after the clock has moved
        // forward by 60 * 1000.
        crashed.Tick(false);
        now = 60 * 1000;
        crashed.Tick(false);
        // The write runs in the background, so the test waits for it before checking the count and
        // the file.
        crashed.WaitForWriter();
        EXPECT_EQ(crashed.WriteCount(), 1);
        // The autosaver is destroyed when this returns, and its file is still there afterwards,
        // which is how the crashed run is simulated.
        return crashed.File();
    }

    // Returns long because count_if returns the iterator's difference type.
    long ErrorsShown()
    {
        const auto& asked = Env.Prompts().Questions;
        return std::count_if(asked.begin(), asked.end(), [](const auto& q) { return q.Type == TMsgDlgType::Error; });
    }
};

} // namespace

TEST_F(Recovery, KilledRunIsOfferedAndRestoresTheSameProject)
{
    TFBDocument edited;
    MakeEditedBook(edited, "Urlaub.tpb");
    // The expected content is taken from the edited document, so a restore that fell back to the
    // saved file would not match it.
    const QByteArray expected = Saved(edited);
    const QString copy = CrashedRunOf(edited);
    ASSERT_TRUE(QFile::exists(copy));

    Asked->Answers = {{TRecoveryAnswer::Open, 0}};
    // With no arguments and one copy in the folder, the offer is shown once and Open picks index
    // 0.
    Master.StartWithArguments({});
    ASSERT_EQ(Asked->Shown.size(), 1u);
    EXPECT_EQ(Asked->Shown[0], QStringList{copy});
    EXPECT_EQ(Dialogs->WizardRuns, 0); // the recovered project replaces it
    EXPECT_EQ(ErrorsShown(), 0);
    EXPECT_EQ(Master.Document().FileName, Path("Urlaub.tpb"));
    EXPECT_TRUE(Master.Document().Modified);
    // The title keeps the restored file name and adds " *" because the restored document is still
    // modified.
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Urlaub.tpb *"));
    EXPECT_EQ(Saved(Master.Document()), expected);
    // Kept until the project is saved: another crash loses nothing.
    EXPECT_TRUE(QFile::exists(copy));

    // Saving deletes the recovery copy and leaves nothing in the folder for the next start.
    Master.BtnAlbumSpeichernClick();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Urlaub.tpb"));
    TFBDocument reread;
    reread.LoadFromFile(Path("Urlaub.tpb"));
    EXPECT_EQ(Saved(reread), expected);
    EXPECT_TRUE(TRecoveryFolder().TakeOrphans().empty());
}

TEST_F(Recovery, TheProjectAskedForOpensFirstThenLaterAndDiscard)
{
    TFBDocument older, newer;
    MakeEditedBook(older, "Alt.tpb");
    const QString olderCopy = CrashedRunOf(older);
    // The pause gives the second copy a later time, and the offer below lists the newer copy
    // first.
    QThread::msleep(20);
    MakeEditedBook(newer, "Neu.tpb");
    newer.FileName.clear(); // never saved under a name
    const QString newerCopy = CrashedRunOf(newer);
    TFBDocument asked;
    ApplyProductSetup(asked, 31, 10, 0);
    asked.SaveToFile(Path("Gefragt.tpb"));

    // The named file opens and the offer still follows it; with no queued answer the scripted
    // dialog says Later, so both copies stay.
    Master.StartWithArguments({Path("Gefragt.tpb")});
    EXPECT_EQ(Master.Document().FileName, Path("Gefragt.tpb"));
    ASSERT_EQ(Asked->Shown.size(), 1u);
    EXPECT_EQ(Asked->Shown[0], (QStringList{newerCopy, olderCopy}));
    EXPECT_TRUE(QFile::exists(olderCopy));
    EXPECT_TRUE(QFile::exists(newerCopy));

    // "Später" kept both: offered again. "Verwerfen" deletes the newer
    // one; the older one is still offered, then kept.
    Asked->Answers = {{TRecoveryAnswer::Discard, 0}};
    // Discard removes the newer copy, the question is asked again with the older one only, and the
    // empty queue then answers Later; no project was opened, so the result is false. That makes
    // three offers in all: 1 at start plus 2 here.
    EXPECT_FALSE(Master.OfferRecovery());
    ASSERT_EQ(Asked->Shown.size(), 3u);
    EXPECT_EQ(Asked->Shown[1], (QStringList{newerCopy, olderCopy}));
    EXPECT_EQ(Asked->Shown[2], QStringList{olderCopy});
    EXPECT_FALSE(QFile::exists(newerCopy));
    EXPECT_TRUE(QFile::exists(olderCopy));
    EXPECT_EQ(Master.Document().FileName, Path("Gefragt.tpb"));
    EXPECT_FALSE(Master.Document().Modified);

    // An untitled recovered project stays untitled.
    TFBDocument untitled;
    ApplyProductSetup(untitled, 31, 10, 0);
    untitled.Modified = true;
    // This copy is now the newest, so index 0 below picks it rather than the older copy that is
    // still kept.
    CrashedRunOf(untitled);
    Asked->Answers = {{TRecoveryAnswer::Open, 0}};
    EXPECT_TRUE(Master.OfferRecovery());
    EXPECT_TRUE(Master.Document().FileName.isEmpty());
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Unbenannt *"));
}

TEST_F(Recovery, ACopyThatDoesNotLoadIsReportedAndKept)
{
    QDir().mkpath(TRecoveryFolder().Dir());
    // A file placed in the recovery folder by hand that cannot be loaded as a project.
    const QString damaged = TRecoveryFolder().Dir() + QStringLiteral("/77-0000beef.tpb");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("VQ DataFile").leftJustified(20, '\0') + QByteArray(200, '\x07'));
    }
    Master.Document().Dokumentname = QStringLiteral("Vorher");
    Asked->Answers = {{TRecoveryAnswer::Open, 0}};
    EXPECT_FALSE(Master.OfferRecovery());
    ASSERT_EQ(ErrorsShown(), 1);
    // The error names the file with the platform's path separators.
    EXPECT_TRUE(Env.Prompts().Questions.back().Text.contains(QDir::toNativeSeparators(damaged)));
    EXPECT_TRUE(QFile::exists(damaged));
    EXPECT_EQ(Master.Document().Dokumentname, QStringLiteral("Vorher"));
    // Offered again at the next start.
    EXPECT_EQ(TRecoveryFolder().TakeOrphans().size(), 1u);
}

TEST_F(Recovery, ClosingNormallyLeavesNothingToRecover)
{
    Master.Document().Modified = true;
    TAutosaver& saver = Master.Autosaver();
    // An empty file at the autosaver's own path stands in for a written copy.
    QFile placeholder(saver.File());
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly)); // as if a copy was written
    placeholder.close();
    Env.Prompts().Answers = {mrNo};
    // Answering No to the unsaved-changes question lets the window close, and closing removes the
    // autosaver's file.
    EXPECT_TRUE(Master.close());
    EXPECT_FALSE(QFile::exists(saver.File()));
}

TEST_F(Recovery, RecentProjectsMenu)
{
    TFBDocument doc;
    ApplyProductSetup(doc, 31, 10, 0);
    doc.SaveToFile(Path("Eins.tpb"));
    doc.SaveToFile(Path("Zwei.tpb"));
    Master.OpenFile(Path("Eins.tpb"));
    Master.OpenFile(Path("Zwei.tpb"));

    // The menu is rebuilt when it is about to be shown, so the signal is emitted by hand before
    // its actions are read.
    Master.mnuZuletzt->aboutToShow();
    QList<QAction*> items = Master.mnuZuletzt->actions();
    ASSERT_EQ(items.size(), 2);
    // The newest project comes first, and each entry gets a numbered accelerator.
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 Zwei.tpb"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 Eins.tpb"));
    EXPECT_TRUE(Master.mnuZuletzt->menuAction()->isEnabled());

    items[1]->trigger();
    EXPECT_EQ(Master.Document().FileName, Path("Eins.tpb"));
    // Opening Eins again moves it to the front of the stored list.
    EXPECT_EQ(TRecentProjects(VQRegistry()).Files(), (QStringList{Path("Eins.tpb"), Path("Zwei.tpb")}));

    // A project that is gone: a message, and out of the list.
    QFile::remove(Path("Zwei.tpb"));
    Master.mnuZuletzt->aboutToShow();
    // After the reopen, Zwei is second in the list; triggering it finds the file gone.
    Master.mnuZuletzt->actions()[1]->trigger();
    ASSERT_FALSE(Env.Prompts().Questions.empty());
    EXPECT_EQ(Env.Prompts().Questions.back().Type, TMsgDlgType::Information);
    EXPECT_TRUE(Env.Prompts().Questions.back().Text.contains(QStringLiteral("Zwei.tpb")));
    EXPECT_EQ(Master.Document().FileName, Path("Eins.tpb"));
    // The missing project is removed from the stored list, and the rebuilt menu has one entry.
    EXPECT_EQ(TRecentProjects(VQRegistry()).Files(), QStringList{Path("Eins.tpb")});
    Master.mnuZuletzt->aboutToShow();
    EXPECT_EQ(Master.mnuZuletzt->actions().size(), 1);
}

TEST_F(Recovery, TheOfferNamesProjectProductTimeAndSize)
{
    // Built directly, without files: a named project, an untitled readable copy and an unreadable
    // one, all with the same time.
    std::vector<TRecoveryCandidate> copies(3);
    copies[0].Readable = true;
    copies[0].Info.ProjectFile = Path("Urlaub.tpb");
    copies[0].Info.Dokumentname = QStringLiteral("Photo-Buch A5");
    copies[0].Size = 3 * 1024 * 1024;
    copies[1].Readable = true; // never saved
    copies[2].Readable = false;
    copies[2].Info.Dokumentname = QStringLiteral("Müll");
    for (TRecoveryCandidate& c : copies)
        c.Time = QDateTime(QDate(2026, 12, 13), QTime(9, 33));

    TRecoveryDlg dlg(&Master, copies);
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("lstKopien"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(dlg.Chosen(), 0); // the newest is preselected
    const QString first = list->item(0)->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Urlaub.tpb (Photo-Buch A5)"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QLocale().toString(copies[0].Time, QLocale::ShortFormat)));
    EXPECT_TRUE(first.contains(QLocale().formattedDataSize(copies[0].Size)));
    // The untitled copy is labelled "Unbenannt" and the unreadable one "(nicht lesbar)", in place
    // of the project name.
    EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("Unbenannt  ")));
    EXPECT_TRUE(list->item(2)->text().startsWith(QStringLiteral("(nicht lesbar)  ")));
    // With no button pressed, the dialog's answer is Later.
    EXPECT_EQ(dlg.Answer(), TRecoveryAnswer::Later); // closing it is "Später"
}
