#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "imaging/RetouchDialogs.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class TFilterPic;
class TFilterSlider;

// What the three filter dialogs share: the before and after previews, one
// slider per filter parameter, reset, OK and cancel, and the progress bar
// that follows the filter of the full picture on OK.
class TDlgFilter : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TFilterPic* panAlt;
    TFilterPic* panNeu;
    std::vector<TFilterSlider*> Sliders;
    std::vector<QLabel*> Labels;
    QPushButton* BtnReset;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;
    QProgressBar* ProgressBar;

    TRetouchDialog Kind() const { return FKind; }
    // The full picture, filtered in place on OK, and the angle at which the
    // previews show it.
    void SetPicture(const QImage& bitmap, int angle);
    const QImage& Picture() const { return Full; }
    std::vector<double> Values() const;

    // A fresh copy of the before preview, filtered with the sliders' values.
    void UpdatePreview();
    // Filters the full picture (the progress bar follows) and closes with
    // OK. Settings that change nothing close without filtering.
    void BtnOKClick();
    // Every slider back to its initial value.
    void BtnResetClick();

protected:
    TDlgFilter(QWidget* parent, TRetouchDialog kind, const QString& formClass);
    // Places the previews, sliders, labels and buttons; extra buttons of
    // a dialog follow "Zurücksetzen".
    void Arrange(const std::vector<QPushButton*>& extra = {});
    QPushButton* AddButton(const char* name, const char* caption);
    double Scale() const { return FScale; }

private:
    TRetouchDialog FKind;
    QImage Full;
    double FScale = 1;
};

class TDlgFilterHKIG : public TDlgFilter {
    Q_OBJECT
public:
    explicit TDlgFilterHKIG(QWidget* parent = nullptr);
};

class TDlgFilterHSL : public TDlgFilter {
    Q_OBJECT
public:
    explicit TDlgFilterHSL(QWidget* parent = nullptr);
};

class TDlgFilterSWCol : public TDlgFilter {
    Q_OBJECT
public:
    explicit TDlgFilterSWCol(QWidget* parent = nullptr);
    QPushButton* BtnSchwarzWeiss;
    // Saturation to the bottom: black and white.
    void BtnSchwarzWeissClick();
};
