#pragma once

#include "base/Colors.h"
#include "editor/EditController.h"
#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TVQColorButton;

// The frames dialog: colour and width of a picture frame's border.
class TBildRahmen : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    // The widths offered, in millimetres, in list order.
    static constexpr float kWidths[] = {0, 0.18f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 2.0f, 5.0f};

    explicit TBildRahmen(QWidget* parent = nullptr);

    void SetColor(TColor color);
    TColor GetColor() const;
    // Selects the entry whose text is the width's text; none when no entry
    // has it (a width the list does not offer).
    void SetWidth(float mm);
    // 0 when nothing is selected.
    float GetWidth() const;
    std::optional<float> SelectedWidth() const;
    // "%.2f mm" with the user's decimal separator; "-ohne-" (translated)
    // for 0.
    QString WidthText(float mm) const;
    // What OK gives the frame: the colour, and the width only when one is
    // selected, so that a width the list lacks is kept.
    void Result(TColor& color, float& width) const;

    TVQColorButton* ColorButton() const { return FColor; }
    QComboBox* cbDicke = nullptr;

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;

private:
    void FillWidths();

    TVQColorButton* FColor = nullptr;
};

// The frames dialog behind the edit controller's interface, owned by the
// window of the given widget.
class TBildRahmenRunner : public IFrameDialog {
public:
    explicit TBildRahmenRunner(QWidget* owner) : FOwner(owner) {}
    bool Run(TColor& color, float& width) override;

private:
    QWidget* FOwner;
};
