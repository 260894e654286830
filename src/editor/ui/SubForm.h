#pragma once

#include "i18n/ui/LocalizerForm.h"

#include <QWidget>

// The base of the docked panels below the view: a borderless child form
// that fills its tab page, shows the page's background through and follows
// language switches. The text and calendar panels derive from it too.
class TSubForm : public QWidget, public TLocalizerForm {
    Q_OBJECT
public:
    // formClass names the panel's section in the language tables.
    TSubForm(QWidget* page, const QString& formClass);

protected:
    // Derived panels call this last in their constructor, when all their
    // named controls exist.
    void FinishCreation();
};
