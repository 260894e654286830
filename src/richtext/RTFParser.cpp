/*
 * Turns RTF bytes into a flat list of drawing tokens in three stages that are chained by
 * callbacks. TRTFParser splits the bytes into text, control words and group braces, and reports
 * each through OnText, OnControl and OnGroup. TRTFStyleReader, once Attach has bound those
 * callbacks, keeps the font and colour tables, the current run format and a stack of formats per
 * group, and passes runs, paragraph ends, alignments and fields to its sink. TRTFTokenBuilder is
 * that sink: it cuts runs into word and space tokens in the vector that TRTFTokenReader owns.
 * SetText drives the chain and calls Finish, which hands on the last run that is still buffered.
 */
#include "richtext/RTFParser.h"

#include "richtext/CodePages.h"

#include <QFontDatabase>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

// Digits are clamped to this value as they are read, so a long digit run saturates instead of
// overflowing int; with a minus sign the result is -2147483647.
constexpr std::int64_t kMaxParameter = 2147483647; // 2^31 - 1

// Destinations whose groups hold nothing that a text element shows.
constexpr std::array<std::string_view, 32> kSkippedDestinations = {
    "bin",      "author",   "buptim",  "comment",  "creatim", "doccomm",  "footer",
    "footerf",  "footerl",  "footerr", "footnote", "ftncn",   "ftnsep",   "ftnspec",
    "header",   "headerf",  "headerl", "headerr",  "info",    "keywords", "operator",
    "pict",     "printim",  "private1", "revtim",  "rxe",     "stylesheet", "subject",
    "tc",       "title",    "txe",     "xe",
};

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for any non-hex character, and Parse turns that into an error.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The view borrows the array's bytes, which is why lowered words are held in named locals before a
// view is taken of them.
std::string_view View(const QByteArray& b)
{
    return std::string_view(b.constData(), size_t(b.size()));
}

// Typographic characters that the editor writes as words; their codes are
// Windows-1252 and sit at the same place in every code page we decode.
int SymbolCode(const QByteArray& word)
{
    const std::string_view w = View(word);
    if (w == "lquote")
        return 145;
    if (w == "rquote")
        return 146;
    if (w == "bullet")
        return 149;
    if (w == "endash")
        return 150;
    if (w == "emdash")
        return 151;
    if (w == "{")
        return 123;
    if (w == "}")
        return 125;
    if (w == "\\")
        return 92;
    // Only these two words are matched without regard to case, so "\LDBLQUOTE" also gives 147; the
    // size check spares every other word the lowering.
    if (w.size() == 9) {
        const QByteArray lower = word.toLower();
        if (View(lower) == "ldblquote")
            return 147;
        if (View(lower) == "rdblquote")
            return 148;
    }
    return -1;
}

// A function-local static, built on first use and shared by all callers.
const QString& ArialName()
{
    static const QString name = QStringLiteral("Arial");
    return name;
}

} // namespace

// ---------------------------------------------------------------------------
// TRTFParser

bool TRTFParser::IsSkippedDestination(const QByteArray& lowerWord)
{
    const std::string_view w = View(lowerWord);
    return std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), w) !=
           kSkippedDestinations.end();
}

// Every call resets all parser state, so one instance can parse several texts; Input keeps
// pointing at rtf after the call returns.
void TRTFParser::Parse(const QByteArray& rtf)
{
    Input = &rtf;
    Pos = 0;
    FDepth = 0;
    State = kNormal;
    Skipping = 0;
    TextBuffer.clear();
    GroupStack.clear();

    const qsizetype n = rtf.size();
    while (Pos < n) {
        // Line breaks carry no meaning and are dropped, so text split across lines joins up
        // without a space.
        const char c = rtf[Pos++];
        switch (c) {
        case '\r':
        case '\n':
            break;
        case '\\':
            ReadControl();
            break;
        case '{':
            // Buffered text is reported before OnGroup, so it keeps the format of the group it was
            // written in rather than that of the next group.
            ReportText();
            // State and Skipping are saved per group, so a skipped destination ends with its
            // group: in {\info{\title x}} the Skipping set at \info falls back to 0 at its closing
            // brace.
            GroupStack.push_back({State, Skipping});
            State = kNormal;
            ++FDepth;
            if (OnGroup)
                OnGroup(*this);
            break;
        case '}':
            ReportText();
            if (GroupStack.empty())
                throw RTFParseException(QStringLiteral("StackUnderflow"));
            State = GroupStack.back().State;
            Skipping = GroupStack.back().Skipping;
            GroupStack.pop_back();
            --FDepth;
            if (OnGroup)
                OnGroup(*this);
            break;
        default:
            if (State == kHexPending) {
                // The second digit is taken as it comes, whatever it is, so a
                // cut-off or mangled escape cannot swallow a brace unnoticed.
                if (Pos >= n)
                    throw RTFParseException(
                        QStringLiteral("Unvollständiges Hex-Zeichen am Ende des RTF-Textes"));
                // Example: "\'e9" gives hi 14 and lo 9, so the byte is 14 * 16 + 9 = 233.
                const char second = rtf[Pos++];
                const int hi = HexValue(c);
                const int lo = HexValue(second);
                if (hi < 0 || lo < 0)
                    throw RTFParseException(
                        QStringLiteral("'$%1' ist kein gültiger Hexadezimalwert")
                            .arg(QString::fromLatin1(QByteArray{c, second})));
                State = kNormal;
                // The decoded byte goes through AppendChar like a literal one, so it is dropped
                // inside skipped groups and joins the surrounding text.
                AppendChar(char(hi * 16 + lo));
            } else {
                AppendChar(c);
            }
            break;
        }
    }
    // These checks run only after the whole input has been read, so the callbacks have already
    // seen every group and all text before the error is thrown.
    if (State == kHexPending)
        throw RTFParseException(
            QStringLiteral("Unvollständiges Hex-Zeichen am Ende des RTF-Textes"));
    if (FDepth < 0)
        throw RTFParseException(QStringLiteral("StackUnderflow"));
    if (FDepth > 0)
        throw RTFParseException(QStringLiteral("Unmatched Brace"));
}

// Called with Pos just past the backslash; a lone backslash at the very end of the input is
// ignored.
void TRTFParser::ReadControl()
{
    const QByteArray& in = *Input;
    const qsizetype n = in.size();
    if (Pos >= n)
        return;
    const qsizetype start = Pos;
    const char first = in[Pos++];
    // A non-letter forms a one-character control symbol such as "\{" or "\'", and it never takes a
    // parameter.
    if (!IsLetter(first)) {
        Dispatch(QByteArray(1, first), false, 0);
        return;
    }
    while (Pos < n && IsLetter(in[Pos]))
        ++Pos;
    const QByteArray word = in.mid(start, Pos - start);

    bool negative = false;
    // A minus sign as the last byte of the input drops the whole control word without dispatching
    // it.
    if (Pos < n && in[Pos] == '-') {
        ++Pos;
        if (Pos >= n)
            return;
        negative = true;
    }
    bool hasParameter = false;
    std::int64_t value = 0;
    // Example: "\fs24 x" gives word "fs" with parameter 24, and the single space after it is eaten
    // as the delimiter.
    while (Pos < n && IsDigit(in[Pos])) {
        hasParameter = true;
        value = std::min(value * 10 + (in[Pos] - '0'), kMaxParameter);
        ++Pos;
    }
    if (Pos < n && in[Pos] == ' ')
        ++Pos;
    // A minus sign with no digits after it yields hasParameter false and a parameter of 0.
    Dispatch(word, hasParameter, int(negative ? -value : value));
}

// Control symbols that stand for characters extend the text buffer without splitting the run; any
// other word first reports the pending text, so handlers see text and format changes in input
// order.
void TRTFParser::Dispatch(const QByteArray& word, bool hasParameter, int parameter)
{
    if (word.size() == 1 && word[0] == '\'') {
        State = kHexPending;
        return;
    }
    const int symbol = SymbolCode(word);
    if (symbol >= 0) {
        AppendChar(char(symbol));
        return;
    }
    ReportText();
    const QByteArray lower = word.toLower();
    // The byte count is limited to what is left of the input, so Pos never passes its end.
    if (View(lower) == "bin" && hasParameter && parameter > 0) {
        // Binary data may hold any byte, braces included; it is passed over
        // by its length, never looked at.
        Pos += std::min<qsizetype>(parameter, Input->size() - Pos);
    }
    // The lookup uses the lowered word, so "\INFO" is skipped too; once Skipping is set, nothing
    // in the group or in its nested groups reaches OnControl or the text buffer.
    if (IsSkippedDestination(lower))
        Skipping = 1;
    else if (!Skipping && OnControl)
        OnControl(*this, lower, hasParameter, parameter);
}

void TRTFParser::AppendChar(char c)
{
    if (!Skipping)
        TextBuffer.append(c);
}

void TRTFParser::ReportText()
{
    if (TextBuffer.isEmpty())
        return;
    // The buffer is copied and cleared before the callback, so it is empty whatever the handler
    // does.
    const QByteArray text = TextBuffer;
    TextBuffer.clear();
    if (OnText)
        OnText(*this, text);
}

// ---------------------------------------------------------------------------
// Fonts

TRTFFont TRTFFont::Plain()
{
    // The starting format: Arial, 10 points, black, character set 1.
    TRTFFont f;
    f.Name = ArialName();
    f.Size = 10;
    f.Color = clBlack;
    f.Charset = 1;
    return f;
}

int DrawingFontSize(int size)
{
    // Negative sizes become 0, and sizes above kMaxDrawingFontSize become that limit.
    return std::clamp(size, 0, kMaxDrawingFontSize);
}

// ---------------------------------------------------------------------------
// TRTFStyleReader

TRTFStyleReader::TRTFStyleReader(IRTFSink& sink) : Sink(sink)
{
    Reset();
}

// Called by the constructor and by Clear; without it, tables and pending text from one text would
// carry over into the next.
void TRTFStyleReader::Reset()
{
    Fonts.clear();
    Charsets.clear();
    Colors.clear();
    Current = TRTFFont::Plain();
    FontStack.clear();
    PendingText.clear();
    PendingFont = {};
    UnicodeFallback = 1;
    FallbackStack.clear();
    FallbackToSkip = 0;
    LastDepth = 0;
    PendingRed = PendingGreen = PendingBlue = 0;
    PendingFontNumber = 0;
    PendingCharset = 0;
    DefaultFontNumber = 0;
    TableState = kBody;
    TableDepth = 0;
    Ignorable = false;
    IgnorableDepth = 0;
    ExpectInstruction = false;
}

void TRTFStyleReader::Attach(TRTFParser& parser)
{
    // The lambdas capture this, so the reader must outlive any Parse call on this parser.
    parser.OnText = [this](TRTFParser& p, const QByteArray& text) { HandleText(p, text); };
    parser.OnControl = [this](TRTFParser& p, const QByteArray& word, bool has, int param) {
        HandleControl(p, word, has, param);
    };
    parser.OnGroup = [this](TRTFParser& p) { HandleGroup(p); };
}

bool TRTFStyleReader::IsInstalled(const QString& family) const
{
    // A predicate set through SetFontInstalled takes the place of the system font database.
    if (FontInstalled)
        return FontInstalled(family);
    return QFontDatabase::hasFamily(family);
}

// Adjacent text in an equal format merges into one run: bold "ab" and bold "cd" reach the sink as
// "abcd", while plain "ef" after them first flushes that run.
void TRTFStyleReader::AddText(const QString& text)
{
    if (!PendingText.isEmpty() && !(PendingFont == Current))
        FlushText();
    if (PendingText.isEmpty())
        PendingFont = Current;
    PendingText += text;
}

void TRTFStyleReader::FlushText()
{
    if (PendingText.isEmpty())
        return;
    const QString text = std::exchange(PendingText, QString());
    Sink.Text(text, PendingFont);
}

void TRTFStyleReader::Finish()
{
    FlushText();
}

QByteArray TRTFStyleReader::DropFallback(const QByteArray& text)
{
    if (FallbackToSkip <= 0)
        return text;
    const qsizetype dropped = std::min<qsizetype>(FallbackToSkip, text.size());
    FallbackToSkip -= int(dropped);
    return text.mid(dropped);
}

void TRTFStyleReader::HandleText(TRTFParser&, const QByteArray& rawText)
{
    // A hexadecimal escape arrives as its byte, so it counts as one
    // fallback character like any other.
    const QByteArray text = DropFallback(rawText);
    if (text.isEmpty())
        return;
    // Pending body text is flushed first so runs and fields stay in order; only the first text
    // chunk after \fldinst becomes the field, and later chunks are dropped.
    if (TableState == kField) {
        // Only the instruction counts; a field's shown result is not used.
        if (ExpectInstruction) {
            FlushText();
            Sink.Field(DecodeCharset(text, Current.Charset), Current);
            ExpectInstruction = false;
        }
        return;
    }
    if (Ignorable)
        return;
    switch (TableState) {
    case kBody:
        AddText(DecodeCharset(text, Current.Charset));
        break;
    case kFontTable: {
        // The entry's text ends with its ";".
        QString name = DecodeCharset(text.isEmpty() ? text : text.chopped(1), PendingCharset);
        if (!IsInstalled(name))
            name = ArialName();
        Fonts.push_back({name, PendingFontNumber});
        Charsets.push_back({PendingCharset, PendingFontNumber});
        break;
    }
    case kColorTable:
        // Every ";" closes one entry, so an entry without components (the
        // usual leading one) is black, and ";;" still yields two entries.
        for (char c : text) {
            if (c != ';')
                continue;
            // Each entry keeps its components as text, "r g b", next to the colour, and the
            // components are reset for the next entry.
            Colors.push_back({QStringLiteral("%1 %2 %3").arg(PendingRed).arg(PendingGreen).arg(PendingBlue),
                              RGBColor(PendingRed, PendingGreen, PendingBlue)});
            PendingRed = PendingGreen = PendingBlue = 0;
        }
        break;
    case kField:
        break;
    }
}

void TRTFStyleReader::HandleControl(TRTFParser& parser, const QByteArray& word, bool hasParameter,
                                    int parameter)
{
    const std::string_view w = View(word);
    // The fallback of a Unicode escape ends at the next control word.
    FallbackToSkip = 0;
    if (w == "uc") {
        UnicodeFallback = std::max(parameter, 0);
        return;
    }
    if (w == "u") {
        if (!hasParameter)
            return;
        // The fallback is skipped even where the character itself is not added, so it never shows
        // in tables or in ignored groups.
        if (TableState == kBody && !Ignorable) {
            // A 16-bit value, written signed; characters beyond it come as
            // two escapes, one per surrogate.
            AddText(QString(QChar(char16_t(parameter & 0xFFFF))));
        }
        FallbackToSkip = UnicodeFallback;
        return;
    }
    // Format words inside a field are ignored, so the field token takes the format that was in
    // effect when the field began.
    if (TableState == kField) {
        if (w == "fldinst")
            ExpectInstruction = true;
        return;
    }
    if (Ignorable)
        return;
    // Recognised in the tables too: a font entry's panose or alternative
    // name comes in such a group and must not be read as a font name.
    if (w == "*") {
        Ignorable = true;
        // Ignorable ends in HandleGroup once the depth falls below this, that is when the group
        // that holds \* closes.
        IgnorableDepth = parser.Depth();
        return;
    }
    switch (TableState) {
    case kFontTable:
        if (w == "f")
            PendingFontNumber = parameter;
        else if (w == "fcharset")
            PendingCharset = std::uint8_t(parameter);
        return;
    case kColorTable:
        if (w == "red")
            PendingRed = std::clamp(parameter, 0, 255);
        else if (w == "green")
            PendingGreen = std::clamp(parameter, 0, 255);
        else if (w == "blue")
            PendingBlue = std::clamp(parameter, 0, 255);
        return;
    case kBody:
        BodyControl(parser, word, hasParameter, parameter);
        return;
    case kField:
        return;
    }
}

// Words that are not listed here are ignored.
void TRTFStyleReader::BodyControl(TRTFParser& parser, const QByteArray& word, bool hasParameter,
                                  int p)
{
    const std::string_view w = View(word);
    const auto toggle = [&](TRTFFontStyle style) {
        // "\b" and "\b1" switch the style on; "\b0" switches it off.
        Current.Style.setFlag(style, !hasParameter || p != 0);
    };
    if (w == "b")
        toggle(TRTFFontStyle::Bold);
    else if (w == "i")
        toggle(TRTFFontStyle::Italic);
    else if (w == "ul")
        toggle(TRTFFontStyle::Underline);
    else if (w == "strike")
        toggle(TRTFFontStyle::StrikeOut);
    else if (w == "ulnone")
        Current.Style.setFlag(TRTFFontStyle::Underline, false);
    else if (w == "f")
        SelectFont(p);
    else if (w == "fs")
        Current.Size = p / 2;
    else if (w == "cf")
        Current.Color = (p >= 0 && size_t(p) < Colors.size()) ? Colors[size_t(p)].Color : clBlack;
    else if (w == "plain")
        SetPlain();
    else if (w == "pard") {
        // The Left alignment is emitted so each \pard paragraph starts left-aligned unless a \q
        // word follows.
        SetPlain();
        FlushText();
        Sink.Alignment(TRTFAlignment::Left);
    } else if (w == "par") {
        FlushText();
        // The paragraph end carries the current format, so it is measured with that font.
        Sink.ParagraphEnd(Current);
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
        FlushText();
        Sink.Alignment(w == "ql"   ? TRTFAlignment::Left
                       : w == "qc" ? TRTFAlignment::Center
                       : w == "qr" ? TRTFAlignment::Right
                                   : TRTFAlignment::Justify);
    } else if (w == "tab")
        AddText(QStringLiteral(" "));
    else if (w == "fonttbl") {
        TableState = kFontTable;
        // The depth of the group that holds the table word is recorded; HandleGroup returns to
        // body text when that group closes.
        TableDepth = parser.Depth();
    } else if (w == "colortbl") {
        TableState = kColorTable;
        TableDepth = parser.Depth();
    } else if (w == "field") {
        TableState = kField;
        TableDepth = parser.Depth();
    } else if (w == "deff")
        DefaultFontNumber = p;
}

// Names and character sets are looked up separately; an unknown number falls back to the first
// entry, and an empty table gives Arial in character set 1.
void TRTFStyleReader::SelectFont(int number)
{
    if (Fonts.empty()) {
        Current.Name = ArialName();
    } else {
        const auto it = std::find_if(Fonts.begin(), Fonts.end(),
                                     [number](const TFontEntry& e) { return e.Number == number; });
        Current.Name = it != Fonts.end() ? it->Name : Fonts.front().Name;
    }
    if (Charsets.empty()) {
        Current.Charset = 1;
    } else {
        const auto it = std::find_if(Charsets.begin(), Charsets.end(),
                                     [number](const TCharsetEntry& e) { return e.Number == number; });
        Current.Charset = it != Charsets.end() ? it->Charset : Charsets.front().Charset;
    }
}

void TRTFStyleReader::SetPlain()
{
    SelectFont(DefaultFontNumber);
    Current.Style = {};
    Current.Size = 10;
    // The first colour table entry is usually the empty leading one, which is black.
    Current.Color = Colors.empty() ? clBlack : Colors.front().Color;
}

void TRTFStyleReader::HandleGroup(TRTFParser& parser)
{
    const int depth = parser.Depth();
    if (Ignorable && depth < IgnorableDepth)
        Ignorable = false;
    if (TableState != kBody && depth < TableDepth) {
        TableState = kBody;
        // An instruction still expected belongs to the field that just ended.
        ExpectInstruction = false;
    }
    FallbackToSkip = 0;
    if (depth > LastDepth) {
        FontStack.push_back(Current);
        FallbackStack.push_back(UnicodeFallback);
    } else if (depth < LastDepth && !FontStack.empty()) {
        Current = FontStack.back();
        FontStack.pop_back();
        UnicodeFallback = FallbackStack.back();
        FallbackStack.pop_back();
    }
    LastDepth = depth;
}

// ---------------------------------------------------------------------------
// TRTFTokenBuilder

void TRTFTokenBuilder::Add(TRTFTokenKind kind, QString text, const TRTFFont& font)
{
    TRTFToken t;
    t.Kind = kind;
    t.Text = std::move(text);
    t.Font = font;
    Tokens.push_back(std::move(t));
}

// Each space becomes its own Space token, and a hyphen ends a word with an empty Space token as a
// break position: "well-known a" gives "well-", "", "known", " ", "a".
void TRTFTokenBuilder::Text(const QString& text, const TRTFFont& font)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == u' ') {
            Add(TRTFTokenKind::Space, QStringLiteral(" "), font);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && text[end] != u' ')
            ++end;
        // Break after every hyphen of the word.
        qsizetype from = i;
        while (from < end) {
            qsizetype hyphen = from;
            while (hyphen < end && text[hyphen] != u'-')
                ++hyphen;
            if (hyphen == end) {
                Add(TRTFTokenKind::Word, text.mid(from, end - from), font);
                break;
            }
            Add(TRTFTokenKind::Word, text.mid(from, hyphen + 1 - from), font);
            Add(TRTFTokenKind::Space, QString(), font);
            from = hyphen + 1;
        }
        i = end;
    }
}

void TRTFTokenBuilder::ParagraphEnd(const TRTFFont& font)
{
    Add(TRTFTokenKind::ParagraphEnd, QString(), font);
}

// Alignment tokens carry no text and keep the token's default font.
void TRTFTokenBuilder::Alignment(TRTFAlignment alignment)
{
    TRTFToken t;
    t.Kind = TRTFTokenKind::Alignment;
    t.Alignment = alignment;
    Tokens.push_back(std::move(t));
}

void TRTFTokenBuilder::Field(const QString& instruction, const TRTFFont& font)
{
    // The token shows the instruction in angle brackets, "PAGE" as "<PAGE>", and is measured like
    // a word; the bare instruction is kept beside it.
    Add(TRTFTokenKind::Field, QLatin1Char('<') + instruction + QLatin1Char('>'), font);
    Tokens.back().FieldInstruction = instruction;
}

// ---------------------------------------------------------------------------
// TRTFTokenReader

TRTFTokenReader::TRTFTokenReader() : Builder(FTokens), Reader(Builder) {}

void TRTFTokenReader::SetFontInstalled(std::function<bool(const QString&)> installed)
{
    Reader.FontInstalled = std::move(installed);
}

void TRTFTokenReader::Clear()
{
    FTokens.clear();
    Reader.Reset();
}

void TRTFTokenReader::SetText(const QByteArray& rtf)
{
    // The parser keeps a pointer to its input, so it is given the stored copy, which lives as long
    // as this reader.
    FRTF = rtf;
    Clear();
    TRTFParser parser;
    Reader.Attach(parser);
    try {
        parser.Parse(FRTF);
    } catch (...) {
        // On a parse error the run still pending is flushed, so the tokens hold everything read
        // before the error.
        Reader.Finish();
        throw;
    }
    Reader.Finish();
    // Trailing paragraph ends are removed, so a text that ends with \par gets no empty last line.
    while (!FTokens.empty() && FTokens.back().Kind == TRTFTokenKind::ParagraphEnd)
        FTokens.pop_back();
}
