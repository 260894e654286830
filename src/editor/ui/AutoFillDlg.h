#pragma once

#include "editor/AutoFill.h"
#include "i18n/ui/LocalizerForm.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFBDocument;
class TFBMainView;
class TMulticaster;

// "Automatisch füllen": which photos (the browser's selection or a
// folder), in which order, where to, and how many on a page at most. Says
// before it starts what will not fit or which pages will be added.
class TAutoFillDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    // selection: the browser's selected photos (none: a folder is asked
    // for); currentPage: where "from the current page" starts.
    TAutoFillDlg(QWidget* parent, const TFBDocument& document, const QStringList& selection, int currentPage,
                 const QString& folder = QString());

    TAutoFillOptions Options() const;
    // The photos chosen: the selection, or the folder's pictures.
    QStringList Files() const;
    QString Forecast() const;

    QRadioButton* rbSelection = nullptr;
    QRadioButton* rbFolder = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QComboBox* cbOrder = nullptr;
    QComboBox* cbRange = nullptr;
    QCheckBox* chkAddPages = nullptr;
    QSpinBox* sePerPage = nullptr;
    QLabel* lblForecast = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void AfterTranslate() override;

private:
    void ChooseFolder();
    void UpdateForecast();

    const TFBDocument& FDocument;
    QStringList FSelection;
    int FCurrentPage = 0;
};

// Asks with the dialog, then fills the document the view shows as one
// undo step, with a cancellable progress window; names the photos that
// could not be read. The page strip and the menus call it. True when the
// document changed.
bool RunAutoFill(QWidget* parent, TFBDocument& document, TFBMainView& view, TMulticaster* caster,
                 const QStringList& selection = {}, const QString& folder = QString());
