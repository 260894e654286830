#pragma once

#include <QLocale>
#include <QString>

// The fold shift the user sets by hand in tenths of a millimetre. The label
// shows how far the meeting edge of the two pictures moves from where the
// printer puts it without a shift (kDefaultFoldShift is "0,0 mm").
class TFoldShift {
public:
    static constexpr float kStep = 0.1f;

    float Shift() const { return FShift; }
    // Values that are not finite are refused (false, nothing changes);
    // others are kept within the print engine's limits.
    bool SetShift(float shift);
    // One step; at the limit nothing changes.
    void StepLeft() { SetShift(FShift + kStep); }
    void StepRight() { SetShift(FShift - kStep); }
    bool CanStepLeft() const;
    bool CanStepRight() const;

    // leftFormat/rightFormat: the translated "%.1f mm nach links" and
    // "%.1f mm nach rechts".
    QString Label(const QString& leftFormat, const QString& rightFormat,
                  const QLocale& locale = QLocale()) const;

private:
    float FShift = -1.2f;
};

// The shift that makes up for the offset read off the calibration sheet:
// number n means the borderless output lies (n - 1) tenths of a millimetre
// off.
float ShiftForCalibrationNumber(int number);
