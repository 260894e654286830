/*
 * Shows the document's print sheets as one row of painted cells that scrolls sideways, each cell
 * with a check box that decides whether that sheet prints. A private paint box inside the scroll
 * area passes its paint events and left clicks back to the dialog. PaintCells renders only the
 * visible sheets and keeps each rendering in Cache, while ClickAt and the check boxes' focus and
 * arrow keys, caught in eventFilter, move the current sheet. PlaceChecks sizes the paint box,
 * places the boxes and empties the cache, so it runs again whenever the size or the captions
 * change. The caller's sheet bits are read in the constructor and written back only in accept.
 */
#include "printing/ui/Druckvorschau.h"

#include "model/ZadoveroDocument.h"
#include "printing/PrintPreview.h"
#include "printing/PrintRange.h"
#include "printing/ui/DlgDruckAbbrechen.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

const QString kClass = QStringLiteral("TDruckvorschau");
const QString kDrucken = QStringLiteral("Drucken");
// Width in pixels of the visible part of the row. The frame is added on top of it when the scroll
// area is placed, and PaintCells and SetCurrent pass it to the preview helpers as the visible
// width.
constexpr int kViewWidth = 600;

class TPreviewBox : public QWidget {
public:
    TPreviewBox(QWidget* parent, TDruckvorschau& owner) : QWidget(parent), Owner(owner)
    {
        setObjectName(QStringLiteral("pb"));
        // Opaque painting is allowed because PaintCells fills the whole exposed rectangle before
        // it draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override { Owner.PaintCells(*this, event->rect()); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button counts. The x coordinate is in the paint box's own coordinates,
        // which span every sheet, so the scroll offset is already included.
        if (event->button() == Qt::LeftButton)
            Owner.ClickAt(int(event->position().x()));
    }

private:
    TDruckvorschau& Owner;
};

} // namespace

TDruckvorschau::TDruckvorschau(QWidget* parent, TFBDocument& document, std::vector<bool>& sheets)
    : QDialog(parent), TLocalizerForm(this, kClass), Document(document), Sheets(sheets)
{
    setObjectName(QStringLiteral("Druckvorschau"));
    setWindowTitle(kDrucken);
    sb = new QScrollArea(this);
    sb->setObjectName(QStringLiteral("sb"));
    // The row scrolls only sideways. ClientHeight relies on this and always subtracts the
    // horizontal bar's height.
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sb->setFrameShape(QFrame::StyledPanel);
    sb->setBackgroundRole(QPalette::Base);
    // The frame on both sides is added so that the viewport is exactly kViewWidth wide.
    const int frame = 2 * sb->frameWidth();
    sb->setGeometry(14, 8, kViewWidth + frame, 210);
    pb = new TPreviewBox(sb->viewport(), *this);
    sb->setWidget(pb);
    // The paint box keeps the size PlaceChecks gives it, so the scroll range follows the number of
    // sheets.
    sb->setWidgetResizable(false);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
    // The buttons are right-aligned in the 628-wide dialog: Abbrechen starts at 628-14-88 = 526,
    // OK at 526-88-8 = 430, with 8 pixels between them.
    BtnOK->setGeometry(628 - 14 - 2 * 88 - 8, 230, 88, 27);
    BtnAbbrechen->setGeometry(628 - 14 - 88, 230, 88, 27);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // The whole box repaints on scrolling because PaintCells picks the sheets to draw from the
    // scroll value.
    connect(sb->horizontalScrollBar(), &QScrollBar::valueChanged, pb, [this] { pb->update(); });

    // Each sheet gets one cache slot and one box. If the sheet bits are shorter than the count,
    // the extra sheets start unchecked.
    const int count = ::SheetCount(Document.DocType, Document.Pages.Count());
    Cache.resize(std::size_t(count));
    QWidget* previous = nullptr;
    for (int k = 0; k < count; ++k) {
        auto* box = new QCheckBox(kDrucken, pb);
        box->setChecked(k < int(Sheets.size()) && Sheets[std::size_t(k)]);
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
        Checks.push_back(box);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    // With no sheets the buttons keep their default tab order.
    if (previous) {
        setTabOrder(previous, BtnOK);
        setTabOrder(BtnOK, BtnAbbrechen);
    }
    setFixedSize(628, 268);
    InitLocalizer();
    // Runs after InitLocalizer, so the box widths are measured from the captions as they stand at
    // that point.
    PlaceChecks();
    CentreOnScreen(*this, parent);
}

void TDruckvorschau::RegisterTexts()
{
    Localizer().RegisterFormText(FormClass(), kDrucken);
}

void TDruckvorschau::AfterTranslate()
{
    const QString text = Tr(kDrucken);
    for (QCheckBox* box : Checks)
        box->setText(text);
    PlaceChecks();
}

int TDruckvorschau::ClientHeight() const
{
    // From the scroll box's own size: its viewport is laid out only once
    // the window shows.
    const int bar = sb->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sb);
    // For example, a 210-pixel-high scroll box with a 1-pixel frame and a 16-pixel bar gives
    // 210-2-16 = 192. The result is never below 1.
    return std::max(1, sb->height() - 2 * sb->frameWidth() - bar);
}

void TDruckvorschau::PlaceChecks()
{
    const int height = ClientHeight();
    // The width is at least 1, so that with zero sheets the box still has a valid size.
    pb->resize(std::max(1, kPreviewCellWidth * SheetCount()), height);
    // As wide as the caption and twice the box glyph, so that the focus
    // frame fits around the text.
    const int glyph = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    for (int k = 0; k < SheetCount(); ++k) {
        QCheckBox* box = Checks[std::size_t(k)];
        // For example, an 80-pixel caption with a 13-pixel glyph gives a box 106 pixels wide.
        const int width = box->fontMetrics().horizontalAdvance(box->text()) + 2 * glyph;
        box->setGeometry(PreviewCheckBox(PreviewCell(k, height), width));
    }
    // Every rendering is dropped because the cell height may have changed.
    std::fill(Cache.begin(), Cache.end(), QImage());
    pb->update();
}

void TDruckvorschau::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceChecks();
}

void TDruckvorschau::PaintCells(QWidget& box, const QRect& exposed)
{
    QPainter p(&box);
    p.fillRect(exposed, palette().color(QPalette::Base));
    const int height = box.height();
    int first = 0;
    int last = -1;
    // PreviewVisibleSheets yields the first and last sheet shown at the current scroll offset. The
    // start values 0 and -1 draw nothing if it leaves them unchanged.
    PreviewVisibleSheets(sb->horizontalScrollBar()->value(), kViewWidth, SheetCount(), first, last);
    const qreal ratio = box.devicePixelRatioF();
    for (int k = first; k <= last; ++k) {
        const QRect cell = PreviewCell(k, height).Cell;
        if (!cell.intersects(exposed))
            continue;
        QImage& image = Cache[std::size_t(k)];
        // A sheet is rendered again when its slot is empty or when the screen's pixel ratio
        // differs from the one it was rendered at. The current sheet is rendered marked.
        if (image.isNull() || !qFuzzyCompare(image.devicePixelRatio(), ratio))
            image = RenderPreviewCell(Document, k, height, k == FCurrent, ratio);
        p.drawImage(cell.topLeft(), image);
    }
}

void TDruckvorschau::SetCurrent(int sheet)
{
    // -1 means no current sheet. Both the old and the new current sheet lose their renderings,
    // since the mark is part of the image.
    sheet = std::clamp(sheet, -1, SheetCount() - 1);
    if (sheet == FCurrent)
        return;
    for (int k : {FCurrent, sheet})
        if (k >= 0)
            Cache[std::size_t(k)] = QImage();
    FCurrent = sheet;
    if (sheet >= 0) {
        QScrollBar* bar = sb->horizontalScrollBar();
        // PreviewScrollFor gives the scroll value that brings the sheet into view.
        bar->setValue(PreviewScrollFor(sheet, bar->value(), kViewWidth));
    }
    pb->update();
}

void TDruckvorschau::ClickAt(int x)
{
    // Setting the focus on the box triggers eventFilter's FocusIn, which calls SetCurrent again
    // with the same index; that call returns at once.
    const int sheet = PreviewSheetAt(x, SheetCount());
    SetCurrent(sheet);
    if (sheet >= 0) {
        QCheckBox* box = Checks[std::size_t(sheet)];
        box->setChecked(!box->isChecked());
        box->setFocus();
    }
}

bool TDruckvorschau::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = std::find(Checks.begin(), Checks.end(), watched);
    if (it == Checks.end())
        return QDialog::eventFilter(watched, event);
    const int index = int(it - Checks.begin());
    if (event->type() == QEvent::FocusIn) {
        SetCurrent(index);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool backward = key == Qt::Key_Left || key == Qt::Key_Up;
        // Arrow keys are always consumed, even at the row's ends, so the check box never handles
        // them itself. Moving the focus makes the neighbouring sheet current through FocusIn.
        if (backward || key == Qt::Key_Right || key == Qt::Key_Down) {
            // Arrows walk along the row of sheets and stop at its ends.
            if (!PreviewSwallowsArrow(backward, index, SheetCount()))
                Checks[std::size_t(index + (backward ? -1 : 1))]->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDruckvorschau::accept()
{
    // The bits are resized to the sheet count, which drops extra bits or adds missing ones, and
    // then receive every box's state. Cancel never reaches this method.
    Sheets.resize(std::size_t(SheetCount()));
    for (int k = 0; k < SheetCount(); ++k)
        Sheets[std::size_t(k)] = Checks[std::size_t(k)]->isChecked();
    QDialog::accept();
}
