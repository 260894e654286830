#pragma once

#include <QComboBox>
#include <QStringList>

// The font-name box of the text and calendar panels: it offers the installed
// font families (read once per run and shared by every box) and reports the
// family the user picks. A name that is not installed, such as the font of
// a text made on another computer, is still shown as it is stored, so
// looking at a text never changes its font.
class TFontNameCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TFontNameCombo(QWidget* parent = nullptr);

    // Shows the name without reporting it; a name missing from the installed
    // list is shown as an extra entry at the top until another is shown.
    void SetFontName(const QString& name);
    QString FontName() const { return currentText(); }

    // The installed families, sorted, read on first use.
    static const QStringList& InstalledFamilies();

signals:
    // The user chose a family from the list or typed one and pressed Enter.
    void fontNameChosen(const QString& name);

private:
    void RemoveMissingEntry();

    bool FHasMissingEntry = false;
    bool FSetting = false;
};
