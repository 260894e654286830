/*
 * Checks that a stored window rectangle is fitted onto a 1280 by 1024 screen, and that registering
 * the file association writes the desktop entry, MIME type and icon under a temporary directory,
 * reporting a change only when something differs.
 */
#include "app/FileAssociation.h"
#include "app/WindowPlacement.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WindowPlacement, FitsTheStoredRectangleOntoTheScreen)
{
    struct Case {
        QRect Stored;
        QRect Out;
    };
    const QSize screen(1280, 1024);
    // Oversized shrinks to the screen, and an overflowing window moves back inside: 700 + 800
    // exceeds 1280, so x becomes 480; 500 + 600 exceeds 1024, so y becomes 424. A negative origin
    // becomes 0.
    const Case cases[] = {
        {QRect(0, 0, 3000, 2000), QRect(0, 0, 1280, 1024)},
        {QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},
        {QRect(700, 500, 800, 600), QRect(480, 424, 800, 600)},
        {QRect(481, 0, 800, 600), QRect(480, 0, 800, 600)},
        {QRect(-50, -20, 800, 600), QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampWindowRect(c.Stored, screen), c.Out);
}

TEST(FileAssociation, WritesTheTypeOnceAndQuotesTheProgram)
{
    QTemporaryDir dir;
    // The space and quotes in the path exercise the quoting of the Exec line.
    const QString program = QStringLiteral("/opt/my \"apps\"/lumarbo");
    EXPECT_TRUE(RegisterFileAssociation(program, dir.path()));
    // The same program again changes nothing, so false is expected.
    EXPECT_FALSE(RegisterFileAssociation(program, dir.path()));
    QFile entry(dir.filePath(QStringLiteral("applications/lumarbo.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The path is wrapped in quotes with its inner quotes backslash-escaped, followed by %f for
    // the opened file.
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/my \\\"apps\\\"/lumarbo\" %f\n"));
    QFile mime(dir.filePath(QStringLiteral("mime/packages/lumarbo.xml")));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray type = mime.readAll();
    EXPECT_TRUE(type.contains("<glob pattern=\"*.tpb\"/>"));
    EXPECT_TRUE(type.contains("value=\"VQ DataFile\""));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("icons/hicolor/scalable/apps/lumarbo.svg"))));
    // A moved program is a change.
    EXPECT_TRUE(RegisterFileAssociation(QStringLiteral("/usr/bin/lumarbo"), dir.path()));
}
