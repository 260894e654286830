/*
 * Keeps colour fills and the colour dialog's custom colours. A fill is stored as a little-endian,
 * length-prefixed name followed by its colour; a negative colour makes GetColor ask through
 * AskColor. AskColor refreshes the custom colour store from the settings and passes
 * "ColorA=hex"-style lines to the installed asker. After a confirm it writes the lines back and
 * reloads the store, which CustomColors exposes up to its last filled slot.
 */
#include "model/ZadoveroColor.h"

#include "base/Codec1252.h"
#include "model/ColorList.h"
#include "base/VQRegistry.h"

#include <QIODevice>
#include <QtEndian>

namespace {

TColorAsker& Asker()
{
    static TColorAsker asker;
    return asker;
}

std::vector<TColor>& CustomColorStore()
{
    static std::vector<TColor> colors;
    return colors;
}

const QString kColorsValue = QStringLiteral("Colors");

// The text of a string list: lines ended by CR LF.
QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The CR LF after the last line leaves one empty piece, dropped here so "a\r\nb\r\n" gives two
    // lines, not three.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void WriteInt32(QIODevice& stream, std::int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    stream.write(bytes, 4);
}

bool ReadInt32(QIODevice& stream, std::int32_t& value)
{
    char bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    value = qFromLittleEndian<std::int32_t>(bytes);
    return true;
}

} // namespace

void TFBColor::SaveToStream(QIODevice& stream) const
{
    const QByteArray name = EncodeStoredText(Name);
    WriteInt32(stream, std::int32_t(name.size()));
    stream.write(name);
    WriteInt32(stream, Color);
}

bool TFBColor::LoadFromStream(QIODevice& stream)
{
    std::int32_t length = 0;
    // The length is checked against the bytes still in the stream before reading, so a length
    // longer than the rest of the record fails at once.
    if (!ReadInt32(stream, length) || length < 0 || length > stream.bytesAvailable())
        return false;
    const QByteArray name = stream.read(length);
    std::int32_t color = 0;
    if (name.size() != length || !ReadInt32(stream, color))
        return false;
    // Name and Color are assigned only after the whole record was read, so any failure above
    // leaves the fill as it was.
    Name = DecodeStoredText(name);
    Color = color;
    return true;
}

bool TFBColor::GetColor(TColor& color) const
{
    if (Color >= 0) {
        color = TColor(Color);
        return true;
    }
    TColor chosen = clWhite;
    if (!AskColor(chosen))
        return false;
    color = chosen;
    return true;
}

TColorAsker SetColorAsker(TColorAsker asker)
{
    TColorAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}

bool AskColor(TColor& color)
{
    const QString section = QString::fromLatin1(CustomColorsSection);
    LoadCustomColors(section);
    QStringList lines = SplitLines(VQRegistry().ReadString(section, kColorsValue, QString()));
    // When no lines were ever stored, they are built from the store that the colour file filled.
    // Slot i becomes "Color" plus the letter A+i, and an empty slot becomes FFFFFF. Example: slot
    // 2 holding 0x00FF00 gives "ColorC=00FF00".
    if (!VQRegistry().ValueExists(section, kColorsValue))
        for (int i = 0; i < TColorList::SlotCount; ++i) {
            const int c = CustomColorList().Value(i);
            const QString hex = QStringLiteral("%1").arg(uint(c < 0 ? 0xFFFFFF : c), 6, 16, QLatin1Char('0'));
            lines << QStringLiteral("Color") + QChar(u'A' + i) + QLatin1Char('=') + hex.toUpper();
        }
    if (!Asker())
        return false;
    TColor chosen = color;
    if (!Asker()(chosen, lines))
        return false;
    color = chosen;
    VQRegistry().WriteString(section, kColorsValue, JoinLines(lines));
    LoadCustomColors(section);
    return true;
}

void LoadCustomColors(const QString& section)
{
    TColorList& list = CustomColorList();
    list.Clear();
    // The dialog's lines keep each colour in its cell; the colour file
    // packs them together, so it is only the fallback when no lines were
    // ever stored.
    if (VQRegistry().ValueExists(section, kColorsValue)) {
        const QStringList lines = SplitLines(VQRegistry().ReadString(section, kColorsValue, QString()));
        for (int i = 0; i < lines.size() && i < TColorList::SlotCount; ++i) {
            const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
            bool ok = false;
            // Only the text after the first '=' counts and is read as hex; a missing '=', a bad
            // number or a value above 0xFFFFFF leaves the slot at -1.
            const uint value = eq < 0 ? 0u : lines[i].mid(eq + 1).trimmed().toUInt(&ok, 16);
            list.SetValue(i, ok && value <= 0xFFFFFFu ? int(value) : -1);
        }
    } else {
        list.LoadFromFile(CustomColorFile());
    }
    std::vector<TColor>& colors = CustomColorStore();
    colors.clear();
    int used = 0;
    // used ends one past the last filled slot: with slots 0 and 3 filled, used is 4 and slots 1
    // and 2 become clNoColor.
    for (int i = 0; i < TColorList::SlotCount; ++i)
        if (list.Value(i) >= 0)
            used = i + 1;
    for (int i = 0; i < used; ++i)
        colors.push_back(list.Value(i) >= 0 ? TColor(list.Value(i)) : clNoColor);
}

const std::vector<TColor>& CustomColors()
{
    return CustomColorStore();
}
