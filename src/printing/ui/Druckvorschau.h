#pragma once

#include "i18n/ui/LocalizerForm.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QCheckBox;
class QPushButton;
class QScrollArea;
class TFBDocument;

// The sheets of a book side by side as they will be printed, each with a
// "Drucken" check box. OK writes the boxes into the sheet bits; Cancel
// leaves them.
class TDruckvorschau : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TDruckvorschau(QWidget* parent, TFBDocument& document, std::vector<bool>& sheets);

    QScrollArea* sb;
    QWidget* pb;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;
    std::vector<QCheckBox*> Checks;

    int SheetCount() const { return int(Checks.size()); }
    int Current() const { return FCurrent; }
    // A click at x in the paint box: that sheet becomes current, shows
    // whole and toggles.
    void ClickAt(int x);
    void SetCurrent(int sheet);

    void accept() override;

    // Called by the paint box.
    void PaintCells(QWidget& box, const QRect& exposed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void RegisterTexts() override;
    void AfterTranslate() override;

private:
    void PlaceChecks();
    int ClientHeight() const;

    TFBDocument& Document;
    std::vector<bool>& Sheets;
    int FCurrent = -1;
    // Painted cells, dropped when the current sheet or the size changes.
    std::vector<QImage> Cache;
};
