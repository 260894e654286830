#include "editor/ElementPanels.h"

#include "base/Arith.h"
#include "base/Format.h"
#include "editor/Multicaster.h"
#include "i18n/Localizer.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "model/ZadoveroDocument.h"

#include <QImage>
#include <QPainter>

namespace {

// The record an Add… call pushed: the new top, none when it merged into
// the one before.
template <class F>
TUndoItem* Pushed(F&& add)
{
    TUndoManager& undo = GetUndoManager();
    const TUndoItem* before = undo.Top();
    add(undo);
    TUndoItem* top = undo.Top();
    return top != before ? top : nullptr;
}

void DropIfTop(const TUndoItem* record)
{
    TUndoManager& undo = GetUndoManager();
    if (record && undo.Top() == record)
        undo.DropLast();
}

// Runs a change after its record was pushed; a change that raises takes
// its record with it, so the stack never holds a step that did nothing.
template <class F>
void Recorded(const TUndoItem* record, F&& change)
{
    try {
        change();
    } catch (...) {
        DropIfTop(record);
        throw;
    }
}

// Modified, then a notice for the frame and every frame that shows the
// same picture, since they all changed with it.
void ReportFrame(TMulticaster* caster, const void* sender, TFBElement& element)
{
    if (TFBDocument* doc = element.Document())
        doc->Modified = true;
    if (!caster)
        return;
    caster->ElementChanged(sender, &element, element.Page);
    if (auto* frame = dynamic_cast<TFBPictureElement*>(&element); frame && frame->Link)
        for (TFBPictureElement* member : frame->Link->List)
            if (member != frame)
                caster->ElementChanged(sender, member, member->Page);
}

bool Allowed(const TSelectionQuery& selection, const TFBElement* element)
{
    return element && (!selection || selection() == element);
}

} // namespace

int TrafficLightCell(int resolution)
{
    if (resolution <= 0)
        return 48;
    if (resolution < 100)
        return 0;
    if (resolution < 200)
        return 16;
    return 32;
}

QImage TrafficLightStrip()
{
    QImage strip(64, 32, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    // Hard edges: a blended border would leave a magenta fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor dark[3] = {QColor(128, 0, 0), QColor(128, 128, 0), QColor(0, 128, 0)};
    const QColor lit[3] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
    for (int cell = 0; cell < 4; ++cell) {
        const int x = cell * 16;
        const bool grey = cell == 3;
        p.setPen(Qt::black);
        p.setBrush(grey ? QColor(128, 128, 128) : QColor(100, 100, 184));
        p.drawRect(x + 2, 0, 11, 31);
        for (int lamp = 0; lamp < 3; ++lamp) {
            p.setBrush(grey ? QColor(255, 0, 255) : lamp == cell ? lit[lamp] : dark[lamp]);
            p.drawEllipse(QPoint(x + 8, 6 + lamp * 10), 4, 4);
        }
    }
    return strip;
}

QImage TrafficLightImage(int cell)
{
    static const QImage strip = TrafficLightStrip();
    QImage image = strip.copy(cell, 0, 16, 32).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    return image;
}

QRect SplitterGripRect(Qt::Orientation orientation, QSize client)
{
    // A splitter that stacks its areas (vertical) has a wide handle.
    const bool wide = orientation == Qt::Vertical;
    const int along = wide ? client.width() : client.height();
    const int length = along < 120 ? along - 20 : 100;
    if (length < 5)
        return {};
    // Integer halves, as the handle's pixels are counted from its left/top.
    const int from = (along - length) / 2;
    const int to = (along + length) / 2;
    return wide ? QRect(QPoint(from, 0), QPoint(to - 1, 4))
                                         : QRect(QPoint(0, from), QPoint(4, to - 1));
}

void TPicturePanelLogic::SetElement(TFBPictureElement* frame)
{
    FFrame = frame;
    FPressRecord = nullptr;
}

bool TPicturePanelLogic::Concerns(const TFBElement* element) const
{
    return element && element == FFrame;
}

bool TPicturePanelLogic::ControlsEnabled() const
{
    return FFrame && FFrame->HasPicture();
}

int TPicturePanelLogic::SliderValue() const
{
    return FFrame ? RoundHalfEven(double(FFrame->Zoom()) * 100) : 100;
}

QString TPicturePanelLogic::DpiText() const
{
    if (!ControlsEnabled())
        return {};
    const QString key = QStringLiteral("%d dpi");
    const QVariantList args{FFrame->GetResolution()};
    return HasLocalizer() ? Localizer().TranslateFmt(QStringLiteral("TSFormBild"), key, args) : Format(key, args);
}

std::optional<int> TPicturePanelLogic::TrafficCell() const
{
    if (!FFrame)
        return std::nullopt;
    return TrafficLightCell(FFrame->HasPicture() ? FFrame->GetResolution() : 0);
}

bool TPicturePanelLogic::CanAct() const
{
    return Allowed(FSelection, FFrame);
}

void TPicturePanelLogic::Report()
{
    ReportFrame(FCaster, FSender, *FFrame);
}

void TPicturePanelLogic::ZoomTo(int position)
{
    if (!CanAct())
        return;
    FFrame->SetZoom(float(position) / 100.0f);
    Report();
}

void TPicturePanelLogic::SliderPressed()
{
    FPressRecord = nullptr;
    if (!CanAct())
        return;
    FPressZoom = FFrame->Zoom();
    FPressOffsetX = FFrame->OffsetX();
    FPressOffsetY = FFrame->OffsetY();
    FPressRecord = Pushed([this](TUndoManager& undo) { undo.AddBildZoomPan(*FFrame, false); });
}

void TPicturePanelLogic::SliderReleased()
{
    const TUndoItem* record = std::exchange(FPressRecord, nullptr);
    // Compared by value, not by slider position: a drag that ends on the
    // start's position may still have rounded the zoom (1.234 → 1.23).
    if (FFrame && FFrame->Zoom() == FPressZoom && FFrame->OffsetX() == FPressOffsetX &&
        FFrame->OffsetY() == FPressOffsetY)
        DropIfTop(record);
}

void TPicturePanelLogic::Turn(bool left)
{
    if (!CanAct() || !FFrame->HasPicture())
        return;
    TFBPictureElement& frame = *FFrame;
    const TUndoItem* record = Pushed([&frame](TUndoManager& undo) { undo.AddBildDrehen(frame); });
    Recorded(record, [&frame, left] { frame.RotatePicture(left ? 2 : 0); });
    Report();
}

bool TPicturePanelLogic::Filter(TPictureFilter filter, const TFilterRunner& runner)
{
    if (!runner || !CanAct() || !FFrame->HasPicture())
        return false;
    TFBPictureElement& frame = *FFrame;
    const TUndoItem* before = GetUndoManager().Top();
    bool changed = false;
    const auto dropOwn = [before] {
        // The dialog pushes its record itself; only a record it left
        // behind goes, never one that was there before.
        if (TUndoItem* top = GetUndoManager().Top(); top && top != before)
            DropIfTop(top);
    };
    try {
        changed = runner(frame, filter);
    } catch (...) {
        dropOwn();
        throw;
    }
    if (!changed) {
        dropOwn();
        return false;
    }
    Report();
    return true;
}

void TColorAreaPanelLogic::SetElement(TFBElement* element)
{
    FElement = element;
    FColor.reset();
    auto* frame = dynamic_cast<TFBPictureElement*>(element);
    if (!frame || !frame->HasPicture())
        return;
    QImage picture;
    try {
        picture = frame->GetPicture();
    } catch (...) {
        // An unreadable picture shows as no colour; the frame itself stays.
    }
    if (!picture.isNull())
        FColor = FromQColor(picture.pixelColor(0, 0)) & 0xFFFFFF;
}

QString TColorAreaPanelLogic::ComponentText(int component) const
{
    if (!FColor)
        return {};
    return QString::number((*FColor >> (8 * component)) & 0xFF);
}

bool TColorAreaPanelLogic::ChangeColor()
{
    auto* frame = dynamic_cast<TFBPictureElement*>(FElement);
    if (!frame || !Allowed(FSelection, frame))
        return false;
    TColor color = FColor.value_or(clWhite);
    if (!(FAsk ? FAsk(color) : AskColor(color)))
        return false;
    const TUndoItem* record = Pushed([frame](TUndoManager& undo) { undo.AddFarbeEinfuegen(*frame); });
    Recorded(record, [frame, color] { frame->SetSolidColor(color); });
    FColor = color & 0xFFFFFF;
    ReportFrame(FCaster, FSender, *frame);
    return true;
}
