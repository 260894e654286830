/*
 * Moves the calibration through a fixed order: normal settings, the first pass, borderless
 * settings, a timer, the second pass, then typing the number. Each event method checks the current
 * panel and its enabling flag first and otherwise does nothing, so a call that comes too early or
 * twice changes nothing.
 */
#include "printing/CalibrationSteps.h"

namespace {

constexpr int kHighestNumber = 50;

} // namespace

void TCalibrationSteps::NormalSettingsDone()
{
    if (FPanel != 1)
        return;
    FBold = 2;
    FDruckenNormal = true;
}

void TCalibrationSteps::FirstPassPrinted()
{
    if (FPanel != 1 || !FDruckenNormal)
        return;
    FPanel = 2;
    FBold = 3;
    FDruckenRandlos = false;
}

void TCalibrationSteps::BorderlessSettingsDone()
{
    if (FPanel != 2)
        return;
    FBold = 4;
    FDruckenRandlos = true;
    FTimer = true;
}

void TCalibrationSteps::TimerElapsed()
{
    if (!FTimer)
        return;
    FTimer = false;
    // The caption moves on only if no later step has happened since the timer started.
    if (FPanel == 2 && FBold == 4)
        FBold = 5;
}

void TCalibrationSteps::SecondPassPrinted()
{
    if (FPanel != 2 || !FDruckenRandlos)
        return;
    FPanel = 3;
    FBold = 6;
    FTimer = false;
    // Clears the number so the finish button stays off until a valid number is typed on panel 3.
    FNumber = 0;
}

void TCalibrationSteps::NumberEdited(const QString& text)
{
    FNumber = CalibrationNumber(text);
}

int CalibrationNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Only digits: toInt would also take a sign.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    // For example, " 12 " gives 12, while "51", "0" and "" give 0 (for "", toInt fails).
    return ok && n >= 1 && n <= kHighestNumber ? n : 0;
}
