/*
 * The picture panel. Its zoom slider, its quarter-turn buttons and its filter menu all act on a
 * TPicturePanelLogic, which holds the frame and does the work. Each user action runs inside
 * RunCommand and then refreshes the dpi text and the traffic light. Whether the controls are
 * enabled, and the slider position, come from the logic in Refresh, which runs after any change of
 * frame. Presses and releases on the slider are caught by an event filter, so the logic can
 * bracket a drag between SliderPressed and SliderReleased. Setting the slider from code is blocked
 * from signalling, so it is never taken for a user zoom.
 */
#include "editor/ui/SFormBild.h"

#include "base/ui/Command.h"
#include "editor/ui/PanelGlyphs.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace {

// The traffic light: the cell for the panel's frame, nothing without one.
class TAmpel : public QWidget {
public:
    // The widget keeps a reference to the logic, not a copy; it paints whatever cell the logic
    // reports at the time of each paint event.
    TAmpel(const TPicturePanelLogic& logic, QWidget* parent) : QWidget(parent), FLogic(logic) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (const std::optional<int> cell = FLogic.TrafficCell()) {
            QPainter p(this);
            p.drawImage(0, 0, TrafficLightImage(*cell));
        }
    }

private:
    const TPicturePanelLogic& FLogic;
};

QToolButton* PanelButton(QWidget* parent, const char* name, const char* caption, TPanelGlyph glyph, QRect at)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(caption));
    button->setIcon(PanelGlyph(glyph));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setGeometry(at);
    return button;
}

QAction* FilterItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

} // namespace

TSFormBild::TSFormBild(TMulticaster* caster, QWidget* page)
    : TSubForm(page, QStringLiteral("TSFormBild"))
    , FLogic(caster, this)
{
    ZoomTrackbar = new QSlider(Qt::Horizontal, this);
    ZoomTrackbar->setObjectName(QStringLiteral("ZoomTrackbar"));
    ZoomTrackbar->setGeometry(8, 25, 253, 32);
    // The slider works in the logic's units, from 100 to 400. Page steps of 10 are what a click
    // beside the thumb moves.
    ZoomTrackbar->setRange(100, 400);
    ZoomTrackbar->setValue(100);
    ZoomTrackbar->setPageStep(10);
    ZoomTrackbar->setTickPosition(QSlider::NoTicks);
    ZoomTrackbar->setFocusPolicy(Qt::ClickFocus);
    // The filter sees the slider's mouse presses before the slider does; see eventFilter.
    ZoomTrackbar->installEventFilter(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(106, 7, 18, 18);
    // The glyph is rendered at the screen's device pixel ratio, so the 18-pixel picture is sharp
    // on high-density screens.
    Image1->setPixmap(PanelGlyph(TPanelGlyph::Magnifier).pixmap(QSize(18, 18), devicePixelRatioF()));
    Label1 = new QLabel(QStringLiteral("Zoom"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(128, 9);
    Label1->adjustSize();

    pbAmpel = new TAmpel(FLogic, this);
    pbAmpel->setObjectName(QStringLiteral("pbAmpel"));
    pbAmpel->setGeometry(288, 11, 16, 32);
    lbldpi = new QLabel(this);
    lbldpi->setObjectName(QStringLiteral("lbldpi"));
    lbldpi->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Centred under the light, wide enough for "1234 dpi".
    lbldpi->setGeometry(296 - 30, 47, 60, 16);

    // These start at 85 pixels each from x = 340; AfterTranslate lays them out again once the
    // captions are known.
    BtnBildDrehenLinks = PanelButton(this, "BtnBildDrehenLinks", "Links drehen", TPanelGlyph::TurnLeft, {340, 4, 85, 60});
    BtnBildDrehenRechts =
        PanelButton(this, "BtnBildDrehenRechts", "Rechts drehen", TPanelGlyph::TurnRight, {425, 4, 85, 60});
    BtnBildFilter = PanelButton(this, "BtnBildFilter", "Filter", TPanelGlyph::Filter, {510, 4, 85, 60});

    pmBildFilter = new QMenu(this);
    pmBildFilter->setObjectName(QStringLiteral("pmBildFilter"));
    mnuHKIG = FilterItem(pmBildFilter, "mnuHKIG", "Helligkeit, Kontrast, Intensität, Gamma...");
    mnuHSL = FilterItem(pmBildFilter, "mnuHSL", "Farbton, Sättigung, Helligkeit...");
    mnuSWCol = FilterItem(pmBildFilter, "mnuSWCol", "Schwarz-Weiß, Kolorieren...");
    mnuRedEye = FilterItem(pmBildFilter, "mnuRedEye", "Rote Augen entfernen...");

    // Every value change, whether by dragging, paging or the keyboard, becomes one command that
    // zooms and then refreshes the resolution, because zoom changes the effective dpi.
    connect(ZoomTrackbar, &QSlider::valueChanged, this, [this](int value) {
        RunCommand([this, value] {
            FLogic.ZoomTo(value);
            RefreshResolution();
        });
    });
    // Both turn buttons share this lambda; only the direction differs.
    const auto turn = [this](bool left) {
        RunCommand([this, left] {
            FLogic.Turn(left);
            RefreshResolution();
        });
    };
    connect(BtnBildDrehenLinks, &QToolButton::clicked, this, [turn] { turn(true); });
    connect(BtnBildDrehenRechts, &QToolButton::clicked, this, [turn] { turn(false); });
    connect(BtnBildFilter, &QToolButton::clicked, this,
            [this] { pmBildFilter->popup(BtnBildFilter->mapToGlobal(QPoint(0, BtnBildFilter->height()))); });
    connect(mnuHKIG, &QAction::triggered, this, [this] { RunFilter(TPictureFilter::HKIG); });
    connect(mnuHSL, &QAction::triggered, this, [this] { RunFilter(TPictureFilter::HSL); });
    connect(mnuSWCol, &QAction::triggered, this, [this] { RunFilter(TPictureFilter::SWCol); });
    connect(mnuRedEye, &QAction::triggered, this, [this] { RunFilter(TPictureFilter::RoteAugen); });

    // Refresh must come after the controls exist; with no frame set yet, it leaves the controls
    // disabled if the logic says so.
    Refresh();
    FinishCreation();
}

void TSFormBild::RegisterTexts()
{
    // The "%d dpi" pattern is registered only when a localizer exists, so it can be translated.
    if (HasLocalizer())
        Localizer().RegisterFormText(FormClass(), QStringLiteral("%d dpi"));
}

void TSFormBild::AfterTranslate()
{
    // 85 pixels each unless a caption needs more (large fonts, longer
    // translations): then the row grows instead of eliding the caption.
    int x = 340;
    // For example, if the second caption needs 97 pixels, the buttons span 340–425, 425–522 and
    // 522–607.
    for (QToolButton* button : {BtnBildDrehenLinks, BtnBildDrehenRechts, BtnBildFilter}) {
        const int width = std::max(85, button->sizeHint().width());
        button->setGeometry(x, 4, width, 60);
        x += width;
    }
    // A translated dpi text may change too, so it is shown again.
    RefreshResolution();
}

void TSFormBild::SetElement(TFBPictureElement* frame)
{
    FLogic.SetElement(frame);
    // A frame without a picture chosen after one with must not keep the
    // old resolution or live buttons.
    Refresh();
}

void TSFormBild::ElementChanged(TFBPage*, TFBElement* element)
{
    // Events for other elements are ignored; only the panel's own frame refreshes it.
    if (FLogic.Concerns(element))
        Refresh();
}

void TSFormBild::ShowZoom()
{
    // Showing the frame's zoom is no change by the user.
    const QSignalBlocker block(ZoomTrackbar);
    ZoomTrackbar->setValue(FLogic.SliderValue());
}

void TSFormBild::Refresh()
{
    const bool enabled = FLogic.ControlsEnabled();
    // Only the slider and the three buttons follow the logic's enabled state; the labels and the
    // light stay as they are.
    for (QWidget* control : {static_cast<QWidget*>(ZoomTrackbar), static_cast<QWidget*>(BtnBildDrehenLinks),
                             static_cast<QWidget*>(BtnBildDrehenRechts), static_cast<QWidget*>(BtnBildFilter)})
        control->setEnabled(enabled);
    ShowZoom();
    RefreshResolution();
}

void TSFormBild::RefreshResolution()
{
    // repaint draws the label at once, whereas update only schedules the traffic light.
    lbldpi->setText(FLogic.DpiText());
    lbldpi->repaint();
    pbAmpel->update();
}

void TSFormBild::RunFilter(TPictureFilter filter)
{
    RunCommand([this, filter] {
        // FFilters is passed on for the logic to run the chosen filter dialog; the filter may
        // change the picture's resolution.
        FLogic.Filter(filter, FFilters);
        RefreshResolution();
    });
}

bool TSFormBild::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ZoomTrackbar) {
        // The record must hold the zoom from before the press: a click
        // beside the thumb already pages while the press is handled.
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A release is passed to the logic even when the slider is disabled, so a drag that
            // began while it was enabled still ends; a press counts only on an enabled slider.
            if (type == QEvent::MouseButtonRelease)
                RunCommand([this] { FLogic.SliderReleased(); });
            else if (ZoomTrackbar->isEnabled())
                RunCommand([this] { FLogic.SliderPressed(); });
        }
    }
    // The event is never swallowed here, so the slider still handles the press and release itself.
    return TSubForm::eventFilter(watched, event);
}
