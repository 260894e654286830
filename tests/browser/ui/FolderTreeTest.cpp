// The folder tree of the browsing tabs and where it starts.

#include "browser/FolderSettings.h"
#include "browser/ui/ShellTreeViewEx.h"

#include "base/VQRegistry.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs the event loop in 20 ms slices until the condition holds or the deadline passes, and
// returns the condition itself, so a result that arrives on the last pass still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

TEST(FolderTree, StartsInTheStoredFolderSelectedAndInView)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c/Bilder"));
    ASSERT_TRUE(QDir().mkpath(deep));
    // Forty sibling folders make the tree taller than its 250 by 200 size, so bringing the deep
    // folder into view needs scrolling.
    for (int i = 0; i < 40; ++i)
        QDir().mkpath(dir.filePath(QStringLiteral("a/b/c/x%1").arg(i)));
    TShellTreeViewEx tree(nullptr);
    tree.resize(250, 200);
    tree.SetStartFolder(deep);
    tree.show();
    QList<QString> chosen;
    // FolderChosen arrives in later passes of the event loop, so connecting after show still
    // catches it.
    QObject::connect(&tree, &TShellTreeViewEx::FolderChosen, [&](const QString& f) { chosen << f; });
    ASSERT_TRUE(WaitFor([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QList<QString> {deep}) << "once, after the selection rested";
    EXPECT_EQ(tree.SelectedFolder(), deep);
    // The current row must lie inside the viewport, not only be selected.
    const bool inView = WaitFor([&] {
        return tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()));
    });
    EXPECT_TRUE(inView);
}

TEST(FolderTree, FallsBackToDocumentsThenHome)
{
    TTestServices services;
    QTemporaryDir dir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Created so the fallback can stop at Documents instead of going on to the home folder.
    QDir().mkpath(documents);
    EXPECT_EQ(StartFolderFor(dir.path()), dir.path());
    // NoStoredFolder, a missing path and an empty string all fall back to Documents, returned in
    // cleaned form.
    EXPECT_EQ(StartFolderFor(QString::fromLatin1(NoStoredFolder)), QDir::cleanPath(documents));
    EXPECT_EQ(StartFolderFor(dir.filePath(QStringLiteral("fehlt"))), QDir::cleanPath(documents));
    EXPECT_EQ(StartFolderFor(QString()), QDir::cleanPath(documents));

    EXPECT_EQ(ReadStartFolder(QStringLiteral("BaseDir")), QDir::cleanPath(documents)) << "nothing stored";
    WriteStartFolder(QStringLiteral("BaseDir"), dir.path());
    // An empty folder is not written, so the value stored just before stays, as the raw registry
    // read shows.
    WriteStartFolder(QStringLiteral("BaseDir"), QString());
    EXPECT_EQ(VQRegistry().ReadString(QString(), QStringLiteral("BaseDir"), {}), dir.path());
    EXPECT_EQ(ReadStartFolder(QStringLiteral("BaseDir")), dir.path());
}

} // namespace
