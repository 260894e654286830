#pragma once

// The retouch dialogs seen from below the user interface: which dialogs
// there are, the way to run one (installed by the user interface, scripted
// by tests), and what the filter dialogs do with their slider values and
// previews, headless so that tests and benchmarks run it without widgets.

#include "imaging/FilterSliderModel.h"
#include "imaging/PictureFilter.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

enum class TRetouchDialog {
    HKIG,      // brightness, contrast, intensity, gamma
    HSL,       // hue, saturation, lightness
    SWCol,     // black and white or tinted
    RoteAugen, // red-eye brush
};

// Shows one retouch dialog modally. For the three filter dialogs, picture
// is the full picture as stored and angle the quarter turn (0, 90, 180,
// 270) at which the page is shown, used for the previews only; for the
// red-eye dialog the picture arrives turned as shown and angle is 0. True
// when the user confirmed: picture then holds the result, in the
// orientation it was given in.
using TRetouchDialogRunner = std::function<bool(TRetouchDialog dialog, QImage& picture, int angle)>;
// Returns the runner that was installed before.
TRetouchDialogRunner SetRetouchDialogRunner(TRetouchDialogRunner runner);
// Through the installed runner; none installed: cancelled.
bool RunRetouchDialog(TRetouchDialog dialog, QImage& picture, int angle);

// An angle in degrees as one of 0, 90, 180, 270: brought into 0 ... 359,
// then to the nearest quarter turn.
int QuarterTurnAngle(int angle);

// One slider of a filter dialog. Label is the German text (and the key of
// its translation), Name the object name of the slider and its label.
struct TFilterSliderSpec {
    const char* Name;
    const char* Label;
    TSliderMode Mode;
    double Initial;
};
// In the order they are shown (top first); empty for the red-eye dialog.
const std::vector<TFilterSliderSpec>& FilterDialogSliders(TRetouchDialog dialog);
// The sliders' initial values, in that order.
std::vector<double> InitialFilterValues(TRetouchDialog dialog);

// The dialog's filter with slider values given in slider order (missing
// values count as initial ones). Raises what the filters raise.
void ApplyFilterDialog(TRetouchDialog dialog, QImage& picture, const std::vector<double>& values,
                       const TFilterProgress& progress = {});
// Values with which the filter would only cost time (and, on OK, a
// re-encoding): HKIG 0, 0, 0, 1 and HSL 0, 0, 0.
bool IsIdentityFilter(TRetouchDialog dialog, const std::vector<double>& values);

// Fitting a picture into a preview box: full width, height by the aspect
// ratio (integer multiply-divide, rounded), or full height when that is
// too tall. Small pictures grow; each side is at least 1. Empty for an
// empty picture or box.
QSize FitPreviewSize(QSize picture, QSize box);
// The preview of a picture shown turned by angle (0, 90, 180, 270; other
// angles count as 0), fitted into box, in the picture's format. Null for a
// picture without pixels.
QImage MakeFilterPreview(const QImage& picture, int angle, QSize box);

// The progress bar of the filter dialogs' OK: the filters report every
// row, but a repaint of the bar costs about as much as filtering many rows.
// The bar is told a new percentage at most once per interval (counted from
// the start) and 100 always, so it follows a long filter at the screen's
// pace and costs a short one a single repaint.
class TProgressThrottle {
public:
    explicit TProgressThrottle(std::function<void(int percent)> show, int intervalMs = 15);
    void operator()(int percent);
    int Last() const { return FLast; }

private:
    std::function<void(int)> Show;
    std::chrono::steady_clock::duration Interval;
    std::chrono::steady_clock::time_point Shown;
    int FLast = -1;
    int FSeen = -1;
};
