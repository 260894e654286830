#include "editor/ui/SubForm.h"

#include <QLayout>
#include <QVBoxLayout>

TSubForm::TSubForm(QWidget* page, const QString& formClass)
    : QWidget(page)
    , TLocalizerForm(this, formClass)
{
    setObjectName(formClass.mid(1));
    // The tab page paints the background; the panel only places controls
    // on it.
    setAutoFillBackground(false);
    if (page) {
        QLayout* layout = page->layout();
        if (!layout) {
            layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(this);
    }
}

void TSubForm::FinishCreation()
{
    InitLocalizer();
    show();
}
