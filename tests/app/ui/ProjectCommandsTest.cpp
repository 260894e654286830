/*
 * Tests the main window's project commands (new, open, save, save as, quit and the command line)
 * with scripted file dialogs and a scripted wizard in place of real ones. The fake prompter
 * answers the unsaved-changes question, and every error box is counted from its record of
 * questions. Each test checks which questions were asked and what is left afterwards: file name,
 * modified flag, undo count, window title, files on disk, and the override cursor. Commands run
 * through Click, so any error reaches the error box the way it does for a button.
 */
#include "app/ui/Mainform.h"
#include "app/ui/ProjectDialogs.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "base/ui/Command.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Scripted file dialogs and wizard: each question takes the next answer of
// its queue (empty queue: cancelled) and is counted.
class TScriptedDialogs : public IProjectDialogs {
public:
    // Each queue is consumed front first, one entry per question; an entry left over stays for the
    // next command.
    std::deque<QString> OpenNames, SaveNames;
    // Each step edits the document it is given and returns the wizard's result; in the tests
    // below, 1 keeps the new project and 100 leads on to the open dialog.
    std::deque<std::function<int(TFBDocument&)>> Wizard;
    // Counters only grow during a test, so a test can compare them with a snapshot taken before a
    // command.
    int OpenAsked = 0, SaveAsked = 0, WizardRuns = 0;
    // Overwritten by each file dialog, so it holds the filter of the most recent one only.
    QString LastFilter;

    QString AskOpenFileName(QWidget*, const QString& filter) override
    {
        ++OpenAsked;
        LastFilter = filter;
        return Take(OpenNames);
    }
    QString AskSaveFileName(QWidget*, const QString& filter) override
    {
        ++SaveAsked;
        LastFilter = filter;
        return Take(SaveNames);
    }
    // With no step queued it returns 2, which the tests below treat as a cancelled wizard: the
    // document stays as it was.
    int RunNewProjectWizard(QWidget*, TFBDocument& doc) override
    {
        ++WizardRuns;
        if (Wizard.empty())
            return 2;
        auto step = Wizard.front();
        Wizard.pop_front();
        return step(doc);
    }

private:
    // An empty queue gives an empty name, which the window takes as a cancelled dialog.
    static QString Take(std::deque<QString>& q)
    {
        if (q.empty())
            return QString();
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

// A wizard that turns the document into an A5 photo book.
int MakePhotoBook(TFBDocument& doc)
{
    // The tests below expect 30 pages after this setup.
    ApplyProductSetup(doc, 31, 30, 0);
    doc.Dokumentname = QStringLiteral("Photo-Buch A5");
    // The later tests treat 1 as a wizard that finished with a new project.
    return 1;
}

// Returns an empty array when the file cannot be opened, so comparing a missing file with an empty
// one gives no error.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Env is declared before Master, so the test services exist before the window is built and are
// destroyed after it.
class ProjectCommands : public ::testing::Test {
protected:
    TTestServices Env;
    TMaster Master;
    // Owned by Master after the constructor; this raw pointer stays valid for as long as Master
    // does.
    TScriptedDialogs* Dialogs = nullptr;

    ProjectCommands()
    {
        // The pointer is taken before ownership moves to the window, so the test can still fill
        // the queues and read the counters.
        auto d = std::make_unique<TScriptedDialogs>();
        Dialogs = d.get();
        Master.SetProjectDialogs(std::move(d));
    }
    TFBDocument& Doc() { return Master.Document(); }
    TFakePrompter& Prompts() { return Env.Prompts(); }
    QString Path(const char* name) const { return Env.TempPath(QString::fromUtf8(name)); }

    // A saved photo book with the given name.
    QString SavedBook(const char* name)
    {
        // Built in a separate document so the window's own document, its modified flag and its
        // undo list are left alone.
        TFBDocument doc;
        MakePhotoBook(doc);
        const QString path = Path(name);
        doc.SaveToFile(path);
        return path;
    }
    // Runs a handler the way a button does: errors go to the error box.
    void Click(void (TMaster::*handler)())
    {
        RunCommand([&] { (Master.*handler)(); });
    }
    // Counts every error box shown so far in the test; tests that need only the new ones compare
    // against an earlier count.
    int ErrorsShown()
    {
        int n = 0;
        for (const auto& q : Env.Prompts().Questions)
            n += q.Type == TMsgDlgType::Error;
        return n;
    }
};

} // namespace

TEST_F(ProjectCommands, UnsavedChangesQuestionMatrix)
{
    // Quit with Cancel keeps running; No ends without writing anything.
    Doc().Modified = true;
    Prompts().Answers = {mrCancel};
    // The Cancel answer makes the close query return false, so the window stays open.
    EXPECT_FALSE(Master.FormCloseQuery());
    ASSERT_EQ(Prompts().Questions.size(), 1u);
    EXPECT_EQ(Prompts().Questions[0].Text,
              QStringLiteral("Das aktuelle Album ist noch nicht gespeichert.\r\nSoll es jetzt gespeichert werden?"));
    EXPECT_EQ(Prompts().Questions[0].Buttons, mbYesNoCancel);

    Prompts().Answers = {mrNo};
    // With No the close is allowed, no save dialog is shown, and the document still has no file
    // name.
    EXPECT_TRUE(Master.FormCloseQuery());
    EXPECT_EQ(Dialogs->SaveAsked, 0);
    EXPECT_TRUE(Doc().FileName.isEmpty());

    // Quit, Yes, and the save dialog cancelled: leaving now would lose the
    // changes the user wanted to keep, so the program keeps running.
    Prompts().Answers = {mrYes};
    EXPECT_FALSE(Master.FormCloseQuery());
    // This is the first save dialog of the test; the cancelled dialog leaves the changes marked as
    // unsaved.
    EXPECT_EQ(Dialogs->SaveAsked, 1);
    EXPECT_TRUE(Doc().Modified);
    // Quit, Yes, and a name given: saved, then the program ends.
    Prompts().Answers = {mrYes};
    Dialogs->SaveNames.push_back(Path("Ende.tpb"));
    // The second save dialog, 2 in all, receives the name, so the file is written and the modified
    // flag is cleared.
    EXPECT_TRUE(Master.FormCloseQuery());
    EXPECT_TRUE(QFileInfo::exists(Path("Ende.tpb")));
    EXPECT_FALSE(Doc().Modified);
    // Clearing the name makes the next Yes ask for a name again, setting Modified brings the
    // question back, and removing the file lets the check below find no .tpb files at all.
    Doc().FileName.clear();
    Doc().Modified = true;
    QFile::remove(Path("Ende.tpb"));

    // New project, Yes, save dialog cancelled: nothing saved, the wizard
    // still opens.
    Prompts().Answers = {mrYes};
    Click(&TMaster::BtnAlbumNeuClick);
    // A third save dialog: one from each of the two quit attempts and this one.
    EXPECT_EQ(Dialogs->SaveAsked, 3);
    EXPECT_EQ(Dialogs->WizardRuns, 1);
    EXPECT_TRUE(Doc().Modified); // the wizard was cancelled
    EXPECT_TRUE(QDir(Env.TempPath(QString())).entryList({QStringLiteral("*.tpb")}).isEmpty());

    // Cancel at the question: no wizard at all.
    Prompts().Answers = {mrCancel};
    Click(&TMaster::BtnAlbumNeuClick);
    // WizardRuns is still 1 from the previous step, so Cancel stopped the command before the
    // wizard was reached.
    EXPECT_EQ(Dialogs->WizardRuns, 1);

    // Without changes nobody is asked.
    Doc().Modified = false;
    // The question count is taken first, so a question asked with the document unchanged would
    // make it grow.
    const size_t asked = Prompts().Questions.size();
    EXPECT_TRUE(Master.FormCloseQuery());
    EXPECT_EQ(Prompts().Questions.size(), asked);
}

TEST_F(ProjectCommands, NewProjectFromTheWizardResetsStateAndTitle)
{
    // An undo entry and the modified flag are set up so the checks below can see both being reset.
    GetUndoManager().AddSeiteEinfuegen(0);
    Doc().Modified = true;
    // No skips saving, which lets the wizard run straight away.
    Prompts().Answers = {mrNo};
    Dialogs->Wizard.push_back(MakePhotoBook);
    Click(&TMaster::BtnAlbumNeuClick);
    EXPECT_EQ(Doc().Pages.Count(), 30);
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(GetUndoManager().Count(), 0);
    // The new project has no file name, so the title shows the untitled form while the panel shows
    // the name the wizard set.
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Unbenannt"));
    EXPECT_EQ(Master.panTitel->text(), QStringLiteral("Photo-Buch A5"));

    // A cancelled wizard leaves the document as it was.
    Doc().Modified = true;
    Prompts().Answers = {mrNo};
    // The wizard queue is empty now, so the scripted wizard returns 2 and the command ends with no
    // change to the document.
    Click(&TMaster::BtnAlbumNeuClick);
    EXPECT_EQ(Doc().Pages.Count(), 30);
    EXPECT_TRUE(Doc().Modified);
}

TEST_F(ProjectCommands, WizardOpenAsksAboutChangesOnlyOnce)
{
    const QString book = SavedBook("Urlaub.tpb");
    Doc().Modified = true;
    Prompts().Answers = {mrNo};
    // A result of 100 makes the window show the open dialog; the checks below show it opens the
    // queued book without asking again about the unsaved changes.
    Dialogs->Wizard.push_back([](TFBDocument&) { return 100; });
    Dialogs->OpenNames.push_back(book);
    Click(&TMaster::BtnAlbumNeuClick);
    // Only the single unsaved-changes question was asked, even though two steps (wizard and open)
    // followed it.
    EXPECT_EQ(Prompts().Questions.size(), 1u);
    EXPECT_EQ(Dialogs->OpenAsked, 1);
    EXPECT_EQ(Doc().FileName, book);
    EXPECT_EQ(Dialogs->LastFilter, QStringLiteral("TPB-Dateien (*.tpb)"));
}

TEST_F(ProjectCommands, OpeningSetsTitleAndClearsUndo)
{
    const QString book = SavedBook("Urlaub.tpb");
    // An undo entry from before the open is expected to be gone once the file is loaded.
    GetUndoManager().AddSeiteEinfuegen(0);
    Doc().Modified = true;
    Prompts().Answers = {mrNo};
    Dialogs->OpenNames.push_back(book);
    Click(&TMaster::BtnAlbumOeffnenClick);
    EXPECT_EQ(ErrorsShown(), 0);
    EXPECT_EQ(Doc().Pages.Count(), 30);
    EXPECT_EQ(Doc().FileName, book);
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Urlaub.tpb"));
    EXPECT_EQ(Master.panTitel->text(), QStringLiteral("Photo-Buch A5"));
    // Undo right after opening has nothing to undo.
    EXPECT_EQ(GetUndoManager().Count(), 0);
    // The override cursor set while loading must be removed again once the command finishes.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ProjectCommands, AFileThatIsNoProjectChangesNothing)
{
    // The state that each failed open must leave unchanged: 30 pages, a name, the modified flag
    // and one undo entry.
    MakePhotoBook(Doc());
    Doc().FileName = Path("Vorher.tpb");
    Doc().Modified = true;
    GetUndoManager().AddSeiteEinfuegen(0);
    const QString text = Path("notes.tpb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dies ist kein Album, sondern eine Notiz.\n");
    }
    // Opening the file for writing creates an empty file of zero bytes.
    QFile(Path("empty.tpb")).open(QIODevice::WriteOnly);
    struct Case {
        QString File;
        QString Error;
    };
    // A text file and an empty file both fail the format check; a missing file gets the open error
    // with its path filled in.
    const Case cases[] = {
        {text, QStringLiteral("Invalid file format.")},
        {Path("empty.tpb"), QStringLiteral("Invalid file format.")},
        {Path("missing.tpb"),
         QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden").arg(Path("missing.tpb"))},
    };
    for (const Case& c : cases) {
        // Errors are counted per case, so each failed open has to add exactly one error box.
        const int before = ErrorsShown();
        Dialogs->OpenNames.push_back(c.File);
        // The unsaved-changes question comes up again each time, because the modified flag stays
        // set after every failure.
        Prompts().Answers = {mrNo};
        Click(&TMaster::BtnAlbumOeffnenClick);
        EXPECT_EQ(ErrorsShown(), before + 1) << c.File.toStdString();
        EXPECT_EQ(Prompts().Questions.back().Text, c.Error);
        EXPECT_EQ(Doc().Pages.Count(), 30);
        EXPECT_EQ(Doc().FileName, Path("Vorher.tpb"));
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(GetUndoManager().Count(), 1);
        EXPECT_FALSE(QApplication::overrideCursor());
        // The window must be enabled again after the error, as well as having no override cursor.
        EXPECT_TRUE(Master.isEnabled());
    }
}

TEST_F(ProjectCommands, AFileFailingPartWayLeavesTheDefaultDocumentWithoutName)
{
    const QString damaged = Path("Kaputt.tpb");
    {
        // Writes a real data file with an entry holding a very large integer, so loading gets
        // started and then fails.
        TDataFile f(damaged, TDataFile::Create);
        f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 1000000000);
        f.WriteString(QStringLiteral("Doc"), QStringLiteral("Dokumentname"), QStringLiteral("Halb"));
        f.Commit();
    }
    MakePhotoBook(Doc());
    Doc().FileName = Path("Vorher.tpb");
    Doc().Modified = true;
    Dialogs->OpenNames.push_back(damaged);
    Prompts().Answers = {mrNo};
    Click(&TMaster::BtnAlbumOeffnenClick);
    // Unlike the cases above, the old document is already gone at this point, so the window ends
    // up with its default document and no file name.
    EXPECT_EQ(ErrorsShown(), 1);
    EXPECT_TRUE(Doc().FileName.isEmpty());
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(Doc().Pages.Count(), 1); // the default empty document
    EXPECT_TRUE(Doc().Dokumentname.isEmpty());
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Unbenannt"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ProjectCommands, SavingTwiceToOneNameWritesAFreshFileEachTime)
{
    MakePhotoBook(Doc());
    Doc().Modified = true;
    GetUndoManager().AddSeiteEinfuegen(0);
    // The extension is added when the dialog returns a name without it.
    Dialogs->SaveNames.push_back(Path("Urlaub"));
    Click(&TMaster::BtnAlbumSpeichernClick);
    const QString target = Path("Urlaub.tpb");
    EXPECT_EQ(Doc().FileName, target);
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(GetUndoManager().Count(), 0);
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Urlaub.tpb"));

    Doc().Dokumentname = QStringLiteral("Zweiter Stand");
    Doc().Modified = true;
    Click(&TMaster::BtnAlbumSpeichernClick);
    // Still 1: the second save uses the stored file name and shows no dialog.
    EXPECT_EQ(Dialogs->SaveAsked, 1); // the second save knows the name
    EXPECT_FALSE(Doc().Modified);

    // The file holds exactly what a fresh save of this state holds.
    const QString fresh = Path("fresh.tpb");
    TFBDocument copy;
    // Reading the file back shows it holds the second state, not the first.
    copy.LoadFromFile(target);
    EXPECT_EQ(copy.Dokumentname, QStringLiteral("Zweiter Stand"));
    Doc().SaveToFile(fresh);
    // A byte-for-byte match with a fresh save shows the second save rewrote the whole file and
    // kept nothing from the first.
    EXPECT_EQ(FileBytes(target), FileBytes(fresh));
}

TEST_F(ProjectCommands, SaveAsOntoAReadOnlyFileKeepsEverything)
{
    const QString locked = SavedBook("Gesperrt.tpb");
    const QByteArray before = FileBytes(locked);
    // The file keeps only read permissions, so writing to it must fail.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Doc().FileName = Path("Alt.tpb");
    Doc().Modified = true;
    GetUndoManager().AddSeiteEinfuegen(0);
    Dialogs->SaveNames.push_back(locked);
    Click(&TMaster::mnuDateiSpeichernUnterClick);
    EXPECT_EQ(ErrorsShown(), 1);
    EXPECT_EQ(Prompts().Questions.back().Text, QStringLiteral("Die Datei ist schreibgeschützt"));
    EXPECT_EQ(FileBytes(locked), before);
    EXPECT_TRUE(Doc().Modified);
    EXPECT_EQ(Doc().FileName, Path("Alt.tpb"));
    EXPECT_EQ(GetUndoManager().Count(), 1);
    // FileName was assigned directly and never shown in the title, and the failed save does not
    // change the title either.
    EXPECT_EQ(Master.windowTitle(), QStringLiteral("Quarn Lumarbo - Unbenannt"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ProjectCommands, CommandLine)
{
    const QString book = SavedBook("Urlaub.tpb");
    struct Case {
        QStringList Args;
        bool Opens;
    };
    // Only a single argument naming an existing file opens it; a missing file, two arguments or
    // none lead to the wizard.
    const Case cases[] = {
        {{book}, true},
        {{Path("missing.tpb")}, false},
        {{book, book}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // The document is reset before each case, so a matching file name can only come from this
        // case.
        SetupDefaultDocument(Doc());
        Doc().FileName.clear();
        const int runs = Dialogs->WizardRuns;
        Master.StartWithArguments(c.Args);
        EXPECT_EQ(Doc().FileName == book, c.Opens) << c.Args.join(' ').toStdString();
        // The wizard runs exactly once when nothing was opened, and not at all when the file was
        // opened.
        EXPECT_EQ(Dialogs->WizardRuns, runs + (c.Opens ? 0 : 1)) << c.Args.join(' ').toStdString();
    }

    // A file that cannot be read is shown and the program goes on with the
    // default document.
    const QString text = Path("notes.tpb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Album");
    }
    SetupDefaultDocument(Doc());
    // No answer is queued because the document has just been reset; the unreadable file produces
    // the one error box.
    Master.StartWithArguments({text});
    EXPECT_EQ(ErrorsShown(), 1);
    EXPECT_EQ(Doc().Pages.Count(), 1);
    EXPECT_TRUE(Doc().FileName.isEmpty());
}
