/*
 * Keeps a fixed row of colour slots, each a 0x00BBGGRR value or -1 for empty, and turns them into
 * text lines and back. ParseColorLine reads one line; LoadFromLines fills the slots from the
 * front, and SaveToLines writes only the filled slots, so empty slots between filled ones close up
 * after a save and load. CustomColorList is one list for the whole process, and CustomColorFile
 * names its file.
 */
#include "model/ColorList.h"

#include "base/DataFolder.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool IsColor(int color)
{
    return color >= 0 && color <= 0xFFFFFF;
}

struct TNamedColor {
    const char* Name;
    int Value;
};
// The colour names the settings of older versions may hold (0x00BBGGRR).
constexpr TNamedColor kColorNames[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},
};

} // namespace

// Trimmed first; the prefix picks the base, so "$FF" and "0xff" both give 255. "-5" parses but
// fails the range check and gives -1, as does unknown text. Names match without regard to case.
int ParseColorLine(const QString& raw)
{
    const QString line = raw.trimmed();
    if (line.isEmpty())
        return -1;
    bool ok = false;
    qlonglong value = -1;
    if (line.startsWith(QLatin1Char('$')))
        value = line.mid(1).toLongLong(&ok, 16);
    else if (line.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = line.mid(2).toLongLong(&ok, 16);
    else if (line[0].isDigit() || line[0] == QLatin1Char('-') || line[0] == QLatin1Char('+'))
        value = line.toLongLong(&ok, 10);
    else
        for (const TNamedColor& c : kColorNames)
            if (line.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
                value = c.Value;
                ok = true;
            }
    return ok && value >= 0 && value <= 0xFFFFFF ? int(value) : -1;
}

int TColorList::Value(int slot) const
{
    return slot >= 0 && slot < SlotCount ? Slots[std::size_t(slot)] : -1;
}

void TColorList::SetValue(int slot, int color)
{
    if (slot >= 0 && slot < SlotCount && (color == -1 || IsColor(color)))
        Slots[std::size_t(slot)] = color;
}

int TColorList::Count() const
{
    int n = 0;
    for (int c : Slots)
        n += c >= 0 ? 1 : 0;
    return n;
}

void TColorList::Clear()
{
    Slots.fill(-1);
}

// The slot that already holds the colour comes first, then the first empty slot, and only then is
// fallbackSlot overwritten. The result is -1 for a value outside 0..0xFFFFFF, or when the list is
// full and fallbackSlot is out of range.
int TColorList::Add(int color, int fallbackSlot)
{
    if (!IsColor(color))
        return -1;
    for (int i = 0; i < SlotCount; ++i)
        if (Slots[std::size_t(i)] == color)
            return i;
    for (int i = 0; i < SlotCount; ++i)
        if (Slots[std::size_t(i)] < 0) {
            Slots[std::size_t(i)] = color;
            return i;
        }
    if (fallbackSlot < 0 || fallbackSlot >= SlotCount)
        return -1;
    Slots[std::size_t(fallbackSlot)] = color;
    return fallbackSlot;
}

// Lines that do not parse use no slot; once every slot is filled, the remaining lines are ignored.
void TColorList::LoadFromLines(const QStringList& lines)
{
    Clear();
    int slot = 0;
    for (const QString& line : lines) {
        if (slot >= SlotCount)
            break;
        const int color = ParseColorLine(line);
        if (color >= 0)
            Slots[std::size_t(slot++)] = color;
    }
}

QStringList TColorList::SaveToLines() const
{
    QStringList lines;
    for (int c : Slots)
        if (c >= 0)
            lines << QStringLiteral("$%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    return lines;
}

// The list is cleared first, so a missing or oversized file leaves it empty. The bytes are read as
// Latin-1.
void TColorList::LoadFromFile(const QString& fileName)
{
    Clear();
    QFile f(fileName);
    // A colour file is a few hundred bytes; anything huge is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return;
    const QString text = QString::fromLatin1(f.readAll());
    LoadFromLines(text.split(QLatin1Char('\n')));
}

// QSaveFile replaces the target only on commit, so a failed write keeps the old file. Lines end in
// CRLF; LoadFromFile splits on LF, and trimming drops the CR.
bool TColorList::SaveToFile(const QString& fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString& line : SaveToLines())
        bytes += line.toLatin1() + "\r\n";
    f.write(bytes);
    return f.commit();
}

TColorList& CustomColorList()
{
    static TColorList list;
    return list;
}

QString CustomColorFile()
{
    return GetDataFile(QStringLiteral("custcolo.dat"));
}
