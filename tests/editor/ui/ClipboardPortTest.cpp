// The clipboard port on Qt's clipboard: the formats are asked once per
// change and never for an enabled state, Put replaces everything, a format
// gone raises, and a focused text editor takes the edit menu's commands.

#include "editor/ui/ClipboardPort.h"

#include "base/Errors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Assumes a QGuiApplication exists; the tests share one system clipboard.
QClipboard& Board()
{
    return *QGuiApplication::clipboard();
}

TEST(ClipboardPort, FormatsAreAskedOncePerChangeAndNeverAtIdle)
{
    int asked = 0;
    QStringList offered;
    // The callback counts each time the port reads the system's formats and returns whatever
    // `offered` holds at that moment.
    TQtClipboardPort port(nullptr, [&] {
        ++asked;
        return offered;
    });
    int changes = 0;
    QObject::connect(&port, &TQtClipboardPort::FormatsChanged, [&] { ++changes; });
    // Once events have run, the port has read the formats a single time.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1) << "learnt once at the start";

    offered = {QStringLiteral("text/plain"), kFormatData};
    auto* mime = new QMimeData;
    mime->setData(kFormatData, "x");
    // QClipboard takes ownership of the mime data, hence the bare new.
    Board().setMimeData(mime);
    // The read is deferred to the event loop, so the change itself triggers no read yet.
    EXPECT_EQ(asked, 1) << "not while the clipboard is being changed";
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    // Of text/plain and kFormatData only kFormatData is kept.
    EXPECT_EQ(port.Formats(), QStringList {kFormatData}) << "only our formats are kept";
    EXPECT_EQ(changes, 1);

    // Enabled states and idle read what is kept.
    for (int i = 0; i < 100; ++i)
        (void)port.Formats();
    // A hundred Formats() calls and an idle pass read nothing new: the count stays at 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);

    // After our own Put the formats are known.
    port.Put(kFormatPic, "abc");
    // Put updates the kept formats itself, so the change it causes needs no new read.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(port.Formats(), QStringList {kFormatPic});
    EXPECT_EQ(port.Get(kFormatPic), QByteArray("abc"));
}

TEST(ClipboardPort, PutReplacesEverythingAndAGoneFormatRaises)
{
    TQtClipboardPort port;
    Board().setText(QStringLiteral("from elsewhere"));
    QCoreApplication::processEvents();
    // Put clears what was there: the earlier text is gone and kFormatData is the only format.
    port.Put(kFormatData, "payload");
    const QMimeData* mime = Board().mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->formats(), QStringList {kFormatData});

    // Another writer replaces the contents, so kFormatData is no longer on the board.
    Board().setText(QStringLiteral("taken over"));
    try {
        // Get must throw; ADD_FAILURE only runs if it returns normally.
        port.Get(kFormatData);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), ClipboardGoneMessage());
    }
    QCoreApplication::processEvents();
    // Once the change is processed none of the port's formats remain.
    EXPECT_TRUE(port.Formats().isEmpty());
}

TEST(ClipboardPort, AFocusedLineEditTakesTheEditMenusCopy)
{
    QMainWindow window;
    auto* edit = new QLineEdit(QStringLiteral("Hallo"));
    window.setCentralWidget(edit);
    int viewCopies = 0;
    auto* copy = new QAction(&window);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    window.addAction(copy);
    // A view copy is counted only when RunInTextEditor declines the command.
    QObject::connect(copy, &QAction::triggered, [&] {
        if (!RunInTextEditor(TClipboardCommand::Copy))
            ++viewCopies;
    });
    // Showing and activating the window, with events processed, comes before setFocus so the focus
    // sticks.
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    edit->setFocus();
    QCoreApplication::processEvents();
    edit->selectAll();
    // Clearing the board makes sure the text checked below comes from the edit's own copy.
    Board().clear();
    ASSERT_EQ(FocusedTextEditor(), edit);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // The key goes straight to the edit, which copies its selection.
    QApplication::sendEvent(edit, &key);
    EXPECT_EQ(Board().text(), QStringLiteral("Hallo"));
    // With the edit focused the action's Copy goes to the editor and the view copy count stays 0.
    copy->trigger();
    EXPECT_EQ(viewCopies, 0);

    edit->clearFocus();
    QCoreApplication::processEvents();
    // Without focus RunInTextEditor returns false and the handler counts a view copy.
    copy->trigger();
    EXPECT_EQ(viewCopies, 1);
}

} // namespace
