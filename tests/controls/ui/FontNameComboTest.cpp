// The font-name box: offers the installed families, keeps showing a stored
// name that is not installed, and reports only what the user chooses.

#include "controls/ui/FontNameCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The lambda captures the list by reference, so it must outlive the combo's signals.
void Record(TFontNameCombo& combo, QStringList& into)
{
    QObject::connect(&combo, &TFontNameCombo::fontNameChosen, [&into](const QString& n) { into << n; });
}

TEST(FontNameComboTest, OffersInstalledFamiliesFromOneSharedList)
{
    const QStringList& families = TFontNameCombo::InstalledFamilies();
    ASSERT_FALSE(families.isEmpty());
    // The same address on both calls shows one shared list.
    EXPECT_EQ(&families, &TFontNameCombo::InstalledFamilies());
    TFontNameCombo combo;
    ASSERT_EQ(combo.count(), families.size());
    EXPECT_EQ(combo.itemText(0), families.front());
}

TEST(FontNameComboTest, ShowsNamesWithoutReportingThem)
{
    TFontNameCombo combo;
    QStringList chosen;
    Record(combo, chosen);
    const QString installed = TFontNameCombo::InstalledFamilies().back();
    // Entry count with no extra name shown.
    const int installedCount = combo.count();

    combo.SetFontName(installed);
    EXPECT_EQ(combo.FontName(), installed);
    EXPECT_EQ(combo.count(), installedCount);

    // A font of another computer is shown as stored, as one extra entry that
    // goes away when the next name is shown.
    combo.SetFontName(QStringLiteral("Nirgendwo Grotesk"));
    EXPECT_EQ(combo.FontName(), QStringLiteral("Nirgendwo Grotesk"));
    EXPECT_EQ(combo.count(), installedCount + 1);
    combo.SetFontName(QStringLiteral("Noch eine Schrift"));
    // The second unknown name replaces the first extra entry instead of adding one.
    EXPECT_EQ(combo.count(), installedCount + 1);
    combo.SetFontName(installed);
    // Showing an installed name removes the extra entry.
    EXPECT_EQ(combo.count(), installedCount);
    EXPECT_EQ(combo.FontName(), installed);

    combo.SetFontName(QString());
    EXPECT_EQ(combo.FontName(), QString());
    // Nothing SetFontName did was reported as a choice.
    EXPECT_EQ(chosen.count(), 0);
}

TEST(FontNameComboTest, ReportsTheUsersChoice)
{
    TFontNameCombo combo;
    QStringList chosen;
    Record(combo, chosen);
    combo.SetFontName(QStringLiteral("Nirgendwo Grotesk"));
    const QString installed = TFontNameCombo::InstalledFamilies().front();

    // MatchFixedString matches case-insensitively; emitting activated acts like the user picking
    // that entry.
    emit combo.activated(combo.findText(installed, Qt::MatchFixedString));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0), installed);
    EXPECT_EQ(combo.FontName(), installed);
    // The extra entry of the uninstalled name is dropped once the user has chosen.
    EXPECT_EQ(combo.findText(QStringLiteral("Nirgendwo Grotesk")), -1);

    combo.lineEdit()->setText(QStringLiteral("  Getippte Schrift "));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return commits the typed text; the report is trimmed of the surrounding spaces.
    QApplication::sendEvent(&combo, &press);
    ASSERT_EQ(chosen.count(), 2) << chosen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(chosen.at(1), QStringLiteral("Getippte Schrift"));
    EXPECT_EQ(combo.FontName().trimmed(), QStringLiteral("Getippte Schrift"));
    // The typed name adds at most one entry.
    EXPECT_LE(combo.count(), TFontNameCombo::InstalledFamilies().size() + 1);
}

} // namespace
