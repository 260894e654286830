#pragma once

#include <QString>

// The calibration's steps as the dialog shows them: which of the three
// panels is up, which step's caption is bold, which buttons work and
// whether the timer that moves on from "put the sheet back in" runs.
// A pass that failed does not call its ...Printed, so its panel stays.
class TCalibrationSteps {
public:
    static constexpr int kTimerMs = 2000;

    int Panel() const { return FPanel; }
    int BoldStep() const { return FBold; }
    bool DruckenNormalEnabled() const { return FDruckenNormal; }
    bool DruckenRandlosEnabled() const { return FDruckenRandlos; }
    bool FertigEnabled() const { return FNumber > 0; }
    bool TimerRunning() const { return FTimer; }
    // The number typed so far; 0 when it is not one from 1 to 50.
    int Number() const { return FNumber; }

    void NormalSettingsDone();
    void FirstPassPrinted();
    void BorderlessSettingsDone();
    void TimerElapsed();
    void SecondPassPrinted();
    void NumberEdited(const QString& text);

private:
    int FPanel = 1;
    int FBold = 1;
    bool FDruckenNormal = false;
    bool FDruckenRandlos = false;
    bool FTimer = false;
    int FNumber = 0;
};

// The calibration number in the text: an integer from 1 to 50 (blanks
// around it allowed), else 0.
int CalibrationNumber(const QString& text);
