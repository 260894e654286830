#pragma once

#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TPrinterSupport;

// The selected printer's own settings as its print server offers them:
// paper (borderless papers listed on their own), paper type and source,
// quality, colour, two-sided printing and resolution. The settings change
// only on OK.
class TPrinterPropertiesDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TPrinterPropertiesDlg(QWidget* parent, TPrinterSupport& support);

    QLabel* lblDrucker;
    QComboBox* cbPapier;
    QComboBox* cbPapierart;
    QComboBox* cbPapierzufuhr;
    QComboBox* cbQualitaet;
    QComboBox* cbBeidseitig;
    QComboBox* cbAufloesung;
    QCheckBox* chkFarbe;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;

    // Writes the choices into the printer's settings and closes.
    void BtnOKClick();

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;

private:
    void FillOption(QComboBox* box, const QString& option);

    TPrinterSupport& Support;
};

// The properties dialog for TPrinterSupport::SetPropertiesDialog.
bool ShowPrinterPropertiesDlg(TPrinterSupport& support, QWidget* owner);
