#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The user's own colours: 32 slots, -1 meaning empty. Kept between runs in
// the plain text file "custcolo.dat" of the user data folder, one colour a
// line.
class TColorList {
public:
    static constexpr int SlotCount = 32;

    TColorList() { Clear(); }

    // -1 for an empty slot or an index outside 0..31.
    int Value(int slot) const;
    // Only colours 0..$00FFFFFF and -1 are stored; other indexes and values
    // change nothing.
    void SetValue(int slot, int color);
    int Count() const;
    void Clear();
    // The slot that holds the colour, else the first empty one, else the
    // fallback slot (overwritten); the slot used, or -1 when the colour is
    // no colour or the fallback is outside 0..31 and no slot is free.
    int Add(int color, int fallbackSlot);

    // The lines fill the slots in order; lines that are not a colour ("$"
    // and hex digits, a decimal number or a colour name such as "clRed")
    // are skipped, reading stops when all slots are full.
    void LoadFromLines(const QStringList& lines);
    // Every filled slot in slot order as "$%.8x".
    QStringList SaveToLines() const;
    // A missing or unreadable file empties the list.
    void LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;

private:
    std::array<int, SlotCount> Slots {};
};

// A colour line's value; -1 when it is not one of 0..$00FFFFFF.
int ParseColorLine(const QString& line);

// The one list behind the custom colours of the colour pop-up buttons and
// the colour dialog.
TColorList& CustomColorList();
// "custcolo.dat" in the user data folder.
QString CustomColorFile();
