#pragma once

#include "browser/ui/VQListview.h"
#include "model/ZadoveroDocumentHelper.h"

// The page templates that fit the document, each drawn on its style's
// colour; dragged onto a page they re-lay its frames.
class TPageTemplateListview : public TVQListview {
    Q_OBJECT
public:
    explicit TPageTemplateListview(QWidget* parent);

    // Refills the list (FillLayoutList) and shows it from the top.
    void Fill(TFBLayoutTypen types, int style, bool onlyStyle);
    void Clear();
    const TFBPageTemplateList& Templates() const { return List; }

    QMimeData* CreateDragData() override;
    QString ItemHint(int index) const override;

protected:
    void DrawListItem(QPainter& p, int index, const QRect& r, unsigned state) override;

private:
    TFBPageTemplateList List;
};

// The named fills and the user's own colour.
class TColorListView : public TVQListview {
    Q_OBJECT
public:
    explicit TColorListView(QWidget* parent);

    // Builds the list again (FillColorList), e.g. with the names of a new
    // language; the focused entry stays.
    void Rebuild();
    const TFBColorList& Colors() const { return List; }

    QMimeData* CreateDragData() override;
    QString ItemHint(int index) const override;

protected:
    void DrawListItem(QPainter& p, int index, const QRect& r, unsigned state) override;

private:
    TFBColorList List;
};
