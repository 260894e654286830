#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "printing/CalibrationSteps.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class TPrinterSupport;

// Measures how far the printer's borderless output lies from its normal
// output: the user prints the sheet once normally and once borderless on
// the same paper and reads the number where the two meet. Ends with OK
// through "Fertig"; the printer's settings are left changed, the caller
// restores them.
class TKalibrierung : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TKalibrierung(QWidget* parent, TPrinterSupport& support);

    QStackedWidget* Panels;
    QLabel* lblSchritt[6];
    QPushButton* BtnDruckerEinstellungNormal;
    QPushButton* BtnDruckenNormal;
    QPushButton* BtnDruckerEinstellungRandlos;
    QPushButton* BtnDruckenRandlos;
    QLineEdit* edKalibrierung;
    QPushButton* BtnFertig;
    QTimer* Timer1;

    const TCalibrationSteps& Steps() const { return FSteps; }
    // The number typed; 0 when it is not one from 1 to 50.
    int CalibrationNumber() const { return FSteps.Number(); }

    // Each raises when the printer refuses; the step then stays.
    void BtnDruckerEinstellungNormalClick();
    void BtnDruckenNormalClick();
    void BtnDruckerEinstellungRandlosClick();
    void BtnDruckenRandlosClick();
    void Timer1Timer();

protected:
    void RegisterTexts() override;

private:
    void PrepareA4(bool borderless);
    void PrintPass(int pass);
    void ShowSteps();

    TPrinterSupport& Support;
    TCalibrationSteps FSteps;
};

// Runs the calibration over the printer support; the number when it ended
// with OK.
std::optional<int> RunKalibrierung(QWidget* owner, TPrinterSupport& support);
