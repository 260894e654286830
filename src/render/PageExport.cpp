/*
 * Renders each spread of a document into a white RGB32 QImage at the requested dpi and saves it as
 * a PNG. SpreadPages decides which pages a spread holds. ExportFilePaths and ExportSpreadsAsPng
 * both skip spreads without pages and name files through ExportFileName, so the two lists agree.
 * Pages are drawn one at a time through the shared TDocumentDrawer, each shifted right by one page
 * width. LoadProjectForExport and ExportProjectAsPng wrap loading and exporting for runs without a
 * window, turning exceptions into messages and exit codes.
 */
#include "render/PageExport.h"

#include "base/Arith.h"
#include "base/Colors.h"
#include "base/Errors.h"
#include "graphics/BitmapDrawContext.h"
#include "model/ZadoveroDocument.h"
#include "render/DocDrawer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <exception>
#include <vector>

namespace {

// A spread of two A3 pages at 1200 dpi stays below this; anything larger
// comes from a broken page size.
constexpr double kMaxPixels = 400.0 * 1000 * 1000;

// When the left and right indices are equal, the spread gives one page instead of the same page
// twice. An index below 0, or at or past the page count, is left out, so a spread may yield zero,
// one or two pages.
std::vector<TFBPage*> SpreadPages(const TFBDocument& document, int spread)
{
    std::vector<TFBPage*> pages;
    const int count = document.Pages.Count();
    const int left = document.LeftPageIndex(spread);
    const int right = document.RightPageIndex(spread);
    if (left >= 0 && left < count)
        pages.push_back(document.Pages.Items(left));
    if (right != left && right >= 0 && right < count)
        pages.push_back(document.Pages.Items(right));
    return pages;
}

} // namespace

QString ExportFileName(int index, int count, const QString& spreadName)
{
    // A count of 120 gives three digits, so index 4 becomes "005"; a count of 5 gives "05". A
    // count of 0 is treated as 1.
    const int digits = std::max(2, int(QString::number(std::max(count, 1)).size()));
    QString name = spreadName.trimmed();
    // Control characters and the nine listed characters each become '_', so "A/B" yields "A_B".
    for (QChar& c : name) {
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    QString file = QStringLiteral("%1").arg(index + 1, digits, 10, QLatin1Char('0'));
    if (!name.isEmpty())
        file += QLatin1Char(' ') + name;
    return file + QStringLiteral(".png");
}

QStringList ExportFilePaths(const TFBDocument& document, const QString& outDir)
{
    QStringList paths;
    const int count = document.SpreadCount();
    // Numbers come from the spread index, not from the files written, so an empty spread leaves a
    // gap: if spread 0 has no page, the first file starts with "02".
    for (int spread = 0; spread < count; ++spread)
        if (!SpreadPages(document, spread).empty())
            paths << QDir(outDir).filePath(ExportFileName(spread, count, document.GetSpreadName(spread)));
    return paths;
}

QStringList ExportSpreadsAsPng(TFBDocument& document, const QString& outDir, int dpi,
                               const TExportProgress& progress)
{
    if (dpi < kExportMinDpi || dpi > kExportMaxDpi)
        throw Exception(QStringLiteral("The resolution must lie between %1 and %2 dpi.")
                            .arg(kExportMinDpi)
                            .arg(kExportMaxDpi));
    if (!QDir().mkpath(outDir))
        throw Exception(QStringLiteral("Cannot create the folder %1.").arg(outDir));

    const float w = document.PageWidth;
    const float h = document.PageHeight;
    // Pixels per millimetre, with page sizes taken as millimetres: 150 dpi gives 5.906, so two
    // pages of 210 x 297 become 2480 x 1754 after rounding.
    const double scale = dpi / 25.4;
    QStringList written;
    const int count = document.SpreadCount();
    for (int spread = 0; spread < count; ++spread) {
        const std::vector<TFBPage*> pages = SpreadPages(document, spread);
        if (pages.empty())
            continue;
        // Asked only for spreads that will be drawn, so the positions it receives may skip values.
        if (progress && !progress(spread, count))
            break;
        const double pw = double(w) * double(pages.size()) * scale;
        const double ph = double(h) * scale;
        // Written as a negation so that a NaN size also fails.
        if (!(pw >= 1 && ph >= 1 && pw * ph <= kMaxPixels))
            throw Exception(
                QStringLiteral("The pages are too large to export at %1 dpi.").arg(dpi));
        QImage image(RoundHalfEven(pw), RoundHalfEven(ph), QImage::Format_RGB32);
        if (image.isNull())
            throw Exception(QStringLiteral("Not enough memory for a picture of the spread."));
        image.fill(Qt::white);
        {
            TBitmapDrawContext context(&image);
            context.Transformation().ScaleUniform(float(scale));
            TDocumentDrawer& drawer = GetDocumentDrawer();
            for (std::size_t i = 0; i < pages.size(); ++i) {
                TTransformation& t = context.Transformation();
                // Each page pushes the mapping and pops it, also before rethrowing. The next page
                // therefore starts from the scaled origin, not from the previous page's shift.
                t.Push();
                try {
                    t.Translate(w * float(i), 0);
                    // The page colour without the page's edge line, which
                    // belongs to the editing view.
                    context.SetPenStyle(TPenStyle::Clear);
                    context.SetBrushStyle(TBrushStyle::Solid);
                    context.SetBrushColor(pages[i]->Seitenfarbe);
                    context.Rectangle(0, 0, w, h);
                    context.SetPenStyle(TPenStyle::Solid);
                    // Passing printing means DrawPage neither fills the page nor outlines empty
                    // frames. Quality 0 takes pictures from the full bitmaps.
                    drawer.DrawPage(*pages[i], context, true, 0);
                } catch (...) {
                    t.Pop();
                    throw;
                }
                t.Pop();
            }
        }
        const QString path = QDir(outDir).filePath(
            ExportFileName(spread, count, document.GetSpreadName(spread)));
        QSaveFile file(path);
        // When open or save fails, commit is never reached, and QSaveFile discards its temporary
        // file when it is destroyed.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            throw Exception(QStringLiteral("Cannot write %1.").arg(path));
        written << path;
    }
    return written;
}

bool LoadProjectForExport(const QString& projectFile, TFBDocument& document, QString& message)
{
    if (!QFileInfo(projectFile).isFile()) {
        message = QStringLiteral("Project not found: %1").arg(projectFile);
        return false;
    }
    try {
        document.LoadFromFile(projectFile);
        return true;
    } catch (const Exception& e) {
        // Project errors carry their own message; other standard exceptions give what() in the
        // local 8-bit encoding.
        message = QStringLiteral("Cannot read the project %1: %2").arg(projectFile, e.message());
    } catch (const std::exception& e) {
        message = QStringLiteral("Cannot read the project %1: %2")
                      .arg(projectFile, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

int ExportProjectAsPng(const QString& projectFile, const QString& outDir, int dpi,
                       QString& message)
{
    TFBDocument document;
    if (!LoadProjectForExport(projectFile, document, message))
        return 1;
    try {
        const QStringList files = ExportSpreadsAsPng(document, outDir, dpi);
        message = QStringLiteral("%1 spread(s) written to %2").arg(files.size()).arg(outDir);
        return 0;
    } catch (const Exception& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    return 2;
}
