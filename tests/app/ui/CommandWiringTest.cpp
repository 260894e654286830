// The main window's edit and help commands reach the right receiver: a
// focused edit field, the view, the undo history, the desktop.

#include "app/ui/Mainform.h"
#include "base/RichTextFocus.h"
#include "base/VQRegistry.h"
#include "editor/Clipboard.h"
#include "editor/EditController.h"
#include "editor/ui/ZadoveroMainview.h"
#include "i18n/Localizer.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The fixture is a main window on test services; its helpers build a book and give a panel's edit
// field real keyboard focus.
class CommandWiring : public ::testing::Test {
protected:
    TTestServices Env;
    TMaster Master;

    TFBDocument& Doc() { return Master.Document(); }
    TFBMainView& View() { return *Master.MainView(); }
    void MakeBook()
    {
        // Sets up the product, refreshes the window for it, and shows view 1, whose left page the
        // tests fill; UpdateTools then brings the command states in line with that view.
        ApplyProductSetup(Doc(), 31, 10, 0);
        Master.RefreshAfterProjectChange();
        View().ShowView(1);
        Master.UpdateTools();
    }
    // An edit field of a panel, with the focus.
    QLineEdit* FocusedField()
    {
        auto* edit = new QLineEdit(Master.panSeitenliste);
        // Focus can only go to a widget of a shown, active window, so the window is shown and
        // activated, and pending events are handled before and after setFocus.
        Master.show();
        Master.activateWindow();
        QCoreApplication::processEvents();
        edit->setFocus();
        QCoreApplication::processEvents();
        return edit;
    }
};

// Stands for the text panel's editor.
struct TFakeRichText : IRichTextFocus {
    bool Focus = true;
    QStringList Calls;
    bool HasFocus() const override { return Focus; }
    void Undo() override { Calls << QStringLiteral("undo"); }
    void Redo() override { Calls << QStringLiteral("redo"); }
    void Cut() override { Calls << QStringLiteral("cut"); }
    void Copy() override { Calls << QStringLiteral("copy"); }
    void Paste() override { Calls << QStringLiteral("paste"); }
};

} // namespace

// While a plain edit field has focus, Undo and Copy act on the field: undo clears its typed text
// but keeps the document's insertion step, and copy puts only plain text on the clipboard.
TEST_F(CommandWiring, AFocusedEditFieldTakesUndoAndCopyFromTheDocument)
{
    MakeBook();
    Master.BtnTextEinfuegen->click();
    ASSERT_TRUE(GetUndoManager().CanUndo());
    TFBPage* left = Doc().LeftPage(1);
    QLineEdit* edit = FocusedField();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->insert(QStringLiteral("Urlaub"));
    EXPECT_TRUE(Master.mnuRueckgaengig->isEnabled());

    Master.mnuRueckgaengig->trigger();
    EXPECT_EQ(edit->text(), QString());
    // The text element the document's last step added is still there.
    EXPECT_EQ(left->Elementlist.Count(), 1);
    EXPECT_TRUE(GetUndoManager().CanUndo());

    edit->setText(QStringLiteral("Sommer"));
    edit->selectAll();
    QApplication::clipboard()->clear();
    Master.mnuBearbeitenKopieren->trigger();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("Sommer"));
    // The absence of kFormatData shows that the copy did not come from the document's selection.
    EXPECT_FALSE(mime->hasFormat(kFormatData));

    // Away from the field the commands act on the document again.
    edit->clearFocus();
    QCoreApplication::processEvents();
    // With the focus gone, the same action undoes the text insertion, so the left page drops from
    // one element to none.
    Master.mnuRueckgaengig->trigger();
    EXPECT_EQ(left->Elementlist.Count(), 0);
}

// While the injected editor reports focus, the four edit actions reach it in order and the
// document keeps its text; once Focus is false, undo goes to the document and the editor's list
// stays at four calls.
TEST_F(CommandWiring, TheTextPanelsEditorTakesTheEditCommandsWhileFocused)
{
    MakeBook();
    Master.BtnTextEinfuegen->click();
    TFakeRichText editor;
    Master.SetRichTextEditor(&editor);
    Master.ApplyCommandState();
    for (QAction* a : {Master.mnuRueckgaengig, Master.mnuBearbeitenAusschneiden, Master.mnuBearbeitenKopieren,
                       Master.mnuBearbeitenEinfuegen})
        a->trigger();
    EXPECT_EQ(editor.Calls, QStringList({"undo", "cut", "copy", "paste"}));
    EXPECT_EQ(Doc().LeftPage(1)->Elementlist.Count(), 1);

    editor.Focus = false;
    Master.mnuRueckgaengig->trigger();
    EXPECT_EQ(editor.Calls.size(), 4);
    EXPECT_EQ(Doc().LeftPage(1)->Elementlist.Count(), 0);
    // The pointer is cleared before the stack-held editor goes out of scope, so the window keeps
    // no reference to it.
    Master.SetRichTextEditor(nullptr);
}

// The saved bytes are taken before the undo and compared after it, so any change to the document
// would show; the beep is counted by the test prompts.
TEST_F(CommandWiring, UndoWithAnEmptyHistoryBeepsAndChangesNothing)
{
    MakeBook();
    Doc().Modified = false;
    const QByteArray before = Saved(Doc());
    Master.BtnRueckgaengigClick();
    EXPECT_EQ(Env.Prompts().Beeps, 1);
    EXPECT_EQ(Saved(Doc()), before);
    EXPECT_FALSE(Doc().Modified);
}

// The copy is placed 5 mm right and 5 mm down but kept on the page: for the case near the corner,
// pageW - 22 + 5 would give pageW - 17 and a right edge 3 mm outside, so the centre stops at pageW
// - 20, half of the 40 mm width from the edge; vertically pageH - 12 + 5 stops at pageH - 10.
TEST_F(CommandWiring, DuplicateCopiesTheFreeElementBesideItInOneUndoStep)
{
    MakeBook();
    // With nothing selected the command is disabled, yet it stays visible and keeps Ctrl+D.
    EXPECT_FALSE(Master.mnuBearbeitenDuplizieren->isEnabled());
    EXPECT_TRUE(Master.mnuBearbeitenDuplizieren->isVisible());
    EXPECT_EQ(Master.mnuBearbeitenDuplizieren->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    TFBPage* left = Doc().LeftPage(1);
    const float pageW = Doc().PageWidth, pageH = Doc().PageHeight;

    struct TCase {
        const char* Name;
        float X, Y, ExpectX, ExpectY;
    } cases[] = {
        {"in the middle", 60, 80, 65, 85},
        // 40 x 20 mm: its right and bottom edges stop at the page's.
        {"near the corner", pageW - 22, pageH - 12, pageW - 20, pageH - 10},
        {"at the corner", pageW - 20, pageH - 10, pageW - 20, pageH - 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The history is cleared for each case, so an empty history after the one undo proves the
        // duplicate was a single step.
        GetUndoManager().Clear();
        auto* original = AddElement<TFBClipartElement>(left, c.X, c.Y, 40, 20);
        View().Select(original);
        Master.UpdateTools();
        ASSERT_TRUE(Master.mnuBearbeitenDuplizieren->isEnabled());
        Master.mnuBearbeitenDuplizieren->trigger();

        ASSERT_EQ(left->Elementlist.Count(), 2);
        auto* copy = left->Elementlist.Items(1);
        EXPECT_EQ(View().Selection(), copy);
        EXPECT_FLOAT_EQ(copy->CenterX, c.ExpectX);
        EXPECT_FLOAT_EQ(copy->CenterY, c.ExpectY);
        EXPECT_FLOAT_EQ(copy->Width, 40);
        EXPECT_TRUE(Doc().Modified);

        Master.BtnRueckgaengigClick();
        EXPECT_EQ(left->Elementlist.Count(), 1);
        EXPECT_FALSE(GetUndoManager().CanUndo());
        View().Select(nullptr);
        // The original is removed directly, outside the history, so each case starts with an empty
        // page.
        left->Elementlist.Delete(0);
    }
}

// On a page with Seitenausrichtung 1 the offset of the copy turns with the page: five arrow
// presses right and down move the original onto the copy's centre, which is no longer at x 60.
TEST_F(CommandWiring, OnATurnedPageTheCopyGoesWhereTheArrowKeysPoint)
{
    MakeBook();
    TFBPage* left = Doc().LeftPage(1);
    left->Seitenausrichtung = 1;
    auto* original = AddElement<TFBClipartElement>(left, 60, 80, 20, 20);
    View().Select(original);
    Master.mnuBearbeitenDuplizierenClick();
    ASSERT_EQ(left->Elementlist.Count(), 2);
    const TFBElement* copy = left->Elementlist.Items(1);

    // Five millimetres right and five down, as the screen shows the page.
    View().Select(original);
    TEditController& edit = View().Controller();
    for (int i = 0; i < 5; ++i) {
        edit.KeyDown(TEditKey::Right);
        edit.KeyDown(TEditKey::Down);
    }
    EXPECT_NEAR(copy->CenterX, original->CenterX, 1e-4);
    EXPECT_NEAR(copy->CenterY, original->CenterY, 1e-4);
    EXPECT_NE(copy->CenterX, 60.0f);
}

// Frames from Piclist keep the command disabled, and even calling its slot directly adds no frame.
TEST_F(CommandWiring, DuplicateLeavesFramesAndCalendarsAlone)
{
    MakeBook();
    TFBPage* left = Doc().LeftPage(1);
    ASSERT_GT(left->Piclist.Count(), 0);
    View().Select(left->Piclist.Items(0));
    Master.UpdateTools();
    EXPECT_FALSE(Master.mnuBearbeitenDuplizieren->isEnabled());
    const int frames = left->Piclist.Count();
    Master.mnuBearbeitenDuplizierenClick();
    EXPECT_EQ(left->Piclist.Count(), frames);
}

// The refused switch leaves language 0 current, shows one message, leaves checked only the item
// whose data is 0, and writes no "Sprache" key, which the -99 default makes visible.
TEST_F(CommandWiring, AFailedLanguageSwitchKeepsTheCheckedItemAndStoresNothing)
{
    // French has no table here: the switch is refused with a message.
    Master.ChooseLanguage(2);
    EXPECT_EQ(Localizer().CurrentLanguage, 0);
    EXPECT_EQ(Env.Prompts().Questions.size(), 1u);
    for (QAction* a : Master.LanguageItems)
        EXPECT_EQ(a->isChecked(), a->data().toInt() == 0) << a->text().toStdString();
    EXPECT_EQ(Env.Services().Registry().ReadInteger(QString(), QStringLiteral("Sprache"), -99), -99);
}

TEST_F(CommandWiring, GermanOnlyItemsFollowTheLanguage)
{
    // aboutToShow is emitted before the item's visibility is read, so the check sees the state the
    // help menu sets when it opens.
    const auto helpShown = [this] {
        emit Master.mnuHilfe->aboutToShow();
        return Master.mnuQuarnKreativerPhotospass->isVisible();
    };
    EXPECT_TRUE(Master.mnuNewsletter->isVisible());
    EXPECT_TRUE(helpShown());
    Master.ChooseLanguage(1);
    EXPECT_FALSE(Master.mnuNewsletter->isVisible());
    EXPECT_FALSE(helpShown());
    Master.ChooseLanguage(0);
    EXPECT_TRUE(Master.mnuNewsletter->isVisible());
}

// The URL opener is replaced by a recorder whose result the test switches: a missing file gets the
// not-found message and no call, an existing file opens as a local URL without a message, and a
// failing opener gets the IDS_NOACROBAT text.
TEST_F(CommandWiring, HelpFilesOpenThroughTheOpenerOrSayWhatIsWrong)
{
    QList<QUrl> opened;
    bool opens = true;
    Master.SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("KT905.pdf"));
    Master.OpenPdf(pdf);
    ASSERT_EQ(Env.Prompts().Questions.size(), 1u);
    EXPECT_EQ(Env.Prompts().Questions.back().Text,
              QStringLiteral("Die Datei \"%1\" konnte nicht gefunden werden. Bitte installieren Sie das Programm neu.")
                  .arg(pdf));
    EXPECT_TRUE(opened.isEmpty());

    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Master.OpenPdf(pdf);
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(pdf)}));
    EXPECT_EQ(Env.Prompts().Questions.size(), 1u);

    opens = false;
    Master.OpenPdf(pdf);
    ASSERT_EQ(Env.Prompts().Questions.size(), 2u);
    EXPECT_EQ(Env.Prompts().Questions.back().Text, Localizer().Translate(QStringLiteral("IDS_NOACROBAT")));
    EXPECT_FALSE(Env.Prompts().Questions.back().Text.isEmpty());

    // The homepage item goes through the same opener with an https URL and makes the third
    // recorded call.
    Master.mnuQuarnHomepage->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.back().scheme(), QStringLiteral("https"));
}

// A stored WindowState of 1 still gives a window that is not minimised but has the stored 720 x
// 540 size.
TEST_F(CommandWiring, AWindowClosedMinimisedStartsNormal)
{
    TVQRegIniFile& reg = Env.Services().Registry();
    reg.WriteInteger(QStringLiteral("Master"), QStringLiteral("WindowState"), 1);
    reg.WriteInteger(QStringLiteral("Master"), QStringLiteral("Width"), 720);
    reg.WriteInteger(QStringLiteral("Master"), QStringLiteral("Height"), 540);
    TMaster again;
    EXPECT_FALSE(again.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(again.size(), QSize(720, 540));
}
