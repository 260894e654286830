/*
 * Draws and prints a two-pass printer calibration sheet in millimetres of a landscape A4 sheet.
 * SetupCalibrationMapping turns sheet millimetres into the job's device pixels, and
 * DrawCalibrationPass draws one pass in those units. PrintCalibrationPass runs both inside one
 * print job and restores the context's transformation after drawing. The sheet is printed, fed
 * back in and printed again, and the second pass's red line at the fold is read against the first
 * pass's scale of ticks.
 */
#include "printing/CalibrationSheet.h"

#include "base/Colors.h"
#include "graphics/DrawContext.h"
#include "graphics/PrinterDrawContext.h"
#include "graphics/Transformation.h"
#include "printing/PrintJob.h"
#include "printing/PrinterSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kSheetHeight = 210.0f;
// Half the sheet's 297 mm long side.
constexpr float kFold = 148.5f;
constexpr float kLineStep = 5.5f;
constexpr int kTicks = 50;

// A solid gray arrow pointing left, 47 mm long and 32 mm high, with its tip at (dx, dy + 16).
void Arrow(TDrawContext& c, float dx, float dy)
{
    static const float kPoints[][2] = {{0, 16}, {16, 0}, {16, 8}, {47, 8},
                                       {47, 24}, {16, 24}, {16, 32}};
    c.SetPenColor(clGray);
    c.SetPenWidth(0);
    c.SetBrushColor(clGray);
    c.SetBrushStyle(TBrushStyle::Solid);
    c.BeginPath();
    c.MoveTo(kPoints[0][0] + dx, kPoints[0][1] + dy);
    for (std::size_t i = 1; i < std::size(kPoints); ++i)
        c.LineTo(kPoints[i][0] + dx, kPoints[i][1] + dy);
    c.CloseFigure();
    c.EndPath();
    c.StrokeAndFillPath();
}

void Text(TDrawContext& c, const QString& text, float x, float y, int size, bool bold,
          int mode = 0)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = size;
    font.Style = bold ? TFontStyles(TFontStyle::Bold) : TFontStyles();
    font.Color = clBlack;
    c.SetFont(font);
    c.TextOut(text, mode, x, y);
}

// Lines of a third of the text's length, which keeps a hint in a narrow
// column whatever its language.
void Hint(TDrawContext& c, const QString& text, float x, float y)
{
    // A 90-character hint wraps at 30 characters; WrapToLength raises a limit of 0 to 1 for very
    // short texts.
    const QStringList lines = WrapToLength(text, int(text.size() / 3));
    for (const QString& line : lines) {
        Text(c, line, x, y, 14, false);
        y += kLineStep;
    }
}

} // namespace

QStringList WrapToLength(const QString& text, int maxChars)
{
    const int limit = std::max(1, maxChars);
    QStringList lines;
    QString line;
    // A word that would pass the limit starts a fresh line: "ab cd ef" with limit 5 gives "ab cd"
    // (2 + 1 + 2 = 5) and "ef", since 5 + 1 + 2 exceeds 5.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > limit) {
            lines << line;
            line.clear();
        }
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

void SetupCalibrationMapping(TTransformation& t, const IPrintJob& job)
{
    t.Translate(float(-job.OffsetX()), float(-job.OffsetY()));
    // There are 25.4 mm per inch, so at 600 dpi one millimetre is about 23.6 pixels.
    t.Scale(float(job.DpiX() / 25.4), float(job.DpiY() / 25.4));
    t.Rotate(90);
    t.Translate(0, -kSheetHeight);
}

void DrawCalibrationPass(TDrawContext& c, int pass, const TCalibrationTexts& texts)
{
    if (pass == 1) {
        Arrow(c, 12, 12);
        Arrow(c, 12, 166);
        Text(c, QStringLiteral("Folirex"), 68, 21, 16, false);
        Text(c, texts.Druckerjustage, 68, 26, 24, true);
        Text(c, QStringLiteral("1."), 35, 84, 24, true);
        Hint(c, texts.Hinweis1, 25, 93);
        c.SetPenColor(clBlack);
        c.SetPenWidth(0);
        TFont font;
        font.Size = 10;
        c.SetFont(font);
        // Tick n (label i + 1) lies (n - 1) × 0.1 mm right of the fold and 4 mm below the one
        // before. For example, tick 11 is at x = 149.5, running from y 45.5 to 48.5, and a line
        // joins it from x = 143, next to its label at x = 142.
        for (int i = 0; i < kTicks; ++i) {
            const float x = kFold + 0.1f * float(i);
            const float y = 4.0f * float(i);
            c.Line(x, y + 5.5f, x, y + 8.5f);
            c.Line(143, y + 7, x, y + 7);
            c.TextOut(QString::number(i + 1), 2, 142, y + 5);
        }
    } else if (pass == 2) {
        c.SetPenColor(clRed);
        c.SetPenWidth(0);
        // The red line spans the sheet's full height at the fold, where the pass-1 ticks start.
        c.Line(kFold, 0, kFold, kSheetHeight);
        Arrow(c, 170, 89);
        Text(c, QStringLiteral("2."), 205, 54, 24, true);
        Hint(c, texts.Hinweis2, 200, 63);
    }
}

void PrintCalibrationPass(TPrinterSupport& support, int pass, const QString& title,
                          const TCalibrationTexts& texts)
{
    std::unique_ptr<TPrintJob> job = support.StartJob(title);
    try {
        TPrinterDrawContext& c = job->Context();
        TTransformation& t = c.Transformation();
        // Push and Pop bracket the mapping so the context's transformation is as it was once
        // drawing ends.
        t.Push();
        SetupCalibrationMapping(t, *job);
        DrawCalibrationPass(c, pass, texts);
        t.Pop();
        job->End();
    } catch (...) {
        // End has dropped the job already when the printer refused it.
        if (!job->Finished())
            job->Abort();
        // The failure still reaches the caller once the job has been aborted.
        throw;
    }
}
