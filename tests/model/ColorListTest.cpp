// The store of the user's own colours and the file it keeps them in.

#include "model/ColorList.h"
#include "model/ZadoveroColor.h"

#include "base/VQRegistry.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The 40 generated lines are "$00000001" up to "$00000028", with the unparseable "blau" inserted
// at index 3. Only 32 slots exist, so loading stops once slot 31 holds 32. "blau" takes no slot,
// which moves the value 4 into slot 3.
TEST(ColorList, LinesFillTheSlotsInOrder)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("$%1").arg(i + 1, 8, 16, QLatin1Char('0'));
    lines.insert(3, QStringLiteral("blau"));
    TColorList list;
    list.LoadFromLines(lines);
    EXPECT_EQ(list.Count(), 32);
    EXPECT_EQ(list.Value(3), 4) << "\"blau\" is skipped, not an empty slot";
    EXPECT_EQ(list.Value(31), 32);

    // Each case pairs a raw line with what ParseColorLine returns, where -1 means rejected.
    struct Case {
        const char* Line;
        int Value;
    };
    // Accepted forms are "$" hex, decimal, "0x" hex, the name clRed, and hex surrounded by spaces.
    // Anything above 0xFFFFFF, negatives, unknown names such as clBtnFace, the empty line and a
    // bare "$" all give -1.
    const Case cases[] = {
        {"$00FF8000", 0xFF8000}, {"255", 255},       {"clRed", 0x0000FF}, {"  $0a  ", 10},
        {"$01000000", -1},       {"-1", -1},         {"$FF000000", -1},   {"clBtnFace", -1},
        {"", -1},                {"16777216", -1},   {"0x10", 16},        {"$", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorLine(QString::fromLatin1(c.Line)), c.Value) << c.Line;
}

// Add first looks for the colour, then for an empty slot, and only then overwrites the fallback
// slot named by its second argument. A fallback of 32 or -1 lies outside the slots, so nothing is
// stored and -1 comes back.
TEST(ColorList, AddReusesFillsThenFallsBack)
{
    TColorList list;
    EXPECT_EQ(list.Add(0x123456, 5), 0);
    EXPECT_EQ(list.Add(0x654321, 5), 1);
    EXPECT_EQ(list.Add(0x123456, 5), 0) << "already there";
    // Slots 2 to SlotCount - 1 get nonzero values, so no empty slot remains and the next Add has
    // to use the fallback.
    for (int i = 2; i < TColorList::SlotCount; ++i)
        list.SetValue(i, i);
    EXPECT_EQ(list.Add(0xABCDEF, 5), 5);
    EXPECT_EQ(list.Value(5), 0xABCDEF);
    EXPECT_EQ(list.Add(0xFEDCBA, 32), -1) << "no slot: nothing stored";
    EXPECT_EQ(list.Add(0xFEDCBA, -1), -1);
    EXPECT_EQ(list.Add(-5, 0), -1);
    // A colour above 0xFFFFFF is refused by SetValue, so slot 7 keeps the 7 it already held.
    list.SetValue(7, 0x1000000);
    EXPECT_EQ(list.Value(7), 7);
    EXPECT_EQ(list.Value(32), -1);
}

// Only slots 0 and 4 are filled. The file holds just those two, as lowercase eight-digit "$" hex
// lines ending in CRLF.
TEST(ColorList, SavedAsDollarHexOfTheFilledSlots)
{
    TTestServices services;
    TColorList list;
    list.SetValue(0, 0xFF);
    list.SetValue(4, 0x10203);
    const QString file = services.TempPath(QStringLiteral("custcolo.dat"));
    ASSERT_TRUE(list.SaveToFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("$000000ff\r\n$00010203\r\n"));
    // Slot 9 is set beforehand to show that LoadFromFile replaces the list rather than merging
    // into it. Loading packs the lines, so the colour from slot 4 comes back in slot 1.
    TColorList back;
    back.SetValue(9, 9);
    back.LoadFromFile(file);
    EXPECT_EQ(back.SaveToLines(), list.SaveToLines());
    EXPECT_EQ(back.Value(1), 0x10203) << "the file packs the colours";
    // A file that does not exist leaves the list empty.
    back.LoadFromFile(services.TempPath(QStringLiteral("fehlt.dat")));
    EXPECT_EQ(back.Count(), 0);
}

TEST(CustomColors, TheColourFileIsReadOnlyWithoutDialogLines)
{
    TTestServices services;
    TColorList file;
    file.SetValue(0, 0x11);
    file.SetValue(1, 0x22);
    ASSERT_TRUE(file.SaveToFile(CustomColorFile()));
    // With no "Colors" value under the key yet, the custom colours come from the colour file.
    LoadCustomColors(QStringLiteral("CustomColors"));
    EXPECT_EQ(CustomColors(), (std::vector<TColor> {0x11, 0x22}));

    // The dialog's lines keep their cells, empty ones included.
    VQRegistry().WriteString(QStringLiteral("CustomColors"), QStringLiteral("Colors"),
                             QStringLiteral("ColorA=zz\r\nColorB=0000FF\r\n"));
    // Once the dialog lines exist they take precedence over the file. The unparseable "zz" still
    // holds its cell as clNoColor, and the list mirrors the cells, so 0x0000FF sits in slot 1.
    LoadCustomColors(QStringLiteral("CustomColors"));
    EXPECT_EQ(CustomColors(), (std::vector<TColor> {clNoColor, 0x0000FF}));
    EXPECT_EQ(CustomColorList().Value(1), 0x0000FF);
    // The colour file is shared, so it is removed to keep later tests from reading it.
    QFile::remove(CustomColorFile());
}

} // namespace
