#pragma once

#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

// Folder and resolution of "Seiten als Bilder exportieren...".
class TExportImagesDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TExportImagesDlg(QWidget* parent, const QString& folder, int dpi);
    QString Folder() const;
    int Dpi() const;

private:
    QLineEdit* edtOrdner;
    QSpinBox* edtAufloesung;
};
