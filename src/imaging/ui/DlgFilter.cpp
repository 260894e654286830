/*
 * The three filter dialogs, built on a shared base. The constructor creates the before and after
 * previews, one slider and label per entry of FilterDialogSliders, the buttons and the progress
 * bar. A subclass then adds its own buttons and calls Arrange, which places everything at the
 * screen's scale and starts the localizer. SetPicture keeps the full picture and feeds the before
 * preview. Every slider change, reset or new picture filters a copy of the before preview into the
 * after preview. OK filters the full picture in place unless the values are an identity, then
 * accepts; Picture() returns the result.
 */
#include "imaging/ui/DlgFilter.h"

#include "base/Arith.h"
#include "base/WaitCursor.h"
#include "base/ui/Command.h"
#include "imaging/ui/FilterPic.h"
#include "imaging/ui/FilterSlider.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Slider changes wait this long, so a dragged thumb refilters the preview
// only when it rests.
constexpr int SliderDelayMs = 40;

// The layout in pixels at 96 dpi.
constexpr int DialogWidth = 625;
constexpr int DialogHeight = 445;
constexpr int PreviewWidth = 300;
constexpr int PreviewHeight = 225;
constexpr int Margin = 8;
constexpr int SliderX = 90;
// Arrange indexes this by slider, so a dialog can have at most four sliders.
constexpr int SliderY[] = {250, 280, 310, 340};
constexpr int SliderWidth = 510;
constexpr int SliderHeight = 30;
constexpr int ButtonY = 384;
constexpr int ButtonHeight = 25;
constexpr int ButtonWidth = 90;
constexpr int WideButtonWidth = 110;
constexpr int ProgressY = 421;
constexpr int ProgressHeight = 16;

} // namespace

TDlgFilter::TDlgFilter(QWidget* parent, TRetouchDialog kind, const QString& formClass)
    : QDialog(parent)
    , TLocalizerForm(this, formClass)
    , FKind(kind)
{
    // The form class without its first character, e.g. "TDlgFilterHKIG" gives "DlgFilterHKIG".
    setObjectName(formClass.mid(1));
    setWindowTitle(QStringLiteral("Bildnachbearbeitung"));
    // Never below 1. At 144 dpi it is 1.5, so the width 625 becomes RoundHalfEven(937.5) = 938.
    FScale = std::max(1.0, logicalDpiX() / 96.0);

    panAlt = new TFilterPic(this);
    panAlt->setObjectName(QStringLiteral("panAlt"));
    panNeu = new TFilterPic(this);
    panNeu->setObjectName(QStringLiteral("panNeu"));

    for (const TFilterSliderSpec& row : FilterDialogSliders(kind)) {
        auto* slider = new TFilterSlider(this);
        slider->setObjectName(QString::fromLatin1(row.Name));
        slider->SetSliderMode(row.Mode);
        slider->SetPosition(row.Initial);
        slider->SetChangeDelay(SliderDelayMs);
        // Because of the change delay, this runs once the thumb rests rather than on every step of
        // a drag.
        slider->OnChange = [this] { UpdatePreview(); };
        auto* label = new QLabel(QString::fromUtf8(row.Label), this);
        // "lbl" followed by the slider's name without its first two characters.
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(row.Name).mid(2));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With the buddy set, the label's shortcut moves focus to the slider.
        label->setBuddy(slider);
        Sliders.push_back(slider);
        Labels.push_back(label);
    }

    BtnReset = AddButton("BtnReset", "Zurücksetzen");
    BtnOK = AddButton("BtnOK", "OK");
    BtnOK->setDefault(true);
    BtnAbbrechen = AddButton("BtnAbbrechen", "Abbrechen");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    connect(BtnReset, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnResetClick(); }); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnOKClick(); }); });
    // Cancel closes directly, with no filtering and no command wrapper.
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* TDlgFilter::AddButton(const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not take over Enter, which stays with OK.
    button->setAutoDefault(false);
    return button;
}

void TDlgFilter::Arrange(const std::vector<QPushButton*>& extra)
{
    const auto s = [this](int v) { return RoundHalfEven(v * FScale); };
    setFixedSize(s(DialogWidth), s(DialogHeight));
    panAlt->setGeometry(s(Margin), s(Margin), s(PreviewWidth), s(PreviewHeight));
    panNeu->setGeometry(s(DialogWidth - Margin - PreviewWidth), s(Margin), s(PreviewWidth),
                        s(PreviewHeight));
    for (std::size_t i = 0; i < Sliders.size(); ++i) {
        TFilterSlider* slider = Sliders[i];
        const int y = s(SliderY[i]);
        // The height is at least the slider's size hint, so a large font does not squeeze it.
        slider->setGeometry(s(SliderX), y, s(SliderWidth),
                            std::max(s(SliderHeight), slider->sizeHint().height()));
        // The label stands level with the slider's edit.
        Labels[i]->setGeometry(s(Margin), y, s(SliderX - Margin - 6), slider->Edit()->height());
    }
    // Reset comes first, then any extra buttons of the subclass, each WideButtonWidth + Margin
    // apart starting at SliderX.
    std::vector<QPushButton*> left{BtnReset};
    left.insert(left.end(), extra.begin(), extra.end());
    int x = s(SliderX);
    for (QPushButton* b : left) {
        b->setGeometry(x, s(ButtonY), s(WideButtonWidth), s(ButtonHeight));
        x += s(WideButtonWidth + Margin);
    }
    const int right = s(DialogWidth - Margin);
    // Cancel sits at the right margin, and OK one button width plus a margin to its left.
    BtnAbbrechen->setGeometry(right - s(ButtonWidth), s(ButtonY), s(ButtonWidth), s(ButtonHeight));
    BtnOK->setGeometry(right - s(2 * ButtonWidth + Margin), s(ButtonY), s(ButtonWidth),
                       s(ButtonHeight));
    ProgressBar->setGeometry(s(Margin), s(ProgressY), s(DialogWidth - 2 * Margin), s(ProgressHeight));
    // Runs last, once every widget, including a subclass's extra buttons, exists and has its
    // object name.
    InitLocalizer();
}

std::vector<double> TDlgFilter::Values() const
{
    std::vector<double> values;
    // The constructor pushed the sliders in FilterDialogSliders order, so these values line up
    // with what ApplyFilterDialog expects.
    for (const TFilterSlider* slider : Sliders)
        values.push_back(slider->Position());
    return values;
}

void TDlgFilter::SetPicture(const QImage& bitmap, int angle)
{
    // Kept as stored. The angle affects only the before preview, and OK filters this unturned
    // picture.
    Full = bitmap;
    panAlt->SetPicture(bitmap, angle);
    // Shows at once what OK would do (the black-and-white dialog starts
    // tinted).
    UpdatePreview();
}

void TDlgFilter::UpdatePreview()
{
    QImage after = panAlt->GetCopy();
    // A null copy, when no picture is set, goes to the after preview as is. Identity values skip
    // the filter and only copy the preview.
    if (!after.isNull() && !IsIdentityFilter(FKind, Values()))
        ApplyFilterDialog(FKind, after, Values());
    panNeu->SetImage(after);
}

void TDlgFilter::BtnOKClick()
{
    // With identity values the picture stays untouched and the dialog simply accepts.
    if (!IsIdentityFilter(FKind, Values())) {
        // The bar is repainted at once; no events are processed meanwhile,
        // so nothing (not even OK again) can happen during the filter.
        TProgressThrottle progress([this](int percent) {
            ProgressBar->setValue(std::clamp(percent, 0, 100));
            ProgressBar->repaint();
        });
        // The wait cursor is shown for HSL and SWCol only, and is restored when this scope ends.
        std::optional<TWaitCursor> wait;
        if (FKind != TRetouchDialog::HKIG)
            wait.emplace();
        // std::ref hands the filter this one throttle rather than a copy, so its last shown
        // percentage and time carry across calls. If the filter raises, accept() is not reached.
        ApplyFilterDialog(FKind, Full, Values(), std::ref(progress));
    }
    accept();
}

void TDlgFilter::BtnResetClick()
{
    const std::vector<TFilterSliderSpec>& specs = FilterDialogSliders(FKind);
    // Sliders and specs have the same count and order, since both come from
    // FilterDialogSliders(FKind).
    for (std::size_t i = 0; i < Sliders.size(); ++i)
        Sliders[i]->SetPosition(specs[i].Initial);
    UpdatePreview();
}

TDlgFilterHKIG::TDlgFilterHKIG(QWidget* parent)
    : TDlgFilter(parent, TRetouchDialog::HKIG, QStringLiteral("TDlgFilterHKIG"))
{
    // Each subclass calls Arrange at the end of its constructor, after any changes of its own.
    Arrange();
}

TDlgFilterHSL::TDlgFilterHSL(QWidget* parent)
    : TDlgFilter(parent, TRetouchDialog::HSL, QStringLiteral("TDlgFilterHSL"))
{
    panAlt->SetBackground(Qt::black);
    panNeu->SetBackground(Qt::black);
    Arrange();
}

TDlgFilterSWCol::TDlgFilterSWCol(QWidget* parent)
    : TDlgFilter(parent, TRetouchDialog::SWCol, QStringLiteral("TDlgFilterSWCol"))
{
    panAlt->SetBackground(Qt::black);
    panNeu->SetBackground(Qt::black);
    // Created before Arrange, so Arrange places it right after Reset.
    BtnSchwarzWeiss = AddButton("BtnSchwarzWeiss", "Schwarz/Weiß");
    connect(BtnSchwarzWeiss, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnSchwarzWeissClick(); }); });
    Arrange({BtnSchwarzWeiss});
}

void TDlgFilterSWCol::BtnSchwarzWeissClick()
{
    // Sliders.at raises when the dialog has fewer than two sliders. The preview is refreshed
    // directly after the slider is set.
    Sliders.at(1)->SetPosition(TFilterSliderModel::Minimum(smLinear));
    UpdatePreview();
}
