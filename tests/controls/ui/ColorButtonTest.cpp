// The colour pop-up button: shows its colour, offers the default, the
// standard and the custom colours, and asks for any other colour.

#include "controls/ui/ColorButton.h"

#include "base/VQRegistry.h"
#include "model/ZadoveroColor.h"
#include "support/TestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

class ColorButtonTest : public testing::Test {
protected:
    // Installs a global colour asker that records the colour it was started at; with no answer it
    // returns false (cancel), otherwise it sets the answer and returns true. The string list is
    // ignored.
    void Answer(std::optional<TColor> answer)
    {
        SetColorAsker([this, answer](TColor& color, QStringList&) {
            Asked.push_back(color);
            if (!answer)
                return false;
            color = *answer;
            return true;
        });
    }
    // Removes the asker again, since it captures this fixture.
    ~ColorButtonTest() override { SetColorAsker(nullptr); }

    TTestServices Env;
    std::vector<TColor> Asked;
};

TEST_F(ColorButtonTest, ShowsItsColourAndReportsChoices)
{
    TVQColorButton button;
    button.resize(36, 22);
    button.SetColor(RGBColor(10, 200, 30));
    // The icon's middle pixel must carry the button colour exactly.
    const QImage swatch = button.icon().pixmap(button.iconSize()).toImage();
    EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(10, 200, 30));

    std::vector<TColor> changed;
    QObject::connect(&button, &TVQColorButton::ColorChanged, [&](TColor c) { changed.push_back(c); });
    button.SetDefaultColor(clNoColor);
    // Choosing the default sets clNoColor and emits ColorChanged once.
    button.ChooseDefault();
    EXPECT_EQ(button.Color(), clNoColor);
    ASSERT_EQ(changed, std::vector<TColor>({clNoColor}));

    // "More" asks at the current colour (white for none); a cancel keeps
    // the colour.
    Answer(std::nullopt);
    // A cancel returns false, keeps the colour and emits nothing.
    EXPECT_FALSE(button.ChooseMore());
    EXPECT_EQ(button.Color(), clNoColor);
    Answer(clRed);
    button.SetColor(clBlue);
    EXPECT_TRUE(button.ChooseMore());
    EXPECT_EQ(button.Color(), clRed);
    EXPECT_EQ(Asked, std::vector<TColor>({clWhite, clBlue}));
    // Only the default choice and the accepted red were reported; SetColor(clBlue) did not emit.
    EXPECT_EQ(changed.size(), 2u);
}

TEST_F(ColorButtonTest, OffersTheCustomColoursThatAreSet)
{
    // Three custom-colour entries: one hex value, one empty and one FFFFFFFF.
    VQRegistry().WriteString(QStringLiteral("CustomColors"), QStringLiteral("Colors"),
                             QStringLiteral("ColorA=123456\nColorB=\nColorC=FFFFFFFF"));
    LoadCustomColors(QStringLiteral("CustomColors"));
    TVQColorButton button;
    const std::vector<TColor> offered = button.OfferedColors();
    EXPECT_EQ(offered.size(), 17u);
    // The custom colour 0x123456 is offered last, after the others.
    EXPECT_EQ(offered.back(), TColor(0x123456));

    // Opening builds the entries: default, the grid, "more".
    emit button.PopupMenu()->aboutToShow();
    QStringList texts;
    // Colour swatches and separators carry no text, so only the default and "more" entries remain.
    for (QAction* a : button.PopupMenu()->actions())
        if (!a->text().isEmpty())
            texts << a->text();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Standard"), QStringLiteral("Weitere Farben...")}));
}

} // namespace
