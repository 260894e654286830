#pragma once

// Fakes around the print engine: a printing system that records what it is
// handed, sheets that are 300-dpi pictures, and print windows that answer
// from a script.

#include "base/Errors.h"
#include "graphics/PrinterDrawContext.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"
#include "printing/PrintJob.h"
#include "printing/PrintUi.h"
#include "printing/PrinterBackend.h"
#include "../model/DocumentTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace printtest {

// Print jobs write their temporary files into a folder of their own while
// this lives, so a test sees whether one was left behind.
class TJobTempDir {
public:
    TJobTempDir() : Old(qgetenv("TMPDIR")) { qputenv("TMPDIR", Dir.path().toLocal8Bit()); }
    ~TJobTempDir() { qputenv("TMPDIR", Old); }
    TJobTempDir(const TJobTempDir&) = delete;
    TJobTempDir& operator=(const TJobTempDir&) = delete;
    bool Empty() const { return QDir(Dir.path()).isEmpty(); }

private:
    QTemporaryDir Dir;
    QByteArray Old;
};

inline TPrinterMedium Medium(const char* name, int w, int l, int margin)
{
    return {QString::fromLatin1(name), w, l, margin, margin, margin, margin};
}

class TFakeBackend : public IPrinterBackend {
public:
    struct TSubmitted {
        QString Destination;
        QByteArray Pdf;
        TJobTicket Ticket;
    };
    std::vector<TPrinterDestination> Dests;
    TPrinterCapabilities Caps;
    std::vector<TSubmitted> Submitted;
    QString SubmitError;

    TFakeBackend()
    {
        Dests = {{QStringLiteral("Foto/2"), QStringLiteral("Fotodrucker 2000"), QStringLiteral("Flur"),
                  QStringLiteral("Der gute"), false, QString()},
                 {QStringLiteral("Office"), QStringLiteral("Laser 5"), QStringLiteral("B\u00fcro"),
                  QString(), true, QString()}};
        Caps.Media = {Medium("iso_a4_210x297mm", 21000, 29700, 300),
                      Medium("iso_a4_210x297mm", 21000, 29700, 0),
                      Medium("iso_a5_148x210mm", 14800, 21000, 300),
                      Medium("na_index-4x6_4x6in", 10160, 15240, 0)};
        Caps.Resolutions = {300, 600};
        Caps.MaxCopies = 1;
        Caps.Color = true;
        Caps.Options.insert(QStringLiteral("media-type"),
                            {QStringLiteral("stationery"), QStringLiteral("photographic-glossy")});
        Caps.Options.insert(QStringLiteral("print-quality"),
                            {QStringLiteral("normal"), QStringLiteral("high")});
    }

    std::vector<TPrinterDestination> Destinations() override { return Dests; }
    TPrinterCapabilities Capabilities(const QString&) override { return Caps; }
    void Submit(const QString& destination, const QString& pdfFile, const TJobTicket& ticket) override
    {
        if (!SubmitError.isEmpty())
            throw Exception(SubmitError);
        QFile f(pdfFile);
        f.open(QIODevice::ReadOnly);
        Submitted.push_back({destination, f.readAll(), ticket});
    }
};

// Sheets as pictures at a printer's resolution, with the printable area's
// offset from the sheet's corner.
class TRasterJob : public IPrintJob {
public:
    TRasterJob(float paperWidthMm, float paperHeightMm, int dpi = 300, int offsetX = 0,
               int offsetY = 0)
        : Width(int(paperWidthMm * dpi / 25.4 + 0.5)), Height(int(paperHeightMm * dpi / 25.4 + 0.5)),
          Dpi(dpi), OffX(offsetX), OffY(offsetY)
    {
        Begin();
    }
    std::vector<std::unique_ptr<QImage>> Sheets;
    bool Aborted = false;
    bool Ended = false;

    TPrinterDrawContext& Context() override { return *Ctx; }
    int DpiX() const override { return Dpi; }
    int DpiY() const override { return Dpi; }
    int OffsetX() const override { return OffX; }
    int OffsetY() const override { return OffY; }
    void NewSheet() override
    {
        Ctx.reset();
        Begin();
    }
    void Abort() override
    {
        Ctx.reset();
        Aborted = true;
    }
    void End() override
    {
        Ctx.reset();
        Ended = true;
    }

    // The colour at a sheet position in millimetres from the sheet's corner.
    QColor At(int sheet, float xMm, float yMm) const
    {
        const int x = int(xMm * Dpi / 25.4f) - OffX;
        const int y = int(yMm * Dpi / 25.4f) - OffY;
        return Sheets[std::size_t(sheet)]->pixelColor(x, y);
    }

private:
    void Begin()
    {
        auto image = std::make_unique<QImage>(Width - OffX, Height - OffY, QImage::Format_RGB32);
        image->fill(Qt::white);
        const int dpm = int(Dpi / 0.0254 + 0.5);
        image->setDotsPerMeterX(dpm);
        image->setDotsPerMeterY(dpm);
        Ctx = std::make_unique<TPrinterDrawContext>(image.get());
        Sheets.push_back(std::move(image));
    }
    int Width, Height, Dpi, OffX, OffY;
    std::unique_ptr<TPrinterDrawContext> Ctx;
};

class TFakeUi : public IPrintUi {
public:
    bool Confirm = true;
    int RangeMode = 0;
    int From = 1;
    int To = 1;
    int Copies = 1;
    std::vector<int> ChosenPages; // for RangeMode 2, 0-based
    float Shift = -1.2f;
    bool ChangeShift = false;
    // "Abbrechen" is pressed once this many sheets have started (0: never).
    int CancelAfterSheets = 0;
    int SheetsShown = 0;

    TPrintDialogRequest Seen;
    std::vector<QString> Progress;
    std::vector<QString> Informations;
    std::vector<QString> Errors;
    bool ProgressOpen = false;

    bool ShowPrintDialog(TPrintDialogRequest& request) override
    {
        Seen = request;
        request.RangeMode = RangeMode;
        request.From = From;
        request.To = To;
        request.Copies = Copies;
        if (ChangeShift)
            request.Shift = Shift;
        if (RangeMode == 2) {
            std::fill(request.SelectedPages->begin(), request.SelectedPages->end(), false);
            for (int p : ChosenPages)
                (*request.SelectedPages)[std::size_t(p)] = true;
        }
        return Confirm;
    }
    void ShowPrintProgress(const QString& text) override
    {
        ProgressOpen = true;
        Progress.push_back(text);
        if (text.startsWith(QLatin1String("Drucke Seite")))
            ++SheetsShown;
    }
    bool PrintCancelled() override
    {
        return CancelAfterSheets > 0 && SheetsShown >= CancelAfterSheets;
    }
    void ClosePrintProgress() override { ProgressOpen = false; }
    void ShowInformation(const QString& text) override { Informations.push_back(text); }
    void ShowError(const QString& text) override { Errors.push_back(text); }
};

// A frame filled with one colour. The picture has the frame's shape at 10
// pixels per millimetre, so its edges sit on the frame's to a twentieth of
// a millimetre.
inline TFBPictureElement* ColourFrame(TFBPage* page, float cx, float cy, float w, float h,
                                      QColor colour)
{
    auto* f = AddElement<TFBPictureElement>(page, cx, cy, w, h);
    QImage img(std::max(1, int(w * 10)), std::max(1, int(h * 10)), QImage::Format_RGB32);
    img.fill(colour);
    f->SetRefIndex(page->Document->Bildmanager().AddBitmap(img));
    return f;
}

// The product settings of an A5 book, two pages to an A4 sheet; setting 5
// prints borderless, 6 with margins.
inline void MakeA5Book(TFBDocument& doc, int setting = 5)
{
    doc.DocType = 1;
    doc.ScreenMode = 1;
    doc.PageWidth = 148.5f;
    doc.PageHeight = 210;
    doc.PrintSetting = std::uint8_t(setting);
    doc.PrintBorderless = setting == 5;
    doc.PrintPaperSize = 9;
    doc.PicturesHaveShadows = false;
}

inline bool Near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace printtest
