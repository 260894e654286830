#include "richtext/RTFBridge.h"

#include "base/Arith.h"
#include "richtext/CodePages.h"

#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace RTFBridge {

namespace {

// Every structural character is shown as this one; TDocumentSink::Text keeps the real code beside
// it.
constexpr char16_t kStandIn = 0xFFFD;

// Characters a QTextDocument reads as structure (paragraph and line
// separators, frame marks, objects) or draws oddly (controls, lone halves of
// a surrogate pair). They stay in the text as a stand-in that remembers them.
bool IsStructural(const QString& text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
        return true;
    // A high surrogate counts only when no low surrogate follows, and a low one only when no high
    // surrogate precedes, so a valid pair stays. A lone high surrogate at the end is replaced.
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

QString Shown(const QString& text)
{
    QString shown = text;
    // Replaces one character for one, so the length stays the same. The test reads the untouched
    // text, so replacing a high surrogate does not make its low partner look lone. No code is
    // kept, unlike in body text.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsStructural(text, i))
            shown[i] = QChar(kStandIn);
    return shown;
}

Qt::Alignment ToQt(TRTFAlignment alignment)
{
    switch (alignment) {
    case TRTFAlignment::Center:
        return Qt::AlignHCenter;
    case TRTFAlignment::Right:
        return Qt::AlignRight;
    case TRTFAlignment::Justify:
        return Qt::AlignJustify;
    case TRTFAlignment::Left:
        break;
    }
    // Left, and any value the switch does not list, ends here.
    return Qt::AlignLeft;
}

const char* AlignmentWord(Qt::Alignment alignment)
{
    switch (alignment & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        return "\\qc";
    case Qt::AlignRight:
        return "\\qr";
    case Qt::AlignJustify:
        return "\\qj";
    // Left gives no word, since \pard already resets the paragraph to left alignment.
    default:
        return "";
    }
}

class TDocumentSink : public IRTFSink {
public:
    TDocumentSink(QTextDocument& document, const TDisplayColor& display)
        : Cursor(&document), Display(display)
    {
    }

    void Text(const QString& text, const TRTFFont& font) override
    {
        LastFont = font;
        QTextCharFormat format = Format(font);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!IsStructural(text, i))
                continue;
            if (i > start)
                Cursor.insertText(text.mid(start, i - start), format);
            QTextCharFormat raw = format;
            raw.setProperty(kRawChar, int(text[i].unicode()));
            Cursor.insertText(QString(QChar(kStandIn)), raw);
            start = i + 1;
        }
        if (start < text.size())
            Cursor.insertText(start == 0 ? text : text.mid(start), format);
    }

    void ParagraphEnd(const TRTFFont& font) override
    {
        LastFont = font;
        EndBlock(font);
        // EndBlock settles the finished paragraph. The new block copies its format but not the
        // trailing-alignment mark, which belongs only to the block that received it.
        QTextBlockFormat next = Cursor.blockFormat();
        next.clearProperty(kTrailingAlignment);
        Cursor.insertBlock(next);
    }

    void Alignment(TRTFAlignment alignment) override
    {
        // Kept until the paragraph ends, where EndBlock applies it, so an alignment read
        // mid-paragraph covers the whole paragraph.
        Current = alignment;
        // A block holding only its end character is empty. Marking it lets the writer emit \pard
        // and the alignment even for an empty paragraph after the last text.
        if (Cursor.block().length() <= 1 && !Cursor.blockFormat().hasProperty(kTrailingAlignment)) {
            QTextBlockFormat block = Cursor.blockFormat();
            block.setProperty(kTrailingAlignment, true);
            Cursor.setBlockFormat(block);
        }
    }

    void Field(const QString& instruction, const TRTFFont& font) override
    {
        LastFont = font;
        QTextCharFormat format = Format(font);
        format.setProperty(kFieldInstruction, instruction);
        // A new serial per field stops two adjacent fields with the same instruction and font from
        // sharing one format. A shared format would merge them into one fragment, and one field
        // would be lost when writing.
        format.setProperty(kFieldSerial, ++FieldSerial);
        Cursor.insertText(QLatin1Char('<') + Shown(instruction) + QLatin1Char('>'), format);
    }

    // The last paragraph has no end of its own; it takes the format of the
    // text before it for its empty-line height.
    // Nothing read leaves the editor's own default for typing.
    void Finish() { EndBlock(LastFont); }

private:
    QTextCharFormat Format(const TRTFFont& font) const
    {
        QTextCharFormat format;
        ApplyFont(format, font, Display);
        return format;
    }

    void EndBlock(const std::optional<TRTFFont>& font)
    {
        QTextBlockFormat block = Cursor.blockFormat();
        // Alignment comes from the last one reported. The block char format set here is what the
        // writer reads for the font before \par.
        block.setAlignment(ToQt(Current));
        Cursor.setBlockFormat(block);
        if (font)
            Cursor.setBlockCharFormat(Format(*font));
    }

    QTextCursor Cursor;
    const TDisplayColor& Display;
    TRTFAlignment Current = TRTFAlignment::Left;
    int FieldSerial = 0;
    std::optional<TRTFFont> LastFont;
};

// The inverse of a code page's upper half. A character that several bytes
// decode to (the replacement character for unassigned bytes) takes the
// first of them, which decodes to it again.
class TEncoder {
public:
    explicit TEncoder(int codePage)
    {
        // Counts down so that lower bytes are inserted last and win: if 0x81 and 0x83 both decode
        // to the same character, 0x81 stays.
        for (int b = 0xFF; b >= 0x80; --b)
            Table.insert(CodePageToUnicode(codePage, static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
    }
    int Byte(char16_t c) const
    {
        // ASCII passes through as its own byte; -1 marks a character the page cannot encode.
        if (c < 0x80)
            return c;
        const auto it = Table.constFind(c);
        return it == Table.constEnd() ? -1 : it.value();
    }

private:
    QHash<char16_t, unsigned char> Table;
};

const TEncoder& EncoderFor(int charset)
{
    // Built once, on the first call. A code page not among the six falls back to the 1252 encoder
    // at index 2.
    static const std::array<int, 6> pages = {1250, 1251, 1252, 1253, 1254, 1257};
    static const std::array<TEncoder, 6> encoders = {TEncoder(1250), TEncoder(1251), TEncoder(1252),
                                                     TEncoder(1253), TEncoder(1254), TEncoder(1257)};
    const int page = CodePageOfCharset(charset);
    const auto it = std::find(pages.begin(), pages.end(), page);
    return encoders[it == pages.end() ? 2 : std::size_t(it - pages.begin())];
}

void AppendHex(QByteArray& out, int b)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[(b >> 4) & 0xF];
    out += digits[b & 0xF];
}

// One character of body text. Outside the code page it becomes a Unicode
// escape, signed 16-bit as readers expect, with "?" as its fallback.
void AppendChar(QByteArray& out, char16_t c, const TEncoder& encoder, bool unicodeEscapes)
{
    if (c == u'\\' || c == u'{' || c == u'}') {
        out += '\\';
        out += char(c);
        return;
    }
    if (c >= 0x20 && c < 0x7F) {
        out += char(c);
        return;
    }
    // Controls and anything above ASCII go through the code page, so a tab becomes \'09.
    const int b = encoder.Byte(c);
    if (b >= 0) {
        AppendHex(out, b);
    } else if (unicodeEscapes) {
        out += "\\u";
        out += QByteArray::number(int(static_cast<std::int16_t>(c)));
        out += '?';
    } else {
        // Font names and field instructions must reach a reader as one run
        // of text, which an escape would cut.
        out += '?';
    }
}

void AppendText(QByteArray& out, const QString& text, const TEncoder& encoder, bool unicodeEscapes)
{
    for (const QChar c : text)
        AppendChar(out, c.unicode(), encoder, unicodeEscapes);
}

class TWriter {
public:
    explicit TWriter(const QTextDocument& document) : Document(document), Fallback(FontOf(document.defaultFont()))
    {
    }

    QByteArray Write()
    {
        // Empty paragraphs at the end take no alignment, or a reader would
        // not see them as trailing paragraph ends it can drop.
        int lastFilled = -1;
        // Length counts the block's end character, so more than 1 means the block has text. The
        // value stays -1 when every block is empty.
        for (QTextBlock block = Document.lastBlock(); block.isValid(); block = block.previous()) {
            if (block.length() > 1) {
                lastFilled = block.blockNumber();
                break;
            }
        }
        for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
            const bool last = !block.next().isValid();
            // Blocks up to the last one with text, and marked trailing blocks, get \pard and their
            // alignment. For blocks "Hi", "", "", the first gets its text and \par, the second
            // only a format and \par, and the third nothing.
            if (block.blockNumber() <= lastFilled || block.blockFormat().boolProperty(kTrailingAlignment)) {
                Body += "\\pard";
                Body += AlignmentWord(block.blockFormat().alignment());
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    WriteFragment(it.fragment());
            }
            // The last block gets no \par, matching the reader, where the final paragraph has no
            // end of its own.
            if (!last) {
                WriteFormat(StoredFont(block.charFormat(), Fallback));
                Body += "\\par";
            }
        }
        Body += '}';

        // The tables are complete only after the body is written, so they are placed in front of
        // it here.
        QByteArray out;
        out.reserve(Body.size() + 64 * qsizetype(Fonts.size()) + 32 * qsizetype(Colors.size()) + 32);
        out += "{\\rtf1\\ansi\\deff0{\\fonttbl";
        for (std::size_t i = 0; i < Fonts.size(); ++i) {
            out += "{\\f";
            out += QByteArray::number(qulonglong(i));
            out += "\\fcharset";
            out += QByteArray::number(Fonts[i].second);
            out += ' ';
            AppendText(out, Fonts[i].first, EncoderFor(Fonts[i].second), false);
            out += ";}";
        }
        // The empty first entry is colour 0, which ColorNumber gives to black.
        out += "}{\\colortbl ;";
        for (const TColor color : Colors) {
            out += "\\red" + QByteArray::number(RedOf(color));
            out += "\\green" + QByteArray::number(GreenOf(color));
            out += "\\blue" + QByteArray::number(BlueOf(color));
            out += ';';
        }
        out += '}';
        out += Body;
        return out;
    }

private:
    int FontNumber(const QString& name, int charset)
    {
        // Fonts are told apart by name and charset together and numbered from 0 in order of first
        // use.
        const auto key = std::make_pair(name, charset);
        const auto it = FontIndex.find(key);
        if (it != FontIndex.end())
            return it->second;
        Fonts.push_back(key);
        const int number = int(Fonts.size()) - 1;
        FontIndex.emplace(key, number);
        return number;
    }

    int ColorNumber(TColor color)
    {
        if (color == clBlack)
            return 0;
        // Colours other than black are numbered from 1 in order of first use.
        const auto it = ColorIndex.find(color);
        if (it != ColorIndex.end())
            return it->second;
        Colors.push_back(color);
        const int number = int(Colors.size());
        ColorIndex.emplace(color, number);
        return number;
    }

    void WriteFormat(const TRTFFont& font)
    {
        // \plain clears earlier character properties, so each style word is written only when set.
        // Sizes are in half points, so 12 gives \fs24.
        Body += "\\plain\\f";
        Body += QByteArray::number(FontNumber(font.Name, font.Charset));
        Body += "\\fs";
        Body += QByteArray::number(qint64(font.Size) * 2);
        Body += "\\cf";
        Body += QByteArray::number(ColorNumber(font.Color));
        if (font.Style.testFlag(TRTFFontStyle::Bold))
            Body += "\\b";
        if (font.Style.testFlag(TRTFFontStyle::Italic))
            Body += "\\i";
        if (font.Style.testFlag(TRTFFontStyle::Underline))
            Body += "\\ul";
        if (font.Style.testFlag(TRTFFontStyle::StrikeOut))
            Body += "\\strike";
        Body += ' ';
    }

    void WriteFragment(const QTextFragment& fragment)
    {
        const QTextCharFormat format = fragment.charFormat();
        const TRTFFont font = StoredFont(format, Fallback);
        const TEncoder& encoder = EncoderFor(font.Charset);
        // A field with an empty instruction is left out entirely. Otherwise only the instruction
        // is written, in a field group with no result; the shown "<...>" text is dropped.
        if (format.hasProperty(kFieldInstruction)) {
            const QString instruction = format.stringProperty(kFieldInstruction);
            if (instruction.isEmpty())
                return;
            WriteFormat(font);
            Body += "{\\field{\\*\\fldinst ";
            AppendText(Body, instruction, encoder, false);
            Body += "}}";
            return;
        }
        WriteFormat(font);
        if (format.hasProperty(kRawChar)) {
            const auto raw = char16_t(format.intProperty(kRawChar));
            for (qsizetype i = 0; i < fragment.length(); ++i)
                AppendChar(Body, raw, encoder, true);
            return;
        }
        AppendText(Body, fragment.text(), encoder, true);
    }

    const QTextDocument& Document;
    const TRTFFont Fallback;
    QByteArray Body;
    std::vector<std::pair<QString, int>> Fonts;
    std::map<std::pair<QString, int>, int> FontIndex;
    std::vector<TColor> Colors;
    std::map<TColor, int> ColorIndex;
};

} // namespace

int DisplaySize(int size)
{
    // Only the drawn size is clamped, since ApplyFont keeps the real size in kSize. Size 0 draws
    // at 1.
    return std::clamp(size, 1, kMaxDrawingFontSize);
}

void ApplyFont(QTextCharFormat& format, const TRTFFont& font, const TDisplayColor& display)
{
    format.setFontFamilies(QStringList{font.Name});
    format.setFontPointSize(DisplaySize(font.Size));
    format.setFontWeight(font.Style.testFlag(TRTFFontStyle::Bold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.Style.testFlag(TRTFFontStyle::Italic));
    format.setFontUnderline(font.Style.testFlag(TRTFFontStyle::Underline));
    format.setFontStrikeOut(font.Style.testFlag(TRTFFontStyle::StrikeOut));
    // The display mapping changes only the shown colour; kColor keeps the stored colour for
    // writing.
    format.setForeground(ToQColor(display ? display(font.Color) : font.Color));
    format.setProperty(kSize, font.Size);
    format.setProperty(kColor, qulonglong(font.Color));
    format.setProperty(kCharset, int(font.Charset));
}

TRTFFont FontOf(const QFont& qfont)
{
    TRTFFont font;
    font.Name = qfont.family();
    // A font sized in pixels reports a point size of -1 and gets 12. Weights above Medium, such as
    // DemiBold, count as bold.
    font.Size = qfont.pointSize() > 0 ? qfont.pointSize() : 12;
    font.Style.setFlag(TRTFFontStyle::Bold, qfont.weight() > QFont::Medium);
    font.Style.setFlag(TRTFFontStyle::Italic, qfont.italic());
    font.Style.setFlag(TRTFFontStyle::Underline, qfont.underline());
    font.Style.setFlag(TRTFFontStyle::StrikeOut, qfont.strikeOut());
    font.Color = clBlack;
    font.Charset = 0;
    return font;
}

TRTFFont StoredFont(const QTextCharFormat& format, const QFont& fallback)
{
    return StoredFont(format, FontOf(fallback));
}

TRTFFont StoredFont(const QTextCharFormat& format, const TRTFFont& fallback)
{
    // Each part comes from the format only when the format sets it, otherwise from the fallback.
    TRTFFont font = fallback;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        font.Name = families.front();
    else if (format.hasProperty(QTextFormat::FontFamily))
        font.Name = format.stringProperty(QTextFormat::FontFamily);

    // kSize takes priority over the point size. The point size is rounded half to even, so 10.5
    // gives 10.
    if (format.hasProperty(kSize))
        font.Size = format.intProperty(kSize);
    else if (format.hasProperty(QTextFormat::FontPointSize))
        font.Size = RoundHalfEven(format.fontPointSize());

    if (format.hasProperty(QTextFormat::FontWeight))
        font.Style.setFlag(TRTFFontStyle::Bold, format.fontWeight() > QFont::Medium);
    if (format.hasProperty(QTextFormat::FontItalic))
        font.Style.setFlag(TRTFFontStyle::Italic, format.fontItalic());
    if (format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle))
        font.Style.setFlag(TRTFFontStyle::Underline, format.fontUnderline());
    if (format.hasProperty(QTextFormat::FontStrikeOut))
        font.Style.setFlag(TRTFFontStyle::StrikeOut, format.fontStrikeOut());

    // The shown foreground is used only when kColor is absent, and its alpha byte is masked off.
    if (format.hasProperty(kColor))
        font.Color = TColor(format.property(kColor).toULongLong());
    else if (format.foreground().style() != Qt::NoBrush)
        font.Color = FromQColor(format.foreground().color()) & 0xFFFFFF;

    if (format.hasProperty(kCharset))
        font.Charset = std::uint8_t(format.intProperty(kCharset));
    return font;
}

void StripUnitProperties(QTextCharFormat& format)
{
    format.clearProperty(kFieldInstruction);
    format.clearProperty(kFieldSerial);
    format.clearProperty(kRawChar);
}

bool ReadRTF(const QByteArray& rtf, QTextDocument& document, const TDisplayColor& display)
{
    // Loading is not an edit the user could take back.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    TDocumentSink sink(document, display);
    TRTFStyleReader reader(sink);
    // The reader's font check answers yes for every name.
    reader.FontInstalled = [](const QString&) { return true; };
    TRTFParser parser;
    reader.Attach(parser);
    bool parsed = true;
    try {
        parser.Parse(rtf);
    } catch (const RTFParseException&) {
        parsed = false;
    }
    // Both finish even after a parse error, so the text read up to the error stays in the
    // document; the false return reports the error.
    reader.Finish();
    sink.Finish();
    document.setUndoRedoEnabled(undo);
    return parsed;
}

QByteArray WriteRTF(const QTextDocument& document)
{
    // A fresh writer on each call, so font and colour numbering starts anew.
    return TWriter(document).Write();
}

} // namespace RTFBridge
