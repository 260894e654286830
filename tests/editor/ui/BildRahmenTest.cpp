// The frames dialog: its nine widths in the user's number format, the
// lookup of a frame's width, and what OK gives back.

#include "editor/ui/BildRahmen.h"

#include "controls/ui/ColorButton.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Sets the default QLocale for the scope's lifetime and restores the earlier one when destroyed.
class TLocaleScope {
public:
    explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(Previous); }

private:
    // Member initialisers run before the constructor body, so this holds the default from before
    // setDefault is called.
    QLocale Previous = QLocale();
};

TEST(BildRahmen, WidthsAreListedInTheUsersNumberFormat)
{
    TTestServices env;
    // Locals are destroyed in reverse order, so the English scope below is undone first and this
    // one last, ending on the original default.
    const TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    TBildRahmen dlg;
    EXPECT_EQ(dlg.size(), QSize(264, 157));
    QStringList items;
    for (int i = 0; i < dlg.cbDicke->count(); ++i)
        items << dlg.cbDicke->itemText(i);
    // Index 0 is the "none" entry; widths use two decimals and the German decimal comma.
    EXPECT_EQ(items, QStringList({"-ohne-", "0,18 mm", "0,25 mm", "0,35 mm", "0,50 mm", "0,70 mm",
                                  "1,00 mm", "2,00 mm", "5,00 mm"}));
    EXPECT_FALSE(dlg.cbDicke->isEditable());

    // The list was filled under German, yet WidthText gives a point here, so it reads the default
    // locale at call time.
    const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(dlg.WidthText(0.18f), QStringLiteral("0.18 mm"));
}

TEST(BildRahmen, AWidthTheListLacksSelectsNothingAndOkKeepsIt)
{
    TTestServices env;
    TBildRahmen dlg;
    struct Case {
        float Width;
        int Index;
    };
    // Listed widths select their index, with 0 selecting the "none" entry; 0.3 and 7 are not
    // listed and select nothing (-1).
    for (const Case c : {Case {0, 0}, Case {0.35f, 3}, Case {1, 6}, Case {5, 8}, Case {0.3f, -1}, Case {7, -1}}) {
        dlg.SetWidth(c.Width);
        EXPECT_EQ(dlg.cbDicke->currentIndex(), c.Index) << c.Width;
    }

    dlg.SetColor(clRed);
    dlg.SetWidth(0.3f);
    // With no item selected GetWidth reports 0.
    EXPECT_EQ(dlg.GetWidth(), 0.0f);
    TColor color = clBlack;
    float width = 0.3f;
    // Result leaves the caller's width alone when nothing is chosen, so 0.3 survives; picking
    // index 0 explicitly sets it to 0.
    dlg.Result(color, width);
    EXPECT_EQ(color, clRed);
    EXPECT_EQ(width, 0.3f) << "OK without a chosen width must not remove the border";
    dlg.cbDicke->setCurrentIndex(0);
    dlg.Result(color, width);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(dlg.ColorButton()->Color(), clRed);
}

} // namespace
