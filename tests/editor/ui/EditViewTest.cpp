// The spread view passing Qt's events to its edit controller: double
// clicks, the right press with the context menu event after it, and drops
// from a file manager.

#include "editor/ui/ZadoveroMainview.h"

#include "editor/Multicaster.h"
#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Each test gets a document with two pages, a shown 800 x 600 main view, and sends its events to
// the view's viewport.
class EditViewTest : public testing::Test {
protected:
    EditViewTest()
    {
        Doc.ScreenMode = 0;
        AddPage(Doc);
        AddPage(Doc);
        // The view is created after the document is set up, so it starts with both pages.
        View = std::make_unique<TFBMainView>(&Doc, &Caster);
        View->resize(800, 600);
        View->show();
    }
    // Menus are top-level widgets shared by the application; one left open would be counted by
    // OpenMenus in a later test.
    ~EditViewTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
    }

    // Sets up the view mapping and converts a page-0 position from page units to viewport pixels,
    // truncating toward zero.
    QPoint At(float x, float y)
    {
        View->Mapping().SetupTransformation();
        TTransformation t;
        View->Mapping().PageTransformation(Doc.Pages.Items(0), t);
        const TPointF p = t.TransformPoint(PointF(x, y));
        return QPoint(int(p.X), int(p.Y));
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // On release no button is reported as held; for other events the given button counts as
        // held.
        QMouseEvent e(type, QPointF(at), View->viewport()->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(View->viewport(), &e);
    }
    // Counts visible menus among all top-level widgets of the application.
    static int OpenMenus()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w) && w->isVisible())
                ++n;
        return n;
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    std::unique_ptr<TFBMainView> View;
};

TEST_F(EditViewTest, ADoubleClickStartsNothing)
{
    TFBTextElement* text = AddElement<TFBTextElement>(Doc.Pages.Items(0), 100, 100, 60, 20);
    const QPoint p = At(100, 100);
    Mouse(QEvent::MouseButtonPress, p);
    Mouse(QEvent::MouseButtonRelease, p);
    ASSERT_EQ(View->Selection(), text);
    // The first click selected the text; the double click at the same point starts no drag.
    Mouse(QEvent::MouseButtonDblClick, p);
    EXPECT_EQ(View->Controller().DragMode(), TDragMode::None);
    // A move and release after it must not move the element: CenterX stays 100, no undo step is
    // recorded and the document stays unmodified.
    Mouse(QEvent::MouseMove, p + QPoint(30, 30));
    Mouse(QEvent::MouseButtonRelease, p + QPoint(30, 30));
    EXPECT_EQ(text->CenterX, 100);
    EXPECT_EQ(GetUndoManager().Count(), 0);
    EXPECT_FALSE(Doc.Modified);
}

TEST_F(EditViewTest, KeysDuringADragLeaveItButAShortcutFinishesItFirst)
{
    TFBTextElement* text = AddElement<TFBTextElement>(Doc.Pages.Items(0), 100, 100, 60, 20);
    const QPoint p = At(100, 100);
    // Key events go to the view itself, not to its viewport.
    const auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers m) {
        QKeyEvent e(type, k, m);
        QApplication::sendEvent(View.get(), &e);
    };
    // Press and a 20-pixel move start a move drag of the text.
    Mouse(QEvent::MouseButtonPress, p);
    Mouse(QEvent::MouseMove, p + QPoint(20, 0));
    const float x = text->CenterX;
    // An arrow key mid-drag, as override and as press, neither ends the drag nor nudges the
    // element.
    key(QEvent::ShortcutOverride, Qt::Key_Left, Qt::NoModifier);
    key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(View->Controller().DragMode(), TDragMode::MoveElement);
    EXPECT_EQ(text->CenterX, x);
    // Ctrl+S, Ctrl+Z and the like act on a finished drag.
    key(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    // A Ctrl shortcut's override finishes the drag first, so the shortcut acts on a completed
    // move.
    EXPECT_EQ(View->Controller().DragMode(), TDragMode::None);
    Mouse(QEvent::MouseButtonRelease, p + QPoint(20, 0));
    // The later release adds nothing: the drag's move is the one undo step.
    EXPECT_EQ(GetUndoManager().Count(), 1);
}

TEST_F(EditViewTest, ARightPressOpensOneMenuAndTheContextMenuEventAddsNone)
{
    // No element lies at this point, so the menu offered is the page's.
    const QPoint p = At(100, 250);
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton);
    // The right press alone opens the menu; the context-menu event that follows must not open a
    // second one.
    EXPECT_EQ(OpenMenus(), 1);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, p, View->viewport()->mapToGlobal(p));
    QApplication::sendEvent(View->viewport(), &menuEvent);
    EXPECT_EQ(OpenMenus(), 1);
    QStringList texts;
    for (QAction* a : View->ContextMenuWidget()->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The page menu starts with the orientation entry, offers page insertion and has no delete
    // entry.
    EXPECT_EQ(texts.first(), QStringLiteral("Ausrichtung wechseln"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Seite davor einfügen")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Löschen")));

    // The menu key opens it for the selection.
    View->ContextMenuWidget()->hide();
    // With an element selected, the keyboard context menu ignores the position and opens the
    // element menu.
    View->Select(AddElement<TFBTextElement>(Doc.Pages.Items(0), 100, 100, 60, 20));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), View->viewport()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(View->viewport(), &key);
    EXPECT_EQ(OpenMenus(), 1);
    texts.clear();
    for (QAction* a : View->ContextMenuWidget()->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The element menu has exactly these four entries, in this order.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Ausschneiden"), QStringLiteral("Kopieren"),
                                  QStringLiteral("Einfügen"), QStringLiteral("Löschen")}));
}

TEST_F(EditViewTest, AFileManagerDropEndsAsACopy)
{
    // Only the first frame sits at the drop point; the second is there so that a frame exists but
    // not under the mouse.
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Doc.Pages.Items(0), 100, 100, 80, 60);
    AddElement<TFBPictureElement>(Doc.Pages.Items(0), 100, 200, 80, 60);
    const QString file = Svc.TempPath(QStringLiteral("photo.png"));
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // A real PNG on disk is needed because the dropped file is loaded.
    ASSERT_TRUE(img.save(file, "PNG"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint p = At(100, 100);

    // A file manager proposes a move; taking it would delete the photo.
    QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The view accepts the drag but turns the proposed move into a copy, so the source keeps its
    // file.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(View->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    // The drop does the same, again ending as CopyAction.
    QApplication::sendEvent(View->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The picture loads after the drop event.
    EXPECT_FALSE(frame->HasPicture());
    // The load is deferred to the event loop; afterwards the frame holds a picture whose manager
    // entry records the dropped path.
    QApplication::processEvents();
    ASSERT_TRUE(frame->HasPicture());
    EXPECT_EQ(Doc.Bildmanager().Find(frame->RefIndex())->FileName, file);

    // Off the frames the drag is refused.
    QDragEnterEvent off(At(10, 280), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // At this point outside both frames the drag enter is not accepted.
    QApplication::sendEvent(View->viewport(), &off);
    EXPECT_FALSE(off.isAccepted());
}

} // namespace
