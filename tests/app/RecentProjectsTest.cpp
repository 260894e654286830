#include "app/RecentProjects.h"
#include "base/VQRegistry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(RecentProjects, LatestFirstOnceEachAtMostEight)
{
    TTestServices env;
    TRecentProjects recent(env.Services().Registry());
    EXPECT_TRUE(recent.Files().isEmpty());
    auto name = [&](int i) { return env.TempPath(QStringLiteral("p%1.tpb").arg(i)); };

    for (int i = 0; i < 10; ++i)
        recent.Add(name(i));
    QStringList expected;
    for (int i = 9; i >= 2; --i)
        expected << name(i);
    EXPECT_EQ(recent.Files(), expected);

    // Again: to the front, not twice; a relative name counts as the same file.
    recent.Add(name(5));
    recent.Add(QDir::current().relativeFilePath(name(7)));
    expected.removeAll(name(5));
    expected.removeAll(name(7));
    expected.prepend(name(5));
    expected.prepend(name(7));
    EXPECT_EQ(recent.Files(), expected);

    recent.Remove(name(9));
    expected.removeAll(name(9));
    EXPECT_EQ(recent.Files(), expected);
    // Kept in the settings store, not in the object.
    EXPECT_EQ(TRecentProjects(env.Services().Registry()).Files(), expected);
    EXPECT_EQ(env.Services().Registry().ReadString(QStringLiteral("Projekte"), QStringLiteral("Datei1"), QString()),
              name(7));
}
