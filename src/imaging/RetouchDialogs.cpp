/*
 * Connects the retouch dialogs to the filters. A replaceable runner shows a dialog, and the
 * per-dialog slider specifications give the controls and their initial values. ApplyFilterDialog
 * turns slider values into filter parameters. Previews are fitted into a box and turned by quarter
 * turns after scaling. TProgressThrottle thins a filter's per-row progress reports by skipping
 * repeats and spacing them in time.
 */
#include "imaging/RetouchDialogs.h"

#include "base/Arith.h"
#include "graphics/Transformation.h"

#include <algorithm>

namespace {

TRetouchDialogRunner& Runner()
{
    // Being a function-local static, the runner is shared by SetRetouchDialogRunner and
    // RunRetouchDialog.
    static TRetouchDialogRunner runner;
    return runner;
}

double ValueAt(const std::vector<double>& values, const std::vector<TFilterSliderSpec>& sliders,
               std::size_t i)
{
    // Values missing at the end fall back to the slider's initial value; an index beyond the
    // sliders makes at() throw std::out_of_range.
    return i < values.size() ? values[i] : sliders.at(i).Initial;
}

} // namespace

TRetouchDialogRunner SetRetouchDialogRunner(TRetouchDialogRunner runner)
{
    TRetouchDialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

bool RunRetouchDialog(TRetouchDialog dialog, QImage& picture, int angle)
{
    // Without a runner no dialog is shown and the call reports false.
    if (!Runner())
        return false;
    return Runner()(dialog, picture, angle);
}

int QuarterTurnAngle(int angle)
{
    int a = angle % 360;
    if (a < 0)
        a += 360;
    // -100 becomes 260, and 260 / 90 = 2.89 rounds to 3, giving 270; 350 rounds to 4, which % 4
    // wraps to 0.
    return (RoundHalfEven(a / 90.0) % 4) * 90;
}

const std::vector<TFilterSliderSpec>& FilterDialogSliders(TRetouchDialog dialog)
{
    static const std::vector<TFilterSliderSpec> hkig{
        {"slHelligkeit", "Helligkeit", smLinear, 0},
        {"slKontrast", "Kontrast", smLinear, 0},
        {"slIntensitaet", "Intensität", smLinear, 0},
        {"slGamma", "Gamma", smExpo, 1},
    };
    static const std::vector<TFilterSliderSpec> hsl{
        {"slFarbton", "Farbton", smLinear, 0},
        {"slSaettigung", "Sättigung", smLinear, 0},
        {"slHelligkeit", "Helligkeit", smLinear, 0},
    };
    // A warm brown by default: hue 0.1, saturation 0.3.
    static const std::vector<TFilterSliderSpec> swcol{
        {"slFarbton", "Farbton", smLinear, -80},
        {"slSaettigung", "Sättigung", smLinear, -40},
    };
    static const std::vector<TFilterSliderSpec> none;
    switch (dialog) {
    case TRetouchDialog::HKIG:
        return hkig;
    case TRetouchDialog::HSL:
        return hsl;
    case TRetouchDialog::SWCol:
        return swcol;
    case TRetouchDialog::RoteAugen:
        break;
    }
    return none;
}

std::vector<double> InitialFilterValues(TRetouchDialog dialog)
{
    std::vector<double> values;
    for (const TFilterSliderSpec& s : FilterDialogSliders(dialog))
        values.push_back(s.Initial);
    return values;
}

void ApplyFilterDialog(TRetouchDialog dialog, QImage& picture, const std::vector<double>& values,
                       const TFilterProgress& progress)
{
    const std::vector<TFilterSliderSpec>& sliders = FilterDialogSliders(dialog);
    const auto v = [&](std::size_t i) { return ValueAt(values, sliders, i); };
    switch (dialog) {
    case TRetouchDialog::HKIG:
        // Dividing by 100 gives the -1..1 fractions that HKIGTable checks, so slider 50 gives 0.5;
        // gamma is passed unchanged, and its initial value of 1 leaves the table's input
        // unchanged.
        FilterHKIG(picture, progress, float(v(0) / 100), float(v(1) / 100), float(v(2) / 100),
                   float(v(3)));
        break;
    case TRetouchDialog::HSL:
        // Hue is divided by 200, so a hue slider of 100 shifts the hue by 0.5; saturation and
        // lightness are divided by 100.
        FilterHSL(picture, progress, float(v(0) / 200), float(v(1) / 100), float(v(2) / 100));
        break;
    case TRetouchDialog::SWCol:
        // Slider value s becomes (s + 100) / 200: -100 gives 0, 0 gives 0.5 and 100 gives 1.
        FilterSWCol(picture, progress, float((v(0) + 100) / 200), float((v(1) + 100) / 200));
        break;
    case TRetouchDialog::RoteAugen:
        break;
    }
}

bool IsIdentityFilter(TRetouchDialog dialog, const std::vector<double>& values)
{
    // Only HKIG and HSL can be identities. A value counts as identity only when it exactly equals
    // its initial value, and missing values count as initial.
    if (dialog != TRetouchDialog::HKIG && dialog != TRetouchDialog::HSL)
        return false;
    const std::vector<TFilterSliderSpec>& sliders = FilterDialogSliders(dialog);
    for (std::size_t i = 0; i < sliders.size(); ++i)
        if (ValueAt(values, sliders, i) != sliders[i].Initial)
            return false;
    return true;
}

QSize FitPreviewSize(QSize picture, QSize box)
{
    const int w = picture.width(), h = picture.height();
    const int bw = box.width(), bh = box.height();
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return QSize();
    int fw = bw;
    int fh = MulDiv(bw, h, w);
    // The width is fitted first; when that is too tall, or the height comes out negative, the
    // height is fitted instead. For a 200x200 box, 4000x3000 gives 200x150 and 3000x4000 gives
    // 150x200.
    if (fh < 0 || fh > bh) {
        fw = MulDiv(bh, w, h);
        fh = bh;
    }
    // A sliver of a picture still shows as one pixel.
    return QSize(std::max(fw, 1), std::max(fh, 1));
}

QImage MakeFilterPreview(const QImage& picture, int angle, QSize box)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QImage();
    // Any other angle, including one that is not a multiple of 90, is shown unturned.
    const int a = (angle == 90 || angle == 180 || angle == 270) ? angle : 0;
    const bool sideways = a == 90 || a == 270;
    const QSize shown = sideways ? picture.size().transposed() : picture.size();
    const QSize fitted = FitPreviewSize(shown, box);
    if (fitted.isEmpty())
        return QImage();
    // Scaled before it is turned: the turn is then a cheap exact copy of the
    // small picture.
    const QSize unturned = sideways ? fitted.transposed() : fitted;
    QImage scaled = picture.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling may change the format; converting back keeps the preview in the picture's own
    // format.
    if (scaled.format() != picture.format())
        scaled = scaled.convertToFormat(picture.format());
    if (a == 0)
        return scaled;
    return RotateImage90(scaled, a);
}

TProgressThrottle::TProgressThrottle(std::function<void(int)> show, int intervalMs)
    : Show(std::move(show))
    , Interval(std::chrono::milliseconds(intervalMs))
    , Shown(std::chrono::steady_clock::now())
{
}

void TProgressThrottle::operator()(int percent)
{
    // Most rows repeat the percentage of the row before.
    if (percent == FSeen)
        return;
    FSeen = percent;
    const auto now = std::chrono::steady_clock::now();
    // 100 is always shown, so the final update is never swallowed. Below 100, at most one update
    // is shown per interval, and the first interval is counted from construction.
    if (percent < 100 && now - Shown < Interval)
        return;
    FLast = percent;
    Shown = now;
    if (Show)
        Show(percent);
}
