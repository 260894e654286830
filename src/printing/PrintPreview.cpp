/*
 * Renders one cell of the sheet preview into an image: the cell background, the paper scaled and
 * centred in the cell's picture area, the sheet's page or pages drawn by the document drawer, then
 * the paper's outline on top. The geometry comes from PreviewCell, PreviewPaperHeight and
 * PreviewScale; drawing goes through a bitmap draw context whose transformation maps paper units
 * to device pixels. The transformation steps and the fill, pages, outline order depend on each
 * other.
 */
#include "printing/PrintPreview.h"

#include "base/Colors.h"
#include "graphics/BitmapDrawContext.h"
#include "model/ZadoveroDocument.h"
#include "printing/PrintRange.h"
#include "printing/ZadoveroPrinter.h"
#include "render/DocDrawer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kCellColor = 0xFFFFFF;
constexpr TColor kCurrentCellColor = 0xF0F0F0;
constexpr int kPreviewQuality = 1;

void DrawSheetPage(TFBDocument& document, int index, TDrawContext& context)
{
    // Indices outside the document draw nothing, so the missing page of a book's odd last sheet
    // leaves its half empty.
    if (index < 0 || index >= document.Pages.Count())
        return;
    TFBPage& page = *document.Pages.Items(index);
    // Clipping to the page keeps content that runs past its edges off the other half of the sheet;
    // RestoreClip undoes it for the next page.
    context.ClipRect(TRegionMode::And, 0, 0, document.PageWidth, document.PageHeight);
    FillPageColour(context, page, document.PageWidth, document.PageHeight);
    GetDocumentDrawer().DrawPage(page, context, true, kPreviewQuality);
    context.RestoreClip();
}

void PaperOutline(TDrawContext& context, float width, float height, bool filled)
{
    context.SetPenStyle(TPenStyle::Solid);
    context.SetPenColor(clSilver);
    context.SetPenWidthPixels(1);
    context.SetBrushStyle(filled ? TBrushStyle::Solid : TBrushStyle::Clear);
    context.SetBrushColor(kCellColor);
    context.Rectangle(0, 0, width, height);
}

} // namespace

QImage RenderPreviewCell(TFBDocument& document, int sheet, int clientHeight, bool current,
                         qreal ratio)
{
    // Ratios that are not finite or not positive fall back to 1; others are held to 0.25..8 (10
    // becomes 8), which bounds the image size.
    ratio = std::isfinite(ratio) && ratio > 0 ? std::clamp(ratio, 0.25, 8.0) : 1.0;
    // Sheet 0 puts the cell at x 0, so the image holds just this cell whatever the sheet index;
    // the height is at least 1.
    const TPreviewCell cell = PreviewCell(0, std::max(1, clientHeight));
    QImage image(std::max(1, int(std::ceil(cell.Cell.width() * ratio))),
                 std::max(1, int(std::ceil(cell.Cell.height() * ratio))), QImage::Format_RGB32);
    image.fill(ToQColor(current ? kCurrentCellColor : kCellColor));
    const float paperWidth = document.PrintPaperWidth;
    const float paperHeight = PreviewPaperHeight(document.PrintPaperHeight, document.PrintSetting);
    const float scale = PreviewScale(cell.Picture, paperWidth, paperHeight);
    if (scale > 0) {
        TBitmapDrawContext context(&image);
        TTransformation& t = context.Transformation();
        // The steps apply in this order: logical to device pixels, origin to the picture's centre,
        // paper units to pixels, then back by half the paper so its centre lands on the picture's
        // centre.
        t.ScaleUniform(float(ratio));
        const QPointF centre = QRectF(cell.Picture).center();
        t.Translate(float(centre.x()), float(centre.y()));
        t.ScaleUniform(scale);
        t.Translate(-paperWidth / 2, -paperHeight / 2);
        // The filled pass paints the paper under the pages; the unfilled pass after them redraws
        // the border over any page content.
        PaperOutline(context, paperWidth, paperHeight, true);
        if (document.DocType == 0) {
            DrawSheetPage(document, sheet, context);
        } else if (document.DocType == 1) {
            // The engine's spread imposition: the left page on the lower
            // half, the right page on the upper one, tops to the left.
            t.Push();
            // Push and Pop keep the rotation to the two pages, so the closing outline is drawn
            // unrotated; the second page sits half the paper height further along the turned axis.
            t.Rotate(-90);
            t.Translate(-paperHeight, 0);
            DrawSheetPage(document, 2 * sheet, context);
            t.Translate(paperHeight / 2, 0);
            DrawSheetPage(document, 2 * sheet + 1, context);
            t.Pop();
        }
        PaperOutline(context, paperWidth, paperHeight, false);
    }
    // The image is sized in device pixels; the stored ratio lets it paint at the cell's logical
    // size.
    image.setDevicePixelRatio(ratio);
    return image;
}
