// The clipboard commands of the editing controller.

#include "base/Errors.h"
#include "editor/Clipboard.h"
#include "editor/ContextMenu.h"
#include "editor/EditController.h"
#include "editor/EditRules.h"
#include "editor/ViewMapping.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"

#include <algorithm>

bool TEditController::CanCopy() const
{
    return CanDeleteElement(FView.Selection());
}

bool TEditController::CanPaste() const
{
    if (!FClipboard)
        return false;
    const QStringList formats = FClipboard->Formats();
    // A calendar record would paste nothing, so it does not enable the
    // command.
    if (dynamic_cast<const TFBPictureElement*>(FView.Selection()) && formats.contains(kFormatPic))
        return true;
    return formats.contains(kFormatData);
}

void TEditController::Copy()
{
    if (!FClipboard || !CanCopy())
        return;
    const TFBElement& selection = *FView.Selection();
    FClipboard->Put(ClipboardFormatOf(selection), EncodeClipboardPayload(selection));
}

void TEditController::Cut()
{
    if (!FClipboard || !CanCopy())
        return;
    EndDrag();
    const TFBElement& selection = *FView.Selection();
    const QString format = ClipboardFormatOf(selection);
    const QByteArray bytes = EncodeClipboardPayload(selection);
    FClipboard->Put(format, bytes);
    // The element is gone for good unless its copy arrived: read it back.
    // The clipboard may hand back more than was put (zeros at the end).
    const QByteArray landed = FClipboard->Get(format);
    const bool intact = landed.startsWith(bytes)
                        && std::all_of(landed.begin() + bytes.size(), landed.end(), [](char c) { return c == 0; });
    if (!intact)
        throw Exception(EditText("Das Element konnte nicht in die Zwischenablage kopiert werden."));
    DeleteSelection();
}

void TEditController::Paste()
{
    if (!FClipboard || !CanPaste())
        return;
    EndDrag();
    // The first format the selection takes: another program may offer
    // several, and a picture format must not block an element that
    // CanPaste promised. Calendars are never pasted.
    const QStringList formats = FClipboard->Formats();
    auto* frame = dynamic_cast<TFBPictureElement*>(FView.Selection());
    const QString format = frame && formats.contains(kFormatPic) ? kFormatPic : kFormatData;
    TClipboardRecord::TStatus status;
    const std::unique_ptr<TClipboardRecord> record = TClipboardRecord::Decode(format, FClipboard->Get(format), &status);
    if (!record) {
        if (status == TClipboardRecord::TStatus::Malformed)
            throw Exception(ClipboardMalformedMessage());
        return;
    }
    if (format == kFormatPic)
        PasteIntoFrame(*frame, *record);
    else
        PasteElement(*record);
}

void TEditController::PasteIntoFrame(TFBPictureElement& frame, TClipboardRecord& record)
{
    // The picture enters the store on a frame of nobody's first: should
    // reading or decoding fail, that frame takes its reference with it and
    // neither the target nor the undo history has changed.
    TFBPictureElement staged(frame.Page);
    staged.ReadEmbeddedRecord(record.File(), kClipboardPath);

    GetUndoManager().AddBildEinfuegen(frame);
    // Position and size are the slot's and stay.
    frame.RegionTyp = staged.RegionTyp;
    frame.SetBorderWidth(staged.BorderWidth());
    frame.SetBorderColor(staged.BorderColor());
    frame.CopyPictureFrom(staged);
    if (frame.Link) {
        for (TFBPictureElement* member : frame.Link->List)
            if (member != &frame) {
                FView.InvalidateElement(member);
                Report(member, member->Page);
            }
    }
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
    FView.SelectionContentChanged();
}

void TEditController::PasteElement(TClipboardRecord& record)
{
    TFBDocument* doc = Document();
    if (!doc)
        return;
    const int view = FView.Mapping().ViewIndex();
    const bool left = record.File().ReadBool(kClipboardPath, QStringLiteral("IsLeftPage"), true);
    TFBPage* page = left ? doc->LeftPage(view) : doc->RightPage(view);
    if (!page)
        page = left ? doc->RightPage(view) : doc->LeftPage(view);
    if (page)
        AddElementFromRecord(record, *page, 0);
}

TFBElement* TEditController::AddElementFromRecord(TClipboardRecord& record, TFBPage& page, float shift)
{
    std::unique_ptr<TFBElement> created;
    if (record.ClassName() == QLatin1String("TFBTextElement"))
        created = std::make_unique<TFBTextElement>(&page);
    else
        created = std::make_unique<TFBClipartElement>(&page);
    // Read while still detached: a failure leaves the page as it was.
    created->ReadEmbeddedRecord(record.File(), kClipboardPath);
    if (shift != 0 && page.Document) {
        // Down and right as the screen shows the page, but never pushed off
        // it; a copy of an element already at an edge stays level with the
        // original there.
        float dx = shift, dy = shift;
        ScreenMoveOnPage(page, dx, dy);
        float w = 0, h = 0;
        created->GetRotatedSize(w, h);
        const auto moved = [](float centre, float by, float half, float limit) {
            const float target = centre + by;
            return by > 0 ? std::max(centre, std::min(target, limit - half))
                          : std::min(centre, std::max(target, half));
        };
        created->CenterX = moved(created->CenterX, dx, w / 2, page.Document->PageWidth);
        created->CenterY = moved(created->CenterY, dy, h / 2, page.Document->PageHeight);
    }
    TFBElement* element = page.Elementlist.Add(std::move(created));
    try {
        GetUndoManager().AddElementEinfuegen(*element);
    } catch (...) {
        page.Elementlist.Remove(element);
        throw;
    }
    FView.InvalidateElement(element);
    Report(element, &page);
    FView.Select(element);
    return element;
}

bool TEditController::CanDuplicate() const
{
    // Picture frames belong to the page's layout and calendars stand once
    // per page: only free elements are duplicated.
    const TFBElement* selection = FView.Selection();
    return selection && selection->Page && dynamic_cast<const TFBSizeableElement*>(selection)
           && CanDeleteElement(selection);
}

TFBElement* TEditController::Duplicate()
{
    if (!CanDuplicate())
        return nullptr;
    EndDrag();
    TFBElement& selection = *FView.Selection();
    const QString format = ClipboardFormatOf(selection);
    std::unique_ptr<TClipboardRecord> record = TClipboardRecord::Decode(format, EncodeClipboardPayload(selection));
    if (!record)
        return nullptr;
    constexpr float kDuplicateShift = 5; // millimetres
    return AddElementFromRecord(*record, *selection.Page, kDuplicateShift);
}
