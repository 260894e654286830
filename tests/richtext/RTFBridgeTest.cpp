// The bridge between element RTF and the editor's document: what is read
// draws the same after writing, the writer's output is plain ASCII that
// parses, and edits survive a round trip with their formats.

#include "richtext/RTFBridge.h"

#include "BridgeInvariant.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Reads the RTF into a fresh document and writes it straight back, so the result is the bridge's
// written form. ReadRTF's return value is ignored here, so a text that fails to parse still yields
// whatever was read up to the error.
QByteArray RoundTrip(const QByteArray& rtf)
{
    QTextDocument document;
    RTFBridge::ReadRTF(rtf, document);
    return RTFBridge::WriteRTF(document);
}

// Only bytes from 0x20 to 0x7E pass, so a newline, a tab or any byte at or above 0x7F fails. An
// empty array passes because all_of over nothing is true.
bool IsPlainAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The header leaves the outer rtf1 group open, and each case body closes it with its final brace
// through literal concatenation. Cases that need their own font table, or none at all, leave HEAD
// out.
#define HEAD R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}})"

// Name becomes the test's parameter suffix, so gtest requires it to be unique and made only of
// letters, digits and underscores.
struct TRoundTripCase {
    const char* Name;
    const char* Rtf;
};

const TRoundTripCase kRoundTrips[] = {
    {"TwoFonts", HEAD R"(\f0\fs24 Hallo \f1\b Welt\b0  und\par})"},
    {"OddHalfPoints", HEAD R"(\fs21 klein\fs25 er})"},
    {"ColourBeyondTable", HEAD R"({\colortbl ;\red255\green0\blue0;}\cf1 rot \cf7 schwarz})"},
    {"ColourTableWithoutLeadingEntry", HEAD R"({\colortbl\red0\green128\blue0;\red1\green2\blue3;}\plain a\cf1 b})"},
    {"EasternEurope", R"({\rtf1{\fonttbl{\f0\fcharset238 Arial;}}\f0 \'a3\'f3d\'9f})"},
    {"Cyrillic", R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2})"},
    {"EmojiNeedsUnicode", HEAD R"(\f0 Hallo \u-10179?\u-8704? du \u8364?})"},
    {"EscapedSymbols", HEAD R"(\f0 \{a\} \\ b\lquote c\rquote})"},
    {"SpaceAndDigitAfterControlWord", HEAD R"(\f0\fs24  x\fs20 5\b 1})"},
    {"Tab", HEAD R"(\f0 a\tab b})"},
    {"EmptyParagraphsWithOwnSize", HEAD R"(\f0\fs20 a\par\fs72\par\fs8\par b})"},
    {"AlignmentInsideAWord", HEAD R"(\pard\qc ab\qr cd\par})"},
    {"CentredThenPard", HEAD R"(\pard\qc Mitte\par Auch\par\pard links\par\qr\qj block})"},
    {"Field", HEAD R"(Seite {\field{\*\fldinst PAGE}{\fldrslt 3}} von {\b{\field{\*\fldinst NUMPAGES}}}})"},
    {"PictureAndIgnorable", HEAD R"({\*\generator x}{\pict\pngblip 0011}a{\*\shppict b}c})"},
    {"MissingFont", R"({\rtf1{\fonttbl{\f3\fcharset0 Nirgendwo Grotesk;}}\f9 weg \f3 da})"},
    {"TrailingParagraphEnds", HEAD R"(Ende\par\par\par})"},
    {"TrailingParagraphEndsThenPard", HEAD R"(\pard\qc Ende\par\fs60\par\pard{\xe weg}\pard})"},
    {"AlignmentAfterTheLastText", HEAD R"(\pard Ende\qc})"},
    {"PardBetweenTrailingParagraphEnds", HEAD R"(Ende\fs40\par\pard\par\par})"},
    {"ControlCharactersAndSeparators", HEAD R"(a\'0ab\'01 c\u8232?d\u8233?e\u-1072?f})"},
    {"LoneSurrogates", HEAD R"(a\u-10179?b \u-8704?})"},
    {"UnassignedByte", R"({\rtf1{\fonttbl{\f0\fcharset204 X;}}\f0 \'98\'a0})"},
    {"NoFontTable", R"({\rtf1 nur Text})"},
    {"SizesOutOfRange", HEAD R"(\fs0 null\fs99999 riesig\fs-6 neg})"},
    {"FontNameNeedsEscapes", R"({\rtf1{\fonttbl{\f0\fcharset238 \'a3\{x\}\\;;}}\f0 y})"},
    {"FieldWithEscapes", HEAD R"({\field{\*\fldinst \{\'e4\\\}}} x})"},
    {"Empty", ""},
};

class RTFBridgeRoundTrip : public testing::TestWithParam<TRoundTripCase> {};

// Three rules hold for every case: the output is printable ASCII, it draws like the input, and
// writing it again changes nothing.
TEST_P(RTFBridgeRoundTrip, WrittenTextDrawsLikeTheOriginal)
{
    const QByteArray rtf = GetParam().Rtf;
    const QByteArray written = RoundTrip(rtf);
    EXPECT_TRUE(IsPlainAscii(written)) << written.constData();
    // DrawnContent throws RTFParseException on text that does not parse, so an unparsable input or
    // output fails here rather than comparing as equal.
    EXPECT_EQ(DrawnContent(written), DrawnContent(rtf)) << written.constData();
    // The canonical form is a fixed point.
    EXPECT_EQ(RoundTrip(written), written);
}

INSTANTIATE_TEST_SUITE_P(RTFBridge, RTFBridgeRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RTFBridge, WritesTheCanonicalForm)
{
    const QByteArray written =
        RoundTrip(R"({\rtf1{\fonttbl{\f0\fcharset238 Arial;}{\f1\fcharset0 Arial;}}{\colortbl;\red255\green0\blue0;})"
                  R"(\pard\qc\f0\fs24\cf1\b\'a3\par\pard\f1\fs24 e\u-10179?\u-8704?{\field{\*\fldinst PAGE}}\par\par})");
    // In the canonical form, every run opens with \plain and restates its font, size and colour,
    // using \cf0 when there is none, followed by one space. The colour table gains its empty
    // leading entry, and a byte escape stays a byte escape.
    EXPECT_EQ(written, QByteArray(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset238 Arial;}{\f1\fcharset0 Arial;}})"
                                  R"({\colortbl ;\red255\green0\blue0;})"
                                  R"(\pard\qc\plain\f0\fs24\cf1\b \'a3\plain\f0\fs24\cf1\b \par)"
                                  R"(\pard\plain\f1\fs24\cf0 e\u-10179?\u-8704?)"
                                  R"(\plain\f1\fs24\cf0 {\field{\*\fldinst PAGE}}\plain\f1\fs24\cf0 \par)"
                                  R"(\plain\f1\fs24\cf0 \par})"));
    EXPECT_FALSE(written.contains("\\bin"));
    EXPECT_FALSE(written.contains("\\line"));
}

TEST(RTFBridge, ReadingKeepsStoredValuesAndShowsClampedOnes)
{
    QTextDocument document;
    // Every stored colour is shown as the same grey, so the shown colour can be told apart from
    // the stored white.
    const RTFBridge::TDisplayColor grey = [](TColor) { return RGBColor(200, 200, 200); };
    ASSERT_TRUE(RTFBridge::ReadRTF(
        R"({\rtf1{\fonttbl{\f0\fcharset0 Nirgendwo Grotesk;}}{\colortbl;\red255\green255\blue255;}\f0\cf1\fs0 a\fs9999 b})",
        document, grey));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat a = cursor.charFormat();
    EXPECT_EQ(a.fontFamilies().toStringList(), QStringList{QStringLiteral("Nirgendwo Grotesk")});
    // \fs0 means zero half-points, and it is shown as 1 pt.
    EXPECT_EQ(a.fontPointSize(), 1);
    EXPECT_EQ(a.foreground().color(), QColor(200, 200, 200));
    cursor.movePosition(QTextCursor::NextCharacter);
    // 9999 half-points is about 5000 pt, and it is shown clamped to kMaxDrawingFontSize.
    EXPECT_EQ(cursor.charFormat().fontPointSize(), kMaxDrawingFontSize);

    // Writing uses the stored values rather than the shown ones: white, \fs0 and the font name
    // come back. The odd count 9999 is written as 9998, as in the OddHalfPoints case.
    const QByteArray written = RTFBridge::WriteRTF(document);
    EXPECT_TRUE(written.contains(R"(\red255\green255\blue255;)")) << written.constData();
    EXPECT_TRUE(written.contains(R"(\fs0\cf1 a)")) << written.constData();
    EXPECT_TRUE(written.contains(R"(\fs9998\cf1 b)")) << written.constData();
    EXPECT_TRUE(written.contains("Nirgendwo Grotesk;")) << written.constData();
}

TEST(RTFBridge, BrokenTextShowsWhatWasRead)
{
    QTextDocument document;
    // The group holding "und" is never closed, so ReadRTF fails, yet the document keeps the text
    // read before the error, which does not include "und".
    EXPECT_FALSE(RTFBridge::ReadRTF(R"({\rtf1 Hallo {\b Welt} {\i und)", document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Hallo Welt "));
    // A brace after the outer group closes also fails. The same document is reused, and its
    // earlier content is replaced by just "a".
    EXPECT_FALSE(RTFBridge::ReadRTF(R"({\rtf1 a}})", document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("a"));
}

TEST(RTFBridge, LoadingCannotBeUndone)
{
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("vorher"));
    // The text inserted before loading must not be reachable by undo, yet undo must stay switched
    // on for later edits.
    RTFBridge::ReadRTF(R"({\rtf1 neu})", document);
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_TRUE(document.isUndoRedoEnabled());
}

// An edited document keeps its text, paragraphs and formats through writing
// and reading back.
TEST(RTFBridge, EditedDocumentSurvivesRoundTrip)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    RTFBridge::ApplyFont(plain, TRTFFont{QStringLiteral("Arial"), 12, {}, clBlack, 0});
    cursor.insertText(QStringLiteral("Łódź "), plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0, 0, 255));
    // The shown foreground and the kColor property are set together, so the colour that is stored
    // matches the colour that is shown.
    bold.setProperty(RTFBridge::kColor, qulonglong(RGBColor(0, 0, 255)));
    // The string holds letters beyond ASCII, an emoji outside the basic plane, and the characters
    // {, } and \, all of which the writer has to escape.
    cursor.insertText(QStringLiteral("fett 😀 {x}\\"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    QTextCharFormat big = plain;
    big.setFontPointSize(30);
    big.setProperty(RTFBridge::kSize, 30);
    big.setFontFamilies(QStringList{QStringLiteral("Times New Roman")});
    // The block's own char format, which governs its paragraph end, is Times 30 pt, while its text
    // "Mitte" stays plain. The two are compared separately below.
    cursor.setBlockCharFormat(big);
    cursor.insertText(QStringLiteral("Mitte"), plain);
    // An empty paragraph keeps its own line height.
    cursor.insertBlock(QTextBlockFormat(), big);
    cursor.insertBlock(QTextBlockFormat(), big);
    cursor.insertText(QStringLiteral("groß"), big);

    QTextDocument back;
    ASSERT_TRUE(RTFBridge::ReadRTF(RTFBridge::WriteRTF(document), back));
    EXPECT_EQ(back.toPlainText(), document.toPlainText());
    // The four blocks are the first line, "Mitte", the empty paragraph and "groß".
    ASSERT_EQ(back.blockCount(), 4);
    // The same fallback goes to StoredFont on both sides, so only the formats themselves can make
    // a difference.
    const QFont fallback = document.defaultFont();
    for (QTextBlock a = document.begin(), b = back.begin(); a.isValid(); a = a.next(), b = b.next()) {
        SCOPED_TRACE(a.text().toStdString());
        EXPECT_EQ(a.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        // The block char format is compared only for blocks that are followed by another one.
        if (a.next().isValid()) {
            EXPECT_EQ(RTFBridge::StoredFont(a.charFormat(), fallback), RTFBridge::StoredFont(b.charFormat(), fallback));
        }
        // length() counts the block separator, hence the minus one. The cursor sits after
        // character i because charFormat reports the character before the cursor.
        for (int i = 0; i < a.length() - 1; ++i) {
            QTextCursor ca(a), cb(b);
            ca.setPosition(a.position() + i + 1);
            cb.setPosition(b.position() + i + 1);
            EXPECT_EQ(RTFBridge::StoredFont(ca.charFormat(), fallback), RTFBridge::StoredFont(cb.charFormat(), fallback))
                << i;
        }
    }
}

} // namespace
