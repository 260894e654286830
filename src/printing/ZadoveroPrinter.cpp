/*
 * Prints a document's pages through TPrinterSupport, or through JobFactory when that is set, using
 * IPrintUi for dialogs, progress, notices and cancellation. Print loads the stored setting for the
 * document's print setting, sets paper and colour from the document, shows the print dialog,
 * splits copies between the printer and repeat loops, saves the setting and calls PrintJob.
 * PrintJob counts sheets and opens one job, then prints either one page per sheet (DocType 0) or
 * two pages per sheet as a rotated spread (DocType 1), with CurrentJob giving offsets and
 * resolutions to the drawing code. Picture frames, and elements that print via bitmap, are
 * composed off-screen at reduced resolution and stretched onto the device; other elements draw
 * directly. Cancellation is checked before each sheet and element and ends in Abort.
 */
#include "printing/ZadoveroPrinter.h"

#include "base/Colors.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/VQRegistry.h"
#include "graphics/BitmapDrawContext.h"
#include "graphics/PrinterDrawContext.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"
#include "printing/DeviceSettings.h"
#include "printing/PrintJob.h"
#include "printing/PrintUi.h"
#include "printing/PrinterSupport.h"
#include "render/DocDrawer.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr TColor kWhite = 0xFFFFFF;
// Ceiling for the resolution of composed bitmaps; Reduction finds the smallest whole divisor that
// brings the job's dpi down to this or below.
constexpr int kMaxComposeDpi = 365;
// A composed bitmap never needs more: an A3 page at 365 dpi has 25 million.
constexpr double kMaxComposePixels = 120.0 * 1000 * 1000;

const QString kDrucker = QStringLiteral("Drucker");
const QString kDeviceMode = QStringLiteral("DeviceMode");
// Value name, under each printer's escaped subkey, that holds the fold shift.
const QString kShiftValue = QStringLiteral("RandlosverschiebungY");

// Like PrintingText but with arguments; without a localizer, Format fills the German pattern
// directly.
QString TextFmt(const char* german, const QVariantList& args)
{
    const QString key = QString::fromUtf8(german);
    return HasLocalizer() ? Localizer().TranslateFmt(QStringLiteral("Default"), key, args)
                          : Format(key, args);
}

TRectF Grow(const TRectF& r, float d)
{
    return RectF(r.Left - d, r.Top - d, r.Right + d, r.Bottom + d);
}

// Axis-aligned box around the element's centre, using the rotated extent when an angle is set, so
// a rotated element fits inside the composed bitmap whole.
TRectF RotatedBounds(const TFBElement& element)
{
    float w = element.Width;
    float h = element.Height;
    if (element.Angle != 0)
        element.GetRotatedSize(w, h);
    return CenterRectF(element.CenterX, element.CenterY, w, h);
}

// Push on construction and Pop on destruction, so each sheet's changes to the transformation are
// undone even when drawing raises.
class TTransformationGuard {
public:
    explicit TTransformationGuard(TTransformation& t) : T(t) { T.Push(); }
    ~TTransformationGuard() { T.Pop(); }
    TTransformationGuard(const TTransformationGuard&) = delete;
    TTransformationGuard& operator=(const TTransformationGuard&) = delete;

private:
    TTransformation& T;
};

// Limits drawing to the page rectangle for the guard's lifetime, keeping one page of a spread off
// the other half of the sheet.
class TPageClip {
public:
    TPageClip(TDrawContext& context, float w, float h) : Context(context)
    {
        Context.ClipRect(TRegionMode::And, 0, 0, w, h);
    }
    ~TPageClip() { Context.RestoreClip(); }
    TPageClip(const TPageClip&) = delete;
    TPageClip& operator=(const TPageClip&) = delete;

private:
    TDrawContext& Context;
};

// Out-of-range indices count as empty, which lets spreads ask about the right page of an odd last
// pair.
bool PageHasContent(const TFBDocument& document, int index)
{
    return index >= 0 && index < document.Pages.Count() && document.Pages.Items(index)->HasContent();
}

} // namespace

// Pure white skips the fill. Afterwards the pen is set back to solid, while the brush keeps the
// solid page colour.
void FillPageColour(TDrawContext& context, const TFBPage& page, float width, float height)
{
    if (page.Seitenfarbe == kWhite)
        return;
    context.SetPenStyle(TPenStyle::Clear);
    context.SetBrushStyle(TBrushStyle::Solid);
    context.SetBrushColor(page.Seitenfarbe);
    context.Rectangle(0, 0, width, height);
    context.SetPenStyle(TPenStyle::Solid);
}

// An empty name means the setting has no stored entry, and loading and saving are then skipped.
QString PrintSettingKey(int printSetting)
{
    const QString name = PrintSettingName(printSetting);
    return name.isEmpty() ? QString() : QStringLiteral("Druckeinstellung\\") + name;
}

// Percent is escaped too, so the escapes can be told apart from literal text. Backslash, which
// separates key levels in these paths, and slash are escaped so a printer name stays one key:
// "a/b" becomes "a%2Fb".
QString PrinterKeyName(const QString& printer)
{
    QString out;
    out.reserve(printer.size());
    for (const QChar c : printer) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else
            out += c;
    }
    return out;
}

// A stored value that is not finite or lies beyond kMaxFoldShift is replaced by the fallback if
// that is itself in range, else by kDefaultFoldShift.
float StoredShift(const QString& settingsKey, const QString& printer, float fallback)
{
    const double v = VQRegistry().ReadFloat(settingsKey + QLatin1Char('\\') + PrinterKeyName(printer),
                                            kShiftValue, fallback);
    if (!std::isfinite(v) || std::fabs(v) > kMaxFoldShift)
        return std::isfinite(fallback) && std::fabs(fallback) <= kMaxFoldShift ? fallback
                                                                                : kDefaultFoldShift;
    return float(v);
}

void StoreShift(const QString& settingsKey, const QString& printer, float shift)
{
    VQRegistry().WriteFloat(settingsKey + QLatin1Char('\\') + PrinterKeyName(printer), kShiftValue,
                            shift);
}

TZadoveroPrinter::TZadoveroPrinter(TFBDocument& document, TPrinterSupport& support, IPrintUi& ui)
    : Document(document), Support(support), Ui(ui)
{
}

TZadoveroPrinter::~TZadoveroPrinter() = default;

// 300 dpi gives 1; 600 gives 2 (above 365, not above 730); 1200 gives 4 (above 1095, not above
// 1460).
int TZadoveroPrinter::Reduction(int dpi)
{
    int d = 1;
    while (dpi > kMaxComposeDpi * d)
        ++d;
    return d;
}

// One-based number of the last page with content, 0 when there is none; empty pages before it are
// still counted.
int TZadoveroPrinter::LastPrintablePage() const
{
    for (int i = Document.Pages.Count() - 1; i >= 0; --i)
        if (Document.Pages.Items(i)->HasContent())
            return i + 1;
    return 0;
}

QString TZadoveroPrinter::JobTitle() const
{
    QString t = ApplicationTitle;
    for (QChar& c : t)
        if (c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char('&'))
            c = QLatin1Char(' ');
    t.remove(QLatin1Char('\''));
    t.remove(QLatin1Char('"'));
    return t;
}

QString TZadoveroPrinter::BuildPrinterHint() const
{
    QStringList lines;
    lines << PrintingText("Bitte stellen Sie folgende Eigenschaften f\u00fcr den ausgew\u00e4hlten "
                          "Drucker ein:")
          << QString()
          << QStringLiteral("- ") + PrintingText("Papierformat") + QStringLiteral(": ")
                 + Document.PrintPaperNameText();
    const QString type = Document.PrintPaperTypeText();
    if (!type.isEmpty())
        lines << QStringLiteral("- ") + PrintingText("Papierart") + QStringLiteral(": ") + type;
    lines << QStringLiteral("- ")
                 + PrintingText(Document.PrintBorderless ? "Randlosdruck" : "kein Randlosdruck");
    return lines.join(QLatin1Char('\n'));
}

// A Windows paper number in the document always wins. Otherwise the document's print size is used,
// or a size taken from the page: DocType 1 takes the height by twice the width, so 148 x 210 pages
// give 210 x 296. Other types use paper number 9.
void TZadoveroPrinter::SetupPaper()
{
    Support.SetBorderless(Document.PrintBorderless);
    if (Document.PrintPaperSize > 0) {
        Support.SetPaperByCode(Document.PrintPaperSize);
        return;
    }
    float w = Document.PrintPaperWidth;
    float h = Document.PrintPaperHeight;
    if (!(w > 0 && h > 0)) {
        switch (Document.DocType) {
        case 0:
            w = Document.PageWidth;
            h = Document.PageHeight;
            break;
        case 1:
            w = Document.PageHeight;
            h = 2 * Document.PageWidth;
            break;
        default:
            Support.SetPaperByCode(9);
            return;
        }
    }
    Support.SetPaperSizeMM(w, h);
}

// Any page with a colour other than white turns on borderless printing, changes print setting 6 to
// 5 and 9 to 10, and marks the document modified; this is done once, at the first such page.
void TZadoveroPrinter::ForceBorderlessForPageColours()
{
    if (Document.PrintBorderless)
        return;
    for (int i = 0; i < Document.Pages.Count(); ++i) {
        if (Document.Pages.Items(i)->Seitenfarbe != kWhite) {
            Document.PrintBorderless = true;
            if (Document.PrintSetting == 6)
                Document.PrintSetting = 5;
            else if (Document.PrintSetting == 9)
                Document.PrintSetting = 10;
            Document.Modified = true;
            return;
        }
    }
}

void TZadoveroPrinter::LoadPrintSetting()
{
    const QString key = PrintSettingKey(Document.PrintSetting);
    if (key.isEmpty())
        return;
    TVQRegIniFile& reg = VQRegistry();
    // The stored printer is used only if it is still listed and answers; otherwise the current
    // printer and settings stay and nothing else is loaded.
    const QString printer = Support.FindPrinter(reg.ReadString(key, kDrucker, QString()));
    if (printer.isEmpty() || !Support.SelectPrinter(printer))
        return;
    const QByteArray block = reg.ReadBinary(key, kDeviceMode);
    if (!block.isEmpty()) {
        bool applied = false;
        try {
            applied = Support.ApplyDeviceSettings(DecodeDeviceSettings(block));
        } catch (const Exception&) {
        }
        // A record that fails to decode or belongs to another printer leaves the defaults from
        // SelectPrinter, and the user is told.
        if (!applied)
            Ui.ShowInformation(QStringLiteral("Die gespeicherte Druckereinstellung passt nicht zum "
                                              "Drucker: %1. Die Standardeinstellungen werden "
                                              "geladen.")
                                   .arg(Support.PrinterName()));
    }
    if (Document.PrintBorderless)
        RandlosverschiebungY = StoredShift(key, Support.PrinterName());
    // Copies are reset to 1 here; Print sets the real count after the dialog.
    Support.SetCopies(1);
}

// Stores the printer name, the encoded settings and, for borderless documents, the shift under the
// printer's escaped subkey.
void TZadoveroPrinter::SavePrintSetting()
{
    const QString key = PrintSettingKey(Document.PrintSetting);
    if (key.isEmpty() || !Support.HasPrinter())
        return;
    TVQRegIniFile& reg = VQRegistry();
    reg.WriteString(key, kDrucker, Support.PrinterName());
    const QByteArray block = EncodeDeviceSettings(Support.DeviceSettings());
    reg.WriteBinaryData(key, kDeviceMode, block.constData(), int(block.size()));
    if (Document.PrintBorderless)
        StoreShift(key, Support.PrinterName(), RandlosverschiebungY);
}

TPrintResult TZadoveroPrinter::Print()
{
    const int n = LastPrintablePage();
    if (n == 0) {
        Ui.ShowInformation(PrintingText("Es sind keine Elemente zum Drucken vorhanden."));
        return TPrintResult::NothingToPrint;
    }
    if (!Support.HasPrinter())
        Support.SelectDefaultPrinter();
    // Stored settings first, then what the product needs: the stored media
    // type and quality stay, but a stored paper or colour never wins over
    // the product's.
    ForceBorderlessForPageColours();
    // Order matters: ForceBorderlessForPageColours may change the print setting and the borderless
    // flag, which decide the key and whether the shift is loaded; SetupPaper and ForceColor come
    // after loading so the document's paper and colour override the stored ones.
    LoadPrintSetting();
    SetupPaper();
    Support.ForceColor();
    // One flag per page; new entries start false and earlier flags are kept.
    SelectedPages.resize(std::size_t(Document.Pages.Count()), false);

    TPrintDialogRequest request;
    request.FirstPage = 1;
    request.LastPage = n;
    request.SelectedPages = &SelectedPages;
    request.Hint = BuildPrinterHint();
    request.Shift = RandlosverschiebungY;
    request.SettingsKey = PrintSettingKey(Document.PrintSetting);
    request.Document = &Document;
    request.ShowFoldPosition = Document.PrintBorderless && Document.DocType != 0;
    request.SheetSelection = Document.DocType == 1;
    request.From = 1;
    request.To = n;
    if (!Ui.ShowPrintDialog(request))
        return TPrintResult::DialogCancelled;

    // Resized again after the dialog, which has both the document and the vector, so every index
    // the print loops read exists.
    SelectedPages.resize(std::size_t(Document.Pages.Count()), false);
    // Mode 1 turns From/To into zero-based indices clamped to the printable pages (0 to 99 on 5
    // pages gives 0 to 4) and selects just those. Mode 2 keeps the flags the dialog wrote and the
    // previous FromPage/ToPage. Any other mode prints every printable page.
    switch (request.RangeMode) {
    case 1:
        FromPage = std::clamp(request.From - 1, 0, n - 1);
        ToPage = std::clamp(request.To - 1, 0, n - 1);
        std::fill(SelectedPages.begin(), SelectedPages.end(), false);
        for (int i = FromPage; i <= ToPage; ++i)
            SelectedPages[std::size_t(i)] = true;
        break;
    case 2:
        break;
    default:
        FromPage = 0;
        ToPage = n - 1;
        std::fill(SelectedPages.begin(), SelectedPages.end(), true);
        break;
    }
    // The copies come from the printer or from repeating the pages, never
    // both: a printer asked for n copies of a job that repeats would print
    // n times as many.
    CopyLoops = std::clamp(request.Copies, 1, kMaxPrintCopies);
    // With 3 copies on a printer taking up to 99, the printer makes them and the pages run once;
    // on a printer taking 1, the pages repeat three times with printer copies at 1.
    if (Support.MaxCopies() >= CopyLoops) {
        Support.SetCopies(CopyLoops);
        CopyLoops = 1;
    } else {
        Support.SetCopies(1);
    }
    // A shift from the dialog that is not finite or is out of range is ignored, and the previous
    // shift stays.
    if (std::isfinite(request.Shift) && std::fabs(request.Shift) <= kMaxFoldShift)
        RandlosverschiebungY = request.Shift;
    SavePrintSetting();
    return PrintJob();
}

// Counts sheets the way the print loops will make them: pages with content in the range, or pairs
// with at least one selected page and at least one page with content. Copy loops are not counted.
int TZadoveroPrinter::CountSheets() const
{
    int sheets = 0;
    const int count = Document.Pages.Count();
    if (Document.DocType == 0) {
        for (int i = std::max(0, FromPage); i <= ToPage && i < count; ++i)
            sheets += PageHasContent(Document, i) ? 1 : 0;
    } else if (Document.DocType == 1) {
        const int bits = int(SelectedPages.size());
        for (int l = 0; l < bits; l += 2) {
            const bool chosen = SelectedPages[std::size_t(l)]
                                || (l + 1 < bits && SelectedPages[std::size_t(l + 1)]);
            if (chosen && (PageHasContent(Document, l) || PageHasContent(Document, l + 1)))
                ++sheets;
        }
    }
    return sheets;
}

TPrintResult TZadoveroPrinter::PrintJob()
{
    // Document types other than 0 and 1 print nothing and report NothingToPrint.
    if (Document.DocType != 0 && Document.DocType != 1) {
        Ui.ShowInformation(QStringLiteral("Beidseitiges Drucken ist noch nicht implementiert"));
        return TPrintResult::NothingToPrint;
    }
    // Counted before a job exists: a job with no sheet would still come
    // out of the printer as a blank page.
    if (CountSheets() == 0) {
        Ui.ShowInformation(PrintingText("Es sind keine Elemente zum Drucken vorhanden."));
        return TPrintResult::NothingToPrint;
    }
    // Only jobs from the printer support get orientation 0; jobs from the factory leave the
    // settings as they are.
    if (!JobFactory && Support.HasPrinter()) {
        TDeviceSettings s = Support.DeviceSettings();
        s.Orientation = 0;
        Support.SetDeviceSettings(s);
    }
    Cancelled = false;
    // StartSheet reads this, so the first sheet uses the job's opening page without calling
    // NewSheet.
    SheetsStarted = 0;
    TPrintResult result = TPrintResult::Printed;
    std::unique_ptr<IPrintJob> job;
    QString error;
    Ui.ShowPrintProgress(PrintingText("Drucken wird vorbereitet"));
    try {
        const QString title = JobTitle();
        if (JobFactory)
            job = JobFactory(title);
        else
            job = Support.StartJob(title);
        // Set for SetupPrintTransformation and ComposeElement while drawing, and cleared before
        // the job is destroyed.
        CurrentJob = job.get();
        if (Document.DocType == 0)
            PrintSinglePages(*job);
        else
            PrintSpreads(*job);
        // A cancelled job is aborted rather than ended and reports Cancelled.
        if (Cancelled) {
            job->Abort();
            result = TPrintResult::Cancelled;
        } else {
            job->End();
        }
    } catch (const Exception& e) {
        error = e.message();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Nicht genug Speicher zum Drucken");
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    CurrentJob = nullptr;
    // A failure aborts the job when one was created; the progress window closes before the error
    // is shown.
    if (!error.isEmpty()) {
        if (job)
            job->Abort();
        result = TPrintResult::Failed;
    }
    job.reset();
    Ui.ClosePrintProgress();
    if (!error.isEmpty())
        Ui.ShowError(error);
    return result;
}

// Cancellation is checked before each sheet; after the first sheet, each further one calls
// NewSheet.
bool TZadoveroPrinter::StartSheet(IPrintJob& job)
{
    if (Ui.PrintCancelled()) {
        Cancelled = true;
        return false;
    }
    if (SheetsStarted > 0)
        job.NewSheet();
    ++SheetsStarted;
    return true;
}

// Maps millimetres to device pixels: first the job's offset, then dpi/25.4 per axis (300 dpi gives
// about 11.81 pixels per mm). Without a job, 300 dpi and zero offset are used. Settings 4, 16 and
// 17 turn the page 180 degrees about its centre.
void TZadoveroPrinter::SetupPrintTransformation(TTransformation& t)
{
    const int offX = CurrentJob ? CurrentJob->OffsetX() : 0;
    const int offY = CurrentJob ? CurrentJob->OffsetY() : 0;
    const int dpiX = CurrentJob ? CurrentJob->DpiX() : 300;
    const int dpiY = CurrentJob ? CurrentJob->DpiY() : 300;
    t.Translate(float(-offX), float(-offY));
    t.Scale(float(dpiX / 25.4), float(dpiY / 25.4));
    const int setting = Document.PrintSetting;
    if (setting == 4 || setting == 16 || setting == 17)
        t.RotateAt(Document.PageWidth / 2, Document.PageHeight / 2, 180);
}

void TZadoveroPrinter::PrintSinglePages(IPrintJob& job)
{
    // Used only for progress text, counted from the range rather than from pages with content.
    const int total = ToPage - FromPage + 1;
    for (int loop = 0; loop < CopyLoops && !Cancelled; ++loop) {
        for (int i = std::max(0, FromPage); i <= ToPage && i < Document.Pages.Count(); ++i) {
            TFBPage& page = *Document.Pages.Items(i);
            if (!page.HasContent())
                continue;
            if (!StartSheet(job))
                break;
            Ui.ShowPrintProgress(TextFmt("Drucke Seite %d von %d", {i - FromPage + 1, total}));
            TPrinterDrawContext& context = job.Context();
            TTransformation& t = context.Transformation();
            TTransformationGuard guard(t);
            SetupPrintTransformation(t);
            // Settings 7 and 8 add a 180-degree turn about the fixed points (105, 148.5) and (105,
            // 74.25) in millimetres, applied after the transformation above.
            if (Document.PrintSetting == 7)
                t.RotateAt(105, 148.5f, 180);
            else if (Document.PrintSetting == 8)
                t.RotateAt(105, 74.25f, 180);
            TPageClip clip(context, Document.PageWidth, Document.PageHeight);
            DrawPrintPage(page, context);
        }
    }
}

void TZadoveroPrinter::PrintSpreads(IPrintJob& job)
{
    const int bits = int(SelectedPages.size());
    const float pw = Document.PageWidth;
    const float ph = Document.PageHeight;
    for (int loop = 0; loop < CopyLoops && !Cancelled; ++loop) {
        // An odd last page still gets its sheet, with the right half empty.
        for (int l = 0; l < bits; l += 2) {
            const int r = l + 1;
            const bool chosen = SelectedPages[std::size_t(l)]
                                || (r < bits && SelectedPages[std::size_t(r)]);
            if (!chosen || !(PageHasContent(Document, l) || PageHasContent(Document, r)))
                continue;
            if (!StartSheet(job))
                break;
            // Progress shows both one-based page numbers, even when the right page is past the
            // document's end.
            Ui.ShowPrintProgress(TextFmt("Drucke Seite %d - %d", {l + 1, l + 2}));
            TPrinterDrawContext& context = job.Context();
            TTransformation& t = context.Transformation();
            TTransformationGuard guard(t);
            SetupPrintTransformation(t);
            // The fold shift goes in ahead of the rotation and the page placement that follow.
            if (Document.PrintBorderless)
                t.Translate(0, RandlosverschiebungY);
            // The rotation and the -2*pw step place the left page; the later step of pw moves to
            // the right page, so both pages share one sheet.
            t.Rotate(-90);
            t.Translate(-2 * pw, 0);
            if (l < Document.Pages.Count()) {
                TPageClip clip(context, pw, ph);
                DrawPrintPage(*Document.Pages.Items(l), context);
            }
            t.Translate(pw, 0);
            // A cancel while the left page is drawn skips the right page.
            if (r < Document.Pages.Count() && !Cancelled) {
                TPageClip clip(context, pw, ph);
                DrawPrintPage(*Document.Pages.Items(r), context);
            }
        }
    }
}

void TZadoveroPrinter::ComposeElement(TFBPage& page, TPrinterDrawContext& context,
                                      const TRectF& bounds, const TFBElement* upTo)
{
    // Only what lies on the page: the sheet beside it belongs to the other
    // page of a spread.
    const TRectF box = RectF(std::max(bounds.Left, 0.0f), std::max(bounds.Top, 0.0f),
                             std::min(bounds.Right, Document.PageWidth),
                             std::min(bounds.Bottom, Document.PageHeight));
    // An element lying wholly off the page produces no bitmap.
    if (!(box.Right > box.Left && box.Bottom > box.Top))
        return;
    const int dpiY = CurrentJob ? CurrentJob->DpiY() : 300;
    // The bitmap uses device pixels divided by d: at 600 dpi d is 2, so it is composed at 300 dpi.
    const int d = Reduction(dpiY);
    TTransformation reduced;
    reduced.Scale(1.0f / float(d), 1.0f / float(d));
    reduced.Multiply(context.Transformation());
    // b's edges are inclusive pixel indices, hence the +1 on width and height.
    const TRect b = reduced.BoundingRect(box.Left, box.Top, box.Right, box.Bottom);
    const double pixels = double(b.Width() + 1) * double(b.Height() + 1);
    // A negative extent, or one above 120 million pixels, raises instead of allocating.
    if (b.Width() < 0 || b.Height() < 0 || pixels > kMaxComposePixels)
        throw Exception(QStringLiteral("Ein Element ist zu gro\u00df zum Drucken"));
    QImage bitmap(b.Width() + 1, b.Height() + 1, QImage::Format_RGB32);
    // A null image means the allocation failed.
    if (bitmap.isNull())
        throw Exception(QStringLiteral("Nicht genug Speicher zum Drucken"));
    bitmap.fill(Qt::white);
    {
        // The block ends the bitmap's drawing context before the bitmap is stretched onto the
        // device.
        TBitmapDrawContext off(&bitmap);
        TTransformation& t = off.Transformation();
        t.Translate(float(-b.Left), float(-b.Top));
        t.Multiply(reduced);
        // The page colour and everything drawn before upTo, upTo included, are redrawn into the
        // bitmap, so the element appears over what lies beneath it; nothing after upTo is drawn.
        FillPageColour(off, page, Document.PageWidth, Document.PageHeight);
        TDocumentDrawer& drawer = GetDocumentDrawer();
        bool done = false;
        // Pictures, then calendars, then elements, in DrawPrintPage's order; once upTo is reached,
        // the later loops do not run.
        for (int i = 0; i < page.Piclist.Count() && !done; ++i) {
            auto* frame = static_cast<TFBPictureElement*>(page.Piclist.Items(i));
            drawer.DrawPictureElement(*frame, off, true, 0);
            done = frame == upTo;
        }
        for (int i = 0; i < page.Kalenderlist.Count() && !done; ++i)
            page.Kalenderlist.Items(i)->Draw(off, false);
        for (int i = 0; i < page.Elementlist.Count() && !done; ++i) {
            TFBElement* element = page.Elementlist.Items(i);
            element->Draw(off, false);
            done = element == upTo;
        }
    }
    // Bitmap pixel (x, y) stands for device pixels from (b.Left + x) * d on,
    // so the target is the bitmap's own extent scaled up, not a rounded
    // mapping of the bounds.
    context.StretchBitmap(bitmap, b.Left * d, b.Top * d, (b.Right + 1) * d, (b.Bottom + 1) * d);
}

void TZadoveroPrinter::DrawPrintPage(TFBPage& page, TPrinterDrawContext& context)
{
    const float pw = Document.PageWidth;
    const float ph = Document.PageHeight;
    // Page colour first, then pictures, calendars and elements in that order, so later items cover
    // earlier ones.
    FillPageColour(context, page, pw, ph);
    for (int i = 0; i < page.Piclist.Count(); ++i) {
        // Cancellation is checked before every item, and the rest of the page is skipped.
        if (Ui.PrintCancelled()) {
            Cancelled = true;
            return;
        }
        auto* frame = static_cast<TFBPictureElement*>(page.Piclist.Items(i));
        if (!frame->HasPicture())
            continue;
        TRectF bounds = RotatedBounds(*frame);
        // Grown by 2 mm for shadows and by the border width, so both fall inside the composed
        // bitmap.
        if (Document.PicturesHaveShadows)
            bounds = Grow(bounds, 2);
        if (frame->BorderWidth() > 0)
            bounds = Grow(bounds, frame->BorderWidth());
        ComposeElement(page, context, bounds, frame);
    }
    for (int i = 0; i < page.Kalenderlist.Count(); ++i) {
        if (Ui.PrintCancelled()) {
            Cancelled = true;
            return;
        }
        // Calendars always draw straight onto the device and are never composed.
        page.Kalenderlist.Items(i)->Draw(context, false);
    }
    for (int i = 0; i < page.Elementlist.Count(); ++i) {
        if (Ui.PrintCancelled()) {
            Cancelled = true;
            return;
        }
        TFBElement* element = page.Elementlist.Items(i);
        // Elements that print via bitmap are composed over what lies beneath them; all others draw
        // directly.
        if (element->PrintsViaBitmap())
            ComposeElement(page, context, RotatedBounds(*element), element);
        else
            element->Draw(context, false);
    }
}
