#pragma once

#include "base/Colors.h"
#include "editor/EditController.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class TFBElement;
class TFBPictureElement;
class TMulticaster;
class TFBPage;
class TUndoItem;

// Who may act: the panels change their frame only while it is the view's
// selection, so a button pressed on a stale panel never reaches a frame
// the user no longer sees. None: always allowed (tests, benchmarks).
using TSelectionQuery = std::function<const TFBElement*()>;

// The x of the traffic-light cell (16 × 32) for a print resolution: grey
// (48) for none, red (0) below 100 dpi, yellow (16) below 200, else green.
int TrafficLightCell(int resolution);
// The four 16 × 32 cells side by side (red, yellow, green lit; grey without
// lamps), 24-bit with magenta where the background shows through.
QImage TrafficLightStrip();
// One cell with its magenta made transparent, ready to paint.
QImage TrafficLightImage(int cell);

// The grip on a splitter handle (orientation: the splitter's, as
// QSplitterHandle gives it): a 5-pixel strip of at most 100 pixels centred
// along the handle; empty when the handle is too short to carry one.
QRect SplitterGripRect(Qt::Orientation orientation, QSize client);

// What the picture panel shows and does, without its widgets. The panel
// reports as `sender`; frames are not owned and are forgotten with
// SetElement(nullptr) before they may be freed.
class TPicturePanelLogic {
public:
    TPicturePanelLogic(TMulticaster* caster, const void* sender) : FCaster(caster), FSender(sender) {}

    void SetSelectionQuery(TSelectionQuery query) { FSelection = std::move(query); }

    void SetElement(TFBPictureElement* frame);
    TFBPictureElement* Element() const { return FFrame; }
    // The element-changed notice of another sender: true when it concerns
    // this panel's frame (the caller then refreshes).
    bool Concerns(const TFBElement* element) const;

    // The slider and the three buttons act only on a frame with a picture.
    bool ControlsEnabled() const;
    // The frame's zoom in slider units (100..400); 100 without a frame.
    int SliderValue() const;
    // "%d dpi" (translated in the panel's section) with the print
    // resolution; empty without a picture.
    QString DpiText() const;
    // The traffic-light cell; none without a frame.
    std::optional<int> TrafficCell() const;

    // The user moved the slider: the frame takes the zoom and it is reported.
    void ZoomTo(int position);
    // A mouse press on the slider, before it moves: one zoom record.
    void SliderPressed();
    // The release: the press's record goes again when it is still on top and
    // the frame is where it was at the press.
    void SliderReleased();
    // A quarter turn; left is counter-clockwise.
    void Turn(bool left);
    // Runs a filter dialog through the runner; a cancelled one leaves the
    // undo stack as it was. True when the picture changed.
    bool Filter(TPictureFilter filter, const TFilterRunner& runner);

private:
    bool CanAct() const;
    void Report();

    TMulticaster* FCaster;
    const void* FSender;
    TSelectionQuery FSelection;
    TFBPictureElement* FFrame = nullptr;
    // The zoom record of the current press, compared with the stack's top
    // only, never followed.
    const TUndoItem* FPressRecord = nullptr;
    float FPressZoom = 0, FPressOffsetX = 0, FPressOffsetY = 0;
};

// What the colour-area panel shows and does.
class TColorAreaPanelLogic {
public:
    using TAsk = std::function<bool(TColor& color)>;

    TColorAreaPanelLogic(TMulticaster* caster, const void* sender) : FCaster(caster), FSender(sender) {}

    void SetSelectionQuery(TSelectionQuery query) { FSelection = std::move(query); }
    // The colour question; AskColor by default.
    void SetAsk(TAsk ask) { FAsk = std::move(ask); }

    // Reads the colour from the picture's first pixel; a frame whose
    // picture cannot be read shows no colour.
    void SetElement(TFBElement* element);
    TFBElement* Element() const { return FElement; }
    bool Concerns(const TFBElement* element) const { return element && element == FElement; }

    std::optional<TColor> Color() const { return FColor; }
    // The red, green and blue labels; empty without a colour.
    QString ComponentText(int component) const;

    // Asks for a new colour and gives it to the frame; true when it changed.
    bool ChangeColor();

private:
    TMulticaster* FCaster;
    const void* FSender;
    TSelectionQuery FSelection;
    TAsk FAsk;
    TFBElement* FElement = nullptr;
    std::optional<TColor> FColor;
};
