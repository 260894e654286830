#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "printing/FoldShift.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class TPrinterSupport;

// Moves the edge where the two pictures of a borderless spread meet, by
// hand in tenths of a millimetre or by measuring the printer. OK keeps the
// shift (Shift()), Cancel drops it.
class TDruckpositionKnickDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    explicit TDruckpositionKnickDlg(QWidget* parent);

    QLabel* lblErklaerung;
    QWidget* imgStosskante;
    QLabel* lblStosskante;
    QToolButton* BtnNachLinks;
    QLabel* lblVerschiebung;
    QToolButton* BtnNachRechts;
    QPushButton* BtnJustage;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;

    float Shift() const { return Fold.Shift(); }
    // Refuses values that are not finite and keeps the engine's limits.
    void SetShift(float shift);

    // The printer calibrated; the program's by default.
    TPrinterSupport* Support = nullptr;
    // Runs the calibration and gives its number, nothing when it was
    // cancelled; by default the calibration dialog. Tests replace it.
    std::function<std::optional<int>(QWidget* owner)> Calibrate;
    // The printer and its settings are the same afterwards, however the
    // calibration ends.
    void BtnJustageClick();

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateShift();

    TFoldShift Fold;
};
