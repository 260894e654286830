#pragma once

// The value side of the retouch dialogs' slider: range, steps and keys of
// its two modes, the mapping between positions and track pixels, the tick
// marks and the text of the small edit beside the track. The widget
// (imaging/ui/FilterSlider) only forwards events and draws.

#include <QChar>
#include <QString>

#include <vector>

enum TSliderMode {
    smLinear, // -100 ... 100, whole steps, shown as an integer
    smExpo,   // 0.1 ... 10 on a logarithmic track, shown with two decimals
};

// What a key does to the position.
enum class TSliderKey {
    SmallDown, // Left, Up
    SmallUp,   // Right, Down
    BigDown,   // Page Up
    BigUp,     // Page Down
    Minimum,   // Home
    Maximum,   // End
    Reset,     // R
};

struct TSliderTick {
    int X = 0;
    bool Full = false; // full height, else half
};

class TFilterSliderModel {
public:
    // decimalSeparator: the character the edit shows and accepts between
    // whole and fractional digits (the user's locale).
    explicit TFilterSliderModel(TSliderMode mode = smLinear, QChar decimalSeparator = QChar(u'.'));

    static double Minimum(TSliderMode mode);
    static double Maximum(TSliderMode mode);
    static double SmallStep(TSliderMode mode);
    static double BigStep(TSliderMode mode);
    static double ResetValue(TSliderMode mode);

    double Position() const { return FPosition; }
    TSliderMode Mode() const { return FMode; }
    QChar DecimalSeparator() const { return FSeparator; }

    // Clamped into the mode's range (NaN counts as the reset value); true
    // when the stored value changed.
    bool SetPosition(double position);
    // Re-clamps the position; true when the mode or the position changed.
    bool SetMode(TSliderMode mode);
    bool ApplyKey(TSliderKey key);

    // The edit's text for the position: the rounded integer in linear mode,
    // two decimals with the separator in exponential mode.
    QString Text() const;
    // Characters the edit lets through (control keys such as backspace are
    // the widget's concern).
    bool AcceptsChar(QChar c) const;

    struct TEditResult {
        bool Parsed = false;
        bool Changed = false; // the position changed
        // The text the edit should now show; null when the typed text stays
        // (it was not clamped by more than a rounding difference).
        QString Rewrite;
    };
    // The user changed the edit's text to `text`.
    TEditResult EditChanged(const QString& text);

    // Track ends for a slider whose edit starts at editLeft: from 6 to
    // editLeft - 12.
    static int TrackLeft() { return 6; }
    static int TrackRight(int editLeft) { return editLeft - 12; }
    // The thumb's centre on a track from left to right.
    int ThumbCenter(int left, int right) const;
    // The position under x on the track (not yet clamped).
    double PositionAt(int x, int left, int right) const;
    std::vector<TSliderTick> Ticks(int left, int right) const;

private:
    double Clamp(double position) const;
    double ParseText(const QString& text, bool* ok) const;
    // Whether typing on could still bring the text into the range.
    bool WithinReach(const QString& text) const;

    TSliderMode FMode;
    QChar FSeparator;
    double FPosition;
};
