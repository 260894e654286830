/*
 * Undo records keep a command's before-state in an in-memory data file under key paths. They name
 * pages, frames and elements by index, not by pointer, so a record still works after those objects
 * were deleted and rebuilt. Each record can Undo, and Revert, which undoes it and returns a
 * counter record for the other direction. TUndoManager keeps the undo stack and the redo list,
 * moves records between them through Step, and can fold a run of pushes into one TUndoGruppe.
 * Pictures are written beside the element records and re-added on restore, so the store's
 * reference counts match the restored elements.
 */
#include "model/Undo.h"

#include "base/ServiceSlot.h"

#include "calendar/Kalender.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"

#include <algorithm>

namespace {

// The path under which a record's top-level keys lie.
const QString kRoot;
const QString kUIState = QStringLiteral("UIState");
const QString kPageIndex = QStringLiteral("PageIndex");
const QString kPicIndex = QStringLiteral("PicIndex");
const QString kElemIndex = QStringLiteral("ElemIndex");
const QString kKalIndex = QStringLiteral("KalIndex");
const QString kAnzahl = QStringLiteral("Anzahl");
const QString kPicElement = QStringLiteral("PicElement");
const QString kBild = QStringLiteral("Bild");
const QString kElement = QStringLiteral("Element");
// The clip-art's picture beside its element record, so a restored clip-art
// never points at a freed or reissued store index.
const QString kElementBild = QStringLiteral("ElementBild");
const QString kViewIndex = QStringLiteral("ViewIndex");
const QString kPictureLinkCount = QStringLiteral("PictureLinkCount");
const QString kClassname = QStringLiteral("Classname");
// The reader's default that marks a missing class name.
const QString kNoClass = QStringLiteral("##gg##");
// The ViewIndex default when reading; ReadUIState takes it as "no UI state saved".
constexpr int kNoViewIndex = -99;

// Key and path names for one side of a spread, so the same code writes and reads the left and the
// right page.
struct TPageSide {
    const char* Has;
    const char* Page;
    const char* Pics;
    const char* Cliparts;
};
const TPageSide kLeftSide{"HasLeftPage", "Left", "LeftPics", "LeftClipPics"};
const TPageSide kRightSide{"HasRightPage", "Right", "RightPics", "RightClipPics"};

// Range-checked lookups; out-of-range indices, including the -1 written for detached elements,
// give null.
TFBPage* PageAt(const TFBDocument& doc, int index)
{
    return index >= 0 && index < doc.Pages.Count() ? doc.Pages.Items(index) : nullptr;
}

TFBElement* ItemAt(const TFBElementList& list, int index)
{
    return index >= 0 && index < list.Count() ? list.Items(index) : nullptr;
}

// The static_cast relies on Piclist holding picture frames only.
TFBPictureElement* FrameAt(const TFBDocument& doc, int pageIndex, int picIndex)
{
    const TFBPage* page = PageAt(doc, pageIndex);
    return page ? static_cast<TFBPictureElement*>(ItemAt(page->Piclist, picIndex)) : nullptr;
}

// -1 for an element without a document.
int PageIndexOf(const TFBElement& element)
{
    const TFBDocument* doc = element.Document();
    return doc ? doc->IndexOfPage(element.Page) : -1;
}

// A path counts as present when its TestKey entry is found; the readers stop at the first item
// that is not present.
bool HasRecord(TCustomDataFile& file, const QString& path)
{
    TDataFileEntry entry;
    return file.FindEntry(path, TCustomDataFile::TestKey, entry);
}

// Element records carry store indices that were never counted for this
// element; this puts target in place of the current index without
// changing any count.
template <class T>
void SetRefUncounted(TBildmanager& store, T& element, int target)
{
    // With current 5 and target 7: Inc(5) adds one, SetRefIndex counts 7 and releases 5, and
    // Dec(7) takes 7 back. The element holds 7, and both counts end where they started.
    const int current = element.RefIndex();
    store.IncRefCount(current);
    element.SetRefIndex(target); // counts target, releases current
    store.DecRefCount(target);
}

// After an element record was read: the uncounted index it brought is
// dropped and the picture saved beside the record is taken instead. The
// store may have freed or reissued the old index since; the saved picture
// is added again (or found, when it is still there) and counted.
template <class T>
void AdoptPicture(TBildmanager& store, T& element, TCustomDataFile& file, const QString& picturePath)
{
    // A read index of -1 means the element had no picture; a record without a saved picture also
    // leaves the element empty.
    const int read = element.RefIndex();
    SetRefUncounted(store, element, -1);
    if (read == -1 || !HasRecord(file, picturePath))
        return;
    element.SetRefIndex(store.AddFromUndoRecord(file, picturePath));
}

void WritePicture(TCustomDataFile& file, const QString& path, const TFBDocument* doc, int refIndex)
{
    // Nothing is written for -1 or without a document, so a reader finds no record at that path.
    if (doc && refIndex != -1)
        doc->Bildmanager().WriteUndoRecord(file, path, refIndex);
}

// The clip-art's picture, when the element is one that holds a picture.
void WriteElementPicture(TCustomDataFile& file, const QString& path, const TFBElement& element)
{
    // Other element types write nothing.
    if (const auto* clip = dynamic_cast<const TFBClipartElement*>(&element))
        WritePicture(file, path, element.Document(), clip->RefIndex());
}

void AdoptElementPicture(TFBDocument& doc, TFBElement& element, TCustomDataFile& file, const QString& path)
{
    if (auto* clip = dynamic_cast<TFBClipartElement*>(&element))
        AdoptPicture(doc.Bildmanager(), *clip, file, path);
}

// ("LeftPics", 3) gives "LeftPics/3".
QString ItemPath(const QString& path, int i)
{
    return path + QLatin1Char('/') + QString::number(i);
}

// Writes the page settings, the three element lists under their PageListPaths entries, and then
// the picture data of each frame and clip-art by its position, under side.Pics/i and
// side.Cliparts/i. ReadPageRecord finds the pictures by the same positions.
void WritePageRecord(TCustomDataFile& file, const TPageSide& side, TFBPage& page)
{
    const QString p = QLatin1String(side.Page);
    file.WriteInteger(p, QStringLiteral("Seitenausrichtung"), page.Seitenausrichtung);
    file.WriteInteger(p, QStringLiteral("Seitenfarbe"), qint32(page.Seitenfarbe));
    file.WriteInteger(p, QStringLiteral("CustomLayoutStil"), page.CustomLayoutStil);
    // ReadPageRecord adopts pictures for list 0 as picture frames and for list 2 through
    // AdoptElementPicture, matching the Piclist and Elementlist loops below.
    for (int which = 0; which < 3; ++which) {
        const TFBElementList& list = PageElementList(page, which);
        const QString lp = p + QLatin1String(PageListPaths[std::size_t(which)].List);
        file.WriteInteger(lp, kAnzahl, list.Count());
        for (int j = 0; j < list.Count(); ++j)
            list.Items(j)->SaveToDataFile(file, lp + QLatin1String(PageListPaths[std::size_t(which)].Item) + QString::number(j));
    }
    const TFBDocument* doc = page.Document;
    for (int i = 0; i < page.Piclist.Count(); ++i)
        WritePicture(file, ItemPath(QLatin1String(side.Pics), i), doc,
                     static_cast<TFBPictureElement*>(page.Piclist.Items(i))->RefIndex());
    for (int i = 0; i < page.Elementlist.Count(); ++i)
        WriteElementPicture(file, ItemPath(QLatin1String(side.Cliparts), i), *page.Elementlist.Items(i));
}

// Empties the page and fills it from the record; every picture is adopted
// from the record, none is taken on trust from a stored index.
void ReadPageRecord(TCustomDataFile& file, const TPageSide& side, TFBPage& page)
{
    // The page must already belong to a document; the store is reached through it.
    TFBDocument& doc = *page.Document;
    // Clearing first means a restore replaces the page's contents instead of adding to them.
    page.Elementlist.Clear();
    page.Kalenderlist.Clear();
    page.Piclist.Clear();
    const QString p = QLatin1String(side.Page);
    // Seitenausrichtung is only truncated to 8 bits, the colour is cut to 24 bits and
    // CustomLayoutStil is held to the table's range.
    page.Seitenausrichtung = std::uint8_t(file.ReadInteger(p, QStringLiteral("Seitenausrichtung"), 0));
    page.Seitenfarbe = TColor(file.ReadInteger(p, QStringLiteral("Seitenfarbe"), 0xFFFFFF)) & 0xFFFFFF;
    page.CustomLayoutStil = std::uint8_t(
        std::clamp<qint32>(file.ReadInteger(p, QStringLiteral("CustomLayoutStil"), 0), 0, LayoutStilCount - 1));
    for (int which = 0; which < 3; ++which) {
        const QString lp = p + QLatin1String(PageListPaths[std::size_t(which)].List);
        const int n = file.ReadInteger(lp, kAnzahl, 0);
        for (int j = 0; j < n; ++j) {
            const QString ep = lp + QLatin1String(PageListPaths[std::size_t(which)].Item) + QString::number(j);
            // A missing record ends this list. An unknown class, or one that does not fit the
            // list, is skipped while j still counts on, so later elements keep their picture
            // positions.
            if (!HasRecord(file, ep))
                break;
            std::unique_ptr<TFBElement> element = CreateElement(file.ReadString(ep, kClassname, QString()), &page);
            if (!element || !ElementFitsPageList(*element, which))
                continue;
            element->LoadFromDataFile(file, ep);
            // Pictures were saved by the position in the list as written.
            const int at = j;
            TFBElement* added = PageElementList(page, which).Add(std::move(element));
            if (which == 0)
                AdoptPicture(doc.Bildmanager(), *static_cast<TFBPictureElement*>(added), file,
                             ItemPath(QLatin1String(side.Pics), at));
            else if (which == 2)
                AdoptElementPicture(doc, *added, file, ItemPath(QLatin1String(side.Cliparts), at));
        }
    }
}

// A spread whose right page is its left page is written once, as the left side. A link is written
// only when one of its members lies on one of these pages, but then all of its members are
// written, by page index and index in Piclist.
void WriteView(TUndoItem& item, TFBDocument& doc, int viewIndex)
{
    TCustomDataFile& file = item.Data();
    file.WriteInteger(kRoot, kViewIndex, viewIndex);
    TFBPage* left = doc.LeftPage(viewIndex);
    TFBPage* right = doc.RightPage(viewIndex);
    if (right == left)
        right = nullptr;
    if (left) {
        file.WriteBool(kRoot, QLatin1String(kLeftSide.Has), true);
        WritePageRecord(file, kLeftSide, *left);
    }
    if (right) {
        file.WriteBool(kRoot, QLatin1String(kRightSide.Has), true);
        WritePageRecord(file, kRightSide, *right);
    }
    int n = 0;
    // n counts only the links written, so the PicLink paths stay consecutive for ReadLinks.
    for (const auto& link : doc.PictureLinks) {
        bool touches = false;
        for (const TFBPictureElement* member : link->List)
            touches = touches || (member->Page && (member->Page == left || member->Page == right));
        if (!touches)
            continue;
        const QString lp = QStringLiteral("PicLink") + QString::number(n++);
        file.WriteInteger(lp, kAnzahl, int(link->List.size()));
        for (std::size_t j = 0; j < link->List.size(); ++j) {
            const TFBPictureElement* member = link->List[j];
            const QString mp = lp + QStringLiteral("/Pic") + QString::number(j);
            file.WriteInteger(mp, kPageIndex, doc.IndexOfPage(member->Page));
            file.WriteInteger(mp, kPicIndex, member->IndexInList());
        }
    }
    file.WriteInteger(kRoot, kPictureLinkCount, n);
}

// Rebuilds each link from positions, so it must run after the pages are back in place.
void ReadLinks(TCustomDataFile& file, TFBDocument& doc)
{
    const int n = file.ReadInteger(kRoot, kPictureLinkCount, 0);
    for (int i = 0; i < n; ++i) {
        const QString lp = QStringLiteral("PicLink") + QString::number(i);
        if (!HasRecord(file, lp))
            break;
        TFBPictureLink* link = doc.AddPictureLink();
        const int members = file.ReadInteger(lp, kAnzahl, 0);
        for (int j = 0; j < members; ++j) {
            const QString mp = lp + QStringLiteral("/Pic") + QString::number(j);
            if (!HasRecord(file, mp))
                break;
            // A position that no longer names a frame, or a frame that is already linked, is
            // skipped.
            TFBPictureElement* frame =
                FrameAt(doc, file.ReadInteger(mp, kPageIndex, -1), file.ReadInteger(mp, kPicIndex, -1));
            if (frame && !frame->Link)
                link->Add(frame);
        }
        // Every member already belongs to a newer link.
        if (link->List.empty())
            doc.DeletePictureLink(link);
    }
}

// A record whose Undo does nothing; it fills the counter slot when a record finds nothing to act
// on, so Step always has something to push.
std::unique_ptr<TUndoItem> Nothing()
{
    return std::make_unique<TUndoItem>();
}

TFBPictureElement* RecordFrame(TCustomDataFile& file, const TFBDocument& doc)
{
    return FrameAt(doc, file.ReadInteger(kRoot, kPageIndex, -1), file.ReadInteger(kRoot, kPicIndex, -1));
}

} // namespace

// Text and clip-art elements report Sizeable through their base; base elements give an empty
// string.
QString FocusTypeOf(const TFBElement* element)
{
    if (dynamic_cast<const TFBPictureElement*>(element))
        return QStringLiteral("Pic");
    if (dynamic_cast<const TFBKalenderElement*>(element))
        return QStringLiteral("Kalender");
    if (dynamic_cast<const TFBSizeableElement*>(element))
        return QStringLiteral("Sizeable");
    return QString();
}

TUndoUIState UIStateOf(const TFBDocument& document, int viewIndex, const TFBElement* selection)
{
    TUndoUIState state;
    state.ViewIndex = viewIndex;
    if (!selection || !selection->Page)
        return state;
    state.Focustyp = FocusTypeOf(selection);
    state.PageIndex = document.Pages.IndexOf(selection->Page);
    const TFBPage& page = *selection->Page;
    if (state.Focustyp == QLatin1String("Pic"))
        state.ElementIndex = page.Piclist.IndexOf(selection);
    else if (state.Focustyp == QLatin1String("Kalender"))
        state.ElementIndex = page.Kalenderlist.IndexOf(selection);
    else if (state.Focustyp == QLatin1String("Sizeable"))
        state.ElementIndex = page.Elementlist.IndexOf(selection);
    // An element not found in its list clears every focus field, so no half-filled state is saved.
    state.HasFocusedElement = state.PageIndex >= 0 && state.ElementIndex >= 0;
    if (!state.HasFocusedElement) {
        state.Focustyp.clear();
        state.PageIndex = state.ElementIndex = -1;
    }
    return state;
}

TFBElement* FindFocusedElement(const TFBDocument& document, const TUndoUIState& state)
{
    // Positions that no longer exist give null, and the host then gets no focused element.
    if (!state.HasFocusedElement || state.PageIndex < 0 || state.ElementIndex < 0)
        return nullptr;
    const TFBPage* page = PageAt(document, state.PageIndex);
    if (!page)
        return nullptr;
    if (state.Focustyp == QLatin1String("Pic"))
        return ItemAt(page->Piclist, state.ElementIndex);
    if (state.Focustyp == QLatin1String("Kalender"))
        return ItemAt(page->Kalenderlist, state.ElementIndex);
    if (state.Focustyp == QLatin1String("Sizeable"))
        return ItemAt(page->Elementlist, state.ElementIndex);
    return nullptr;
}

// ---------------------------------------------------------------------------
// TUndoItem

TUndoItem::TUndoItem()
    : FStream(&FBytes)
{
    // The data file reads and writes the buffer FBytes through FStream, so a record lives only in
    // memory.
    FStream.open(QIODevice::ReadWrite);
    FData = std::make_unique<TMemoryDataFile>(FStream);
}

TUndoItem::~TUndoItem() = default;

TCustomDataFile& TUndoItem::Data()
{
    return *FData;
}

// The base Undo does nothing; together with Nothing() this makes the no-op record.
void TUndoItem::Undo(TFBDocument&) {}

std::unique_ptr<TUndoItem> TUndoItem::CaptureCounter(TFBDocument&)
{
    return Nothing();
}

// The counter is captured before undoing, so it records the state that Undo is about to replace,
// and redoing it brings that state back.
std::unique_ptr<TUndoItem> TUndoItem::Revert(TFBDocument& document)
{
    std::unique_ptr<TUndoItem> counter = CaptureCounter(document);
    Undo(document);
    return counter;
}

// The focus keys are written only when there is a focused element; ReadUIState's defaults stand in
// for them otherwise.
void TUndoItem::SaveUIState(const TUndoUIState& state)
{
    TCustomDataFile& file = Data();
    file.WriteInteger(kUIState, kViewIndex, state.ViewIndex);
    if (!state.HasFocusedElement)
        return;
    file.WriteBool(kUIState, QStringLiteral("HasFocusedElement"), true);
    file.WriteString(kUIState, QStringLiteral("Focustyp"), state.Focustyp);
    file.WriteInteger(kUIState, kPageIndex, state.PageIndex);
    file.WriteInteger(kUIState, QStringLiteral("ElementIndex"), state.ElementIndex);
}

bool TUndoItem::ReadUIState(TUndoUIState& state)
{
    TCustomDataFile& file = Data();
    state = TUndoUIState();
    // No saved ViewIndex means no UI state at all, and the caller gets false.
    state.ViewIndex = file.ReadInteger(kUIState, kViewIndex, kNoViewIndex);
    if (state.ViewIndex == kNoViewIndex)
        return false;
    state.HasFocusedElement = file.ReadBool(kUIState, QStringLiteral("HasFocusedElement"), false);
    state.Focustyp = file.ReadString(kUIState, QStringLiteral("Focustyp"), QString());
    state.PageIndex = file.ReadInteger(kUIState, kPageIndex, -1);
    state.ElementIndex = file.ReadInteger(kUIState, QStringLiteral("ElementIndex"), -1);
    return true;
}

// ---------------------------------------------------------------------------
// Picture records

TUndoBildEinfuegen::TUndoBildEinfuegen(TFBPictureElement& frame)
{
    // Saves the frame's position, its settings and, when it has one, its picture data under Bild.
    // Every picture record class shares this record and differs only in SameFor.
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(frame));
    file.WriteInteger(kRoot, kPicIndex, frame.IndexInList());
    frame.SaveToDataFile(file, kPicElement);
    if (frame.HasPicture())
        WritePicture(file, kBild, frame.Document(), frame.RefIndex());
}

std::unique_ptr<TUndoItem> TUndoBildEinfuegen::CaptureCounter(TFBDocument& document)
{
    TFBPictureElement* frame = RecordFrame(Data(), document);
    // SameFor gives a counter of the record's own class, taken from the frame as it is now.
    return frame ? SameFor(*frame) : Nothing();
}

std::unique_ptr<TUndoItem> TUndoBildEinfuegen::SameFor(TFBPictureElement& frame) const
{
    return std::make_unique<TUndoBildEinfuegen>(frame);
}
std::unique_ptr<TUndoItem> TUndoFarbeEinfuegen::SameFor(TFBPictureElement& frame) const
{
    return std::make_unique<TUndoFarbeEinfuegen>(frame);
}
std::unique_ptr<TUndoItem> TUndoBildLoeschen::SameFor(TFBPictureElement& frame) const
{
    return std::make_unique<TUndoBildLoeschen>(frame);
}
std::unique_ptr<TUndoItem> TUndoBildDrehen::SameFor(TFBPictureElement& frame) const
{
    return std::make_unique<TUndoBildDrehen>(frame);
}
std::unique_ptr<TUndoItem> TUndoBildFilter::SameFor(TFBPictureElement& frame) const
{
    return std::make_unique<TUndoBildFilter>(frame);
}

// ClearPicture releases the current picture. LoadFromDataFile restores the settings together with
// the stored index, uncounted, and AdoptPicture swaps that index for the picture saved under Bild.
// Sync runs last so linked frames follow.
void TUndoBildEinfuegen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    TFBPictureElement* frame = RecordFrame(file, document);
    if (!frame)
        return;
    frame->ClearPicture();
    frame->LoadFromDataFile(file, kPicElement);
    AdoptPicture(document.Bildmanager(), *frame, file, kBild);
    frame->Sync();
}

TUndoBildRahmen::TUndoBildRahmen(TFBPictureElement& frame)
{
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(frame));
    file.WriteInteger(kRoot, kPicIndex, frame.IndexInList());
    file.WriteInteger(kRoot, QStringLiteral("BorderColor"), qint32(frame.BorderColor()));
    file.WriteFloat(kRoot, QStringLiteral("BorderWidth"), frame.BorderWidth());
}

std::unique_ptr<TUndoItem> TUndoBildRahmen::CaptureCounter(TFBDocument& document)
{
    TFBPictureElement* frame = RecordFrame(Data(), document);
    return frame ? std::make_unique<TUndoBildRahmen>(*frame) : Nothing();
}

void TUndoBildRahmen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    TFBPictureElement* frame = RecordFrame(file, document);
    if (!frame)
        return;
    // A missing key falls back to the frame's current value, so that part of Undo changes nothing.
    frame->SetBorderColor(
        TColor(file.ReadInteger(kRoot, QStringLiteral("BorderColor"), qint32(frame->BorderColor()))) & 0xFFFFFF);
    frame->SetBorderWidth(float(file.ReadFloat(kRoot, QStringLiteral("BorderWidth"), frame->BorderWidth())));
}

TUndoBildZoomPan::TUndoBildZoomPan(TFBPictureElement& frame)
{
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(frame));
    file.WriteInteger(kRoot, kPicIndex, frame.IndexInList());
    file.WriteFloat(kRoot, QStringLiteral("Zoom"), frame.Zoom());
    file.WriteFloat(kRoot, QStringLiteral("OffsetX"), frame.OffsetX());
    file.WriteFloat(kRoot, QStringLiteral("OffsetY"), frame.OffsetY());
}

// Compares positions only, so another frame that now stands at the recorded place also matches.
bool TUndoBildZoomPan::IsFor(const TFBPictureElement& frame)
{
    TCustomDataFile& file = Data();
    return file.ReadInteger(kRoot, kPageIndex, -1) == PageIndexOf(frame)
           && file.ReadInteger(kRoot, kPicIndex, -1) == frame.IndexInList();
}

std::unique_ptr<TUndoItem> TUndoBildZoomPan::CaptureCounter(TFBDocument& document)
{
    TFBPictureElement* frame = RecordFrame(Data(), document);
    return frame ? std::make_unique<TUndoBildZoomPan>(*frame) : Nothing();
}

void TUndoBildZoomPan::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    TFBPictureElement* frame = RecordFrame(file, document);
    if (!frame)
        return;
    // The setters clamp and sync, so linked frames follow the restored zoom and pan.
    frame->SetZoom(float(file.ReadFloat(kRoot, QStringLiteral("Zoom"), 1)));
    frame->SetOffsetX(float(file.ReadFloat(kRoot, QStringLiteral("OffsetX"), 0.5)));
    frame->SetOffsetY(float(file.ReadFloat(kRoot, QStringLiteral("OffsetY"), 0.5)));
}

TUndoBildAustauschen::TUndoBildAustauschen(TFBPictureElement& target, TFBPictureElement& source)
{
    TCustomDataFile& file = Data();
    // target is stored under Src and source under Dest; the order does not matter for a swap.
    file.WriteInteger(kRoot, QStringLiteral("SrcPageIndex"), PageIndexOf(target));
    file.WriteInteger(kRoot, QStringLiteral("SrcPicIndex"), target.IndexInList());
    file.WriteInteger(kRoot, QStringLiteral("DestPageIndex"), PageIndexOf(source));
    file.WriteInteger(kRoot, QStringLiteral("DestPicIndex"), source.IndexInList());
}

namespace {

std::pair<TFBPictureElement*, TFBPictureElement*> SwappedFrames(TCustomDataFile& file, const TFBDocument& document)
{
    TFBPictureElement* a = FrameAt(document, file.ReadInteger(kRoot, QStringLiteral("SrcPageIndex"), -1),
                                   file.ReadInteger(kRoot, QStringLiteral("SrcPicIndex"), -1));
    TFBPictureElement* b = FrameAt(document, file.ReadInteger(kRoot, QStringLiteral("DestPageIndex"), -1),
                                   file.ReadInteger(kRoot, QStringLiteral("DestPicIndex"), -1));
    // A frame named twice, or two missing ones, give no pair, so nothing is swapped.
    if (a == b)
        return {nullptr, nullptr};
    return {a, b};
}

} // namespace

// Exchanging is its own inverse.
std::unique_ptr<TUndoItem> TUndoBildAustauschen::CaptureCounter(TFBDocument& document)
{
    const auto [a, b] = SwappedFrames(Data(), document);
    return a && b ? std::make_unique<TUndoBildAustauschen>(*a, *b) : Nothing();
}

void TUndoBildAustauschen::Undo(TFBDocument& document)
{
    const auto [a, b] = SwappedFrames(Data(), document);
    if (a && b)
        a->SwapPicture(*b);
}

// ---------------------------------------------------------------------------
// Page records

TUndoSeiteEinfuegen::TUndoSeiteEinfuegen(int viewIndex)
{
    Data().WriteInteger(kRoot, QStringLiteral("NewPageIndex"), viewIndex);
}

std::unique_ptr<TUndoItem> TUndoSeiteEinfuegen::CaptureCounter(TFBDocument& document)
{
    // The counter is a delete record for the view just inserted, captured while that view still
    // exists.
    const int view = Data().ReadInteger(kRoot, QStringLiteral("NewPageIndex"), -1);
    if (view >= 0 && view < document.SpreadCount())
        return std::make_unique<TUndoSeiteLoeschen>(document, view);
    return Nothing();
}

void TUndoSeiteEinfuegen::Undo(TFBDocument& document)
{
    const int view = Data().ReadInteger(kRoot, QStringLiteral("NewPageIndex"), -1);
    if (view >= 0 && view < document.SpreadCount())
        document.DeleteSpread(view);
}

TUndoSeiteVerschieben::TUndoSeiteVerschieben(int oldViewIndex, int newViewIndex)
{
    Data().WriteInteger(kRoot, QStringLiteral("SrcIndex"), oldViewIndex);
    Data().WriteInteger(kRoot, QStringLiteral("DestIndex"), newViewIndex);
}

std::unique_ptr<TUndoItem> TUndoSeiteVerschieben::CaptureCounter(TFBDocument&)
{
    // Source and destination trade places for the counter.
    return std::make_unique<TUndoSeiteVerschieben>(Data().ReadInteger(kRoot, QStringLiteral("DestIndex"), -1),
                                                   Data().ReadInteger(kRoot, QStringLiteral("SrcIndex"), -1));
}

void TUndoSeiteVerschieben::Undo(TFBDocument& document)
{
    // MoveSpread ignores indices that designate no spread.
    document.MoveSpread(Data().ReadInteger(kRoot, QStringLiteral("DestIndex"), -1),
                        Data().ReadInteger(kRoot, QStringLiteral("SrcIndex"), -1));
}

TUndoSeiteLoeschen::TUndoSeiteLoeschen(TFBDocument& document, int viewIndex)
{
    // The whole spread is recorded before it is deleted, including the links that touch it.
    WriteView(*this, document, viewIndex);
}

void TUndoSeiteLoeschen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const int view = file.ReadInteger(kRoot, kViewIndex, -1);
    if (view < 0)
        return;
    // Pages go back at the indices the document now gives for this view.
    const bool hasLeft = file.ReadBool(kRoot, QLatin1String(kLeftSide.Has), false);
    const bool hasRight = file.ReadBool(kRoot, QLatin1String(kRightSide.Has), false);
    const int left = document.LeftPageIndex(view);
    const int right = document.RightPageIndex(view);
    // Both places are checked before anything is inserted.
    const int count = document.Pages.Count();
    if (hasLeft && (left < 0 || left > count))
        return;
    // The right page may be one past the count when the left page is inserted before it: with 10
    // pages, left 10 passes (10 <= 10) and right 11 passes (11 <= 11).
    if (hasRight && (right < 0 || right > count + (hasLeft ? 1 : 0)))
        return;
    if (hasLeft) {
        TFBPage* page = document.Pages.Insert(left, std::make_unique<TFBPage>(&document));
        ReadPageRecord(file, kLeftSide, *page);
    }
    if (hasRight) {
        TFBPage* page = document.Pages.Insert(right, std::make_unique<TFBPage>(&document));
        ReadPageRecord(file, kRightSide, *page);
    }
    ReadLinks(file, document);
    document.Modified = true;
}

// Unlike the base, Undo runs first; a page count that did not change means nothing was restored
// and the counter is a no-op.
std::unique_ptr<TUndoItem> TUndoSeiteLoeschen::Revert(TFBDocument& document)
{
    const int pages = document.Pages.Count();
    Undo(document);
    if (document.Pages.Count() == pages)
        return Nothing();
    return std::make_unique<TUndoSeiteEinfuegen>(Data().ReadInteger(kRoot, kViewIndex, -1));
}

TUndoLayoutEinfuegen::TUndoLayoutEinfuegen(TFBDocument& document, int viewIndex)
{
    WriteView(*this, document, viewIndex);
}

std::unique_ptr<TUndoItem> TUndoLayoutEinfuegen::CaptureCounter(TFBDocument& document)
{
    const int view = Data().ReadInteger(kRoot, kViewIndex, -1);
    return view >= 0 ? std::make_unique<TUndoLayoutEinfuegen>(document, view) : Nothing();
}

// Existing pages are refilled in place, and no page is inserted or removed; a side whose page is
// missing now is skipped.
void TUndoLayoutEinfuegen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const int view = file.ReadInteger(kRoot, kViewIndex, -1);
    if (view < 0)
        return;
    TFBPage* left = document.LeftPage(view);
    TFBPage* right = document.RightPage(view);
    if (right == left)
        right = nullptr;
    if (left && file.ReadBool(kRoot, QLatin1String(kLeftSide.Has), false))
        ReadPageRecord(file, kLeftSide, *left);
    if (right && file.ReadBool(kRoot, QLatin1String(kRightSide.Has), false))
        ReadPageRecord(file, kRightSide, *right);
    ReadLinks(file, document);
    document.Modified = true;
}

TUndoSeitenhintergrund::TUndoSeitenhintergrund(TFBPage& page)
{
    Data().WriteInteger(kRoot, kPageIndex, page.Document ? page.Document->IndexOfPage(&page) : -1);
    Data().WriteInteger(kRoot, QStringLiteral("Color"), qint32(page.Seitenfarbe));
}

std::unique_ptr<TUndoItem> TUndoSeitenhintergrund::CaptureCounter(TFBDocument& document)
{
    TFBPage* page = PageAt(document, Data().ReadInteger(kRoot, kPageIndex, -1));
    return page ? std::make_unique<TUndoSeitenhintergrund>(*page) : Nothing();
}

void TUndoSeitenhintergrund::Undo(TFBDocument& document)
{
    TFBPage* page = PageAt(document, Data().ReadInteger(kRoot, kPageIndex, -1));
    if (!page)
        return;
    // Cut to 24 bits; a missing key keeps the current colour.
    page->Seitenfarbe = TColor(Data().ReadInteger(kRoot, QStringLiteral("Color"), qint32(page->Seitenfarbe))) & 0xFFFFFF;
}

// ---------------------------------------------------------------------------
// Element records

TUndoElementSizePos::TUndoElementSizePos(TFBElement& element)
{
    // The element's full record and its position in Elementlist. After a move, AddDestination adds
    // where the element ended up.
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(element));
    file.WriteInteger(kRoot, kElemIndex, element.Page ? element.Page->Elementlist.IndexOf(&element) : -1);
    element.SaveToDataFile(file, kElement);
}

void TUndoElementSizePos::AddDestination(TFBElement& element)
{
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, QStringLiteral("DestPageIndex"), PageIndexOf(element));
    file.WriteInteger(kRoot, QStringLiteral("DestElemIndex"),
                      element.Page ? element.Page->Elementlist.IndexOf(&element) : -1);
}

TFBElement* TUndoElementSizePos::Target(const TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const int e = file.ReadInteger(kRoot, kElemIndex, -1);
    const int d = file.ReadInteger(kRoot, QStringLiteral("DestPageIndex"), -1);
    const int de = file.ReadInteger(kRoot, QStringLiteral("DestElemIndex"), -1);
    TFBPage* home = PageAt(document, file.ReadInteger(kRoot, kPageIndex, -1));
    if (!home)
        return nullptr;
    // Where the move ended, when that was recorded: even a drag that came
    // back to its page leaves the element at the end of the list.
    const bool moved = d != -1;
    TFBPage* at = moved ? PageAt(document, d) : home;
    TFBElement* element = at ? ItemAt(at->Elementlist, moved ? de : e) : nullptr;
    if (!element)
        return nullptr;
    // e must be a valid place in the home list once the element is back there: when the element is
    // elsewhere, that list gains one. With 3 elements at home, e may go up to 2 if the element is
    // at home and up to 3 if it is on another page.
    const int places = home->Elementlist.Count() + (at == home ? 0 : 1);
    return e >= 0 && e < places ? element : nullptr;
}

// The counter is taken before undoing; its destination is the element's place after Undo, so redo
// finds the element there.
std::unique_ptr<TUndoItem> TUndoElementSizePos::Revert(TFBDocument& document)
{
    TFBElement* element = Target(document);
    if (!element)
        return Nothing();
    auto counter = std::make_unique<TUndoElementSizePos>(*element);
    Undo(document);
    counter->AddDestination(*element);
    return counter;
}

// Moves the element back to its home page and its old place, then restores its saved settings.
void TUndoElementSizePos::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    TFBElement* element = Target(document);
    if (!element)
        return;
    TFBPage* home = PageAt(document, file.ReadInteger(kRoot, kPageIndex, -1));
    const int e = file.ReadInteger(kRoot, kElemIndex, -1);
    TFBPage* at = element->Page;
    if (at != home)
        document.MoveElementToPage(element, home);
    home->Elementlist.Move(home->Elementlist.IndexOf(element), e);
    // The record's picture index is the one the element still holds; a
    // different one must not be taken over uncounted.
    const auto* clip = dynamic_cast<TFBClipartElement*>(element);
    const int ref = clip ? clip->RefIndex() : -1;
    element->LoadFromDataFile(file, kElement);
    if (auto* c = dynamic_cast<TFBClipartElement*>(element); c && c->RefIndex() != ref)
        SetRefUncounted(document.Bildmanager(), *c, ref);
}

TUndoElementEinfuegen::TUndoElementEinfuegen(TFBElement& element)
{
    Data().WriteInteger(kRoot, kPageIndex, PageIndexOf(element));
    Data().WriteInteger(kRoot, kElemIndex, element.Page ? element.Page->Elementlist.IndexOf(&element) : -1);
}

TUndoElementEinfuegen::TUndoElementEinfuegen(int pageIndex, int elemIndex)
{
    Data().WriteInteger(kRoot, kPageIndex, pageIndex);
    Data().WriteInteger(kRoot, kElemIndex, elemIndex);
}

std::unique_ptr<TUndoItem> TUndoElementEinfuegen::CaptureCounter(TFBDocument& document)
{
    TFBPage* page = PageAt(document, Data().ReadInteger(kRoot, kPageIndex, -1));
    // The counter is a delete record for the element, captured while it still exists.
    TFBElement* element = page ? ItemAt(page->Elementlist, Data().ReadInteger(kRoot, kElemIndex, -1)) : nullptr;
    return element ? std::make_unique<TUndoElementLoeschen>(*element) : Nothing();
}

void TUndoElementEinfuegen::Undo(TFBDocument& document)
{
    TFBPage* page = PageAt(document, Data().ReadInteger(kRoot, kPageIndex, -1));
    const int e = Data().ReadInteger(kRoot, kElemIndex, -1);
    // Positions that no longer name an element do nothing.
    if (page && ItemAt(page->Elementlist, e))
        page->Elementlist.Delete(e);
}

TUndoElementLoeschen::TUndoElementLoeschen(TFBElement& element)
{
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(element));
    file.WriteInteger(kRoot, kElemIndex, element.Page ? element.Page->Elementlist.IndexOf(&element) : -1);
    element.SaveToDataFile(file, kElement);
    // The clip-art's picture is saved beside the record, so restoring does not depend on the old
    // store index.
    WriteElementPicture(file, kElementBild, element);
}

void TUndoElementLoeschen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    TFBPage* page = PageAt(document, file.ReadInteger(kRoot, kPageIndex, -1));
    const int e = file.ReadInteger(kRoot, kElemIndex, -1);
    const QString className = file.ReadString(kElement, kClassname, kNoClass);
    // e may equal the count, which appends; a missing class name, or an index outside 0..count,
    // restores nothing.
    if (!page || className == kNoClass || e < 0 || e > page->Elementlist.Count())
        return;
    std::unique_ptr<TFBElement> element = CreateElement(className, page);
    if (!element || !ElementFitsPageList(*element, 2))
        return;
    element->LoadFromDataFile(file, kElement);
    TFBElement* added = page->Elementlist.Insert(e, std::move(element));
    // The rebuilt element first holds the stored index uncounted; AdoptElementPicture replaces it
    // with the picture saved beside the record.
    AdoptElementPicture(document, *added, file, kElementBild);
}

std::unique_ptr<TUndoItem> TUndoElementLoeschen::Revert(TFBDocument& document)
{
    const int pageIndex = Data().ReadInteger(kRoot, kPageIndex, -1);
    const TFBPage* page = PageAt(document, pageIndex);
    // Success is judged by the list growing; only then does the counter name the restored
    // position.
    const int before = page ? page->Elementlist.Count() : 0;
    Undo(document);
    if (!page || page->Elementlist.Count() == before)
        return Nothing();
    return std::make_unique<TUndoElementEinfuegen>(pageIndex, Data().ReadInteger(kRoot, kElemIndex, -1));
}

// ---------------------------------------------------------------------------
// Calendar records

TUndoKalenderEigenschaften::TUndoKalenderEigenschaften(TFBKalenderElement& calendar)
{
    // The calendar's full record, under the fixed path "Kalender".
    TCustomDataFile& file = Data();
    file.WriteInteger(kRoot, kPageIndex, PageIndexOf(calendar));
    file.WriteInteger(kRoot, kKalIndex, calendar.IndexInList());
    calendar.SaveToDataFile(file, QStringLiteral("Kalender"));
}

std::unique_ptr<TUndoItem> TUndoKalenderEigenschaften::CaptureCounter(TFBDocument& document)
{
    const TFBPage* page = PageAt(document, Data().ReadInteger(kRoot, kPageIndex, -1));
    auto* cal = page ? dynamic_cast<TFBKalenderElement*>(ItemAt(page->Kalenderlist, Data().ReadInteger(kRoot, kKalIndex, -1)))
                     : nullptr;
    return cal ? std::make_unique<TUndoKalenderEigenschaften>(*cal) : Nothing();
}

void TUndoKalenderEigenschaften::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const TFBPage* page = PageAt(document, file.ReadInteger(kRoot, kPageIndex, -1));
    // A calendar that no longer exists at the recorded place is skipped.
    if (TFBElement* cal = page ? ItemAt(page->Kalenderlist, file.ReadInteger(kRoot, kKalIndex, -1)) : nullptr)
        cal->LoadFromDataFile(file, QStringLiteral("Kalender"));
}

// Besides the start, every calendar's own month and year: a calendar whose
// month the user set by itself would otherwise come back renumbered.
const QString kMonthPath = QStringLiteral("Monate/");

TUndoKalenderJahrSetzen::TUndoKalenderJahrSetzen(const TFBDocument& document)
{
    TCustomDataFile& file = Data();
    int month = 1, year = 0;
    document.CalendarStart(month, year);
    file.WriteInteger(kRoot, QStringLiteral("Jahr"), year);
    file.WriteInteger(kRoot, QStringLiteral("Monat"), month);
    // Calendars are numbered across the whole document in page and list order, so "Monate/0" is
    // the first calendar of the first page that has one.
    int n = 0;
    for (int p = 0; p < document.Pages.Count(); ++p) {
        const TFBPage* page = document.Pages.Items(p);
        for (int k = 0; k < page->Kalenderlist.Count(); ++k) {
            const TKalenderData& data = static_cast<TFBKalenderElement*>(page->Kalenderlist.Items(k))->KalenderData();
            const QString path = kMonthPath + QString::number(n++);
            file.WriteInteger(path, kPageIndex, p);
            file.WriteInteger(path, kKalIndex, k);
            file.WriteInteger(path, QStringLiteral("Monat"), data.Monat());
            file.WriteInteger(path, QStringLiteral("Jahr"), data.Jahr());
        }
    }
    file.WriteInteger(kMonthPath, kAnzahl, n);
}

std::unique_ptr<TUndoItem> TUndoKalenderJahrSetzen::CaptureCounter(TFBDocument& document)
{
    return std::make_unique<TUndoKalenderJahrSetzen>(document);
}

void TUndoKalenderJahrSetzen::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const int year = file.ReadInteger(kRoot, QStringLiteral("Jahr"), -1);
    const int month = file.ReadInteger(kRoot, QStringLiteral("Monat"), -1);
    // The start is set only for a recorded year and a month of 1..12.
    if (year != -1 && month >= 1 && month <= 12)
        document.SetCalendarStart(year, month);
    const int n = file.ReadInteger(kMonthPath, kAnzahl, 0);
    for (int i = 0; i < n; ++i) {
        const QString path = kMonthPath + QString::number(i);
        const TFBPage* page = PageAt(document, file.ReadInteger(path, kPageIndex, -1));
        auto* cal = page ? dynamic_cast<TFBKalenderElement*>(ItemAt(page->Kalenderlist, file.ReadInteger(path, kKalIndex, -1)))
                         : nullptr;
        if (!cal)
            continue;
        // Each calendar gets its own month and year back after the start is set, in this order;
        // missing keys keep the current values.
        cal->KalenderData().SetMonat(file.ReadInteger(path, QStringLiteral("Monat"), cal->KalenderData().Monat()));
        cal->KalenderData().SetJahr(file.ReadInteger(path, QStringLiteral("Jahr"), cal->KalenderData().Jahr()));
    }
}

TUndoKalenderEigenschaftenFuerAlle::TUndoKalenderEigenschaftenFuerAlle(const TFBDocument& document)
{
    TCustomDataFile& file = Data();
    int n = 0;
    for (int p = 0; p < document.Pages.Count(); ++p) {
        const TFBPage* page = document.Pages.Items(p);
        for (int k = 0; k < page->Kalenderlist.Count(); ++k) {
            // One record per calendar, under "data0", "data1" and so on, each with its position.
            const QString path = QStringLiteral("data") + QString::number(n++);
            file.WriteInteger(path, kPageIndex, p);
            file.WriteInteger(path, kKalIndex, k);
            page->Kalenderlist.Items(k)->SaveToDataFile(file, path);
        }
    }
    file.WriteInteger(kRoot, kAnzahl, n);
}

std::unique_ptr<TUndoItem> TUndoKalenderEigenschaftenFuerAlle::CaptureCounter(TFBDocument& document)
{
    return std::make_unique<TUndoKalenderEigenschaftenFuerAlle>(document);
}

void TUndoKalenderEigenschaftenFuerAlle::Undo(TFBDocument& document)
{
    TCustomDataFile& file = Data();
    const int n = file.ReadInteger(kRoot, kAnzahl, 0);
    for (int i = 0; i < n; ++i) {
        const QString path = QStringLiteral("data") + QString::number(i);
        // The first missing record ends the restore.
        if (!HasRecord(file, path))
            break;
        const TFBPage* page = PageAt(document, file.ReadInteger(path, kPageIndex, -1));
        if (TFBElement* cal = page ? ItemAt(page->Kalenderlist, file.ReadInteger(path, kKalIndex, -1)) : nullptr)
            cal->LoadFromDataFile(file, path);
    }
}

// ---------------------------------------------------------------------------
// TUndoGruppe

TUndoGruppe::TUndoGruppe(std::vector<std::unique_ptr<TUndoItem>> items) : FItems(std::move(items)) {}

void TUndoGruppe::Undo(TFBDocument& document)
{
    // Newest first, the reverse of the order the records were pushed; each record's lookup cache
    // is built before it is read.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        (*it)->Data().BuildCache();
        (*it)->Undo(document);
    }
}

std::unique_ptr<TUndoItem> TUndoGruppe::Revert(TFBDocument& document)
{
    std::vector<std::unique_ptr<TUndoItem>> counters;
    counters.reserve(FItems.size());
    // The counters are collected in reverse, so when the counter group walks its own list
    // backwards it starts with the counter of the first item, the right order for redo.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        (*it)->Data().BuildCache();
        counters.push_back((*it)->Revert(document));
    }
    return std::make_unique<TUndoGruppe>(std::move(counters));
}

// ---------------------------------------------------------------------------
// TUndoManager

TUndoManager::TUndoManager() = default;
TUndoManager::~TUndoManager() = default;

// A new command ends redo. The redo list is kept in FRedoBeforeTop so DropLast can bring it back
// if the command changes nothing.
void TUndoManager::Push(std::unique_ptr<TUndoItem> item)
{
    if (FHost)
        item->SaveUIState(FHost->CurrentUIState());
    FStack.push_back(std::move(item));
    FRedoBeforeTop = std::move(FRedo);
    FRedo.clear();
}

void TUndoManager::AddBildEinfuegen(TFBPictureElement& frame) { Push(std::make_unique<TUndoBildEinfuegen>(frame)); }
void TUndoManager::AddFarbeEinfuegen(TFBPictureElement& frame) { Push(std::make_unique<TUndoFarbeEinfuegen>(frame)); }
void TUndoManager::AddBildLoeschen(TFBPictureElement& frame) { Push(std::make_unique<TUndoBildLoeschen>(frame)); }
void TUndoManager::AddBildDrehen(TFBPictureElement& frame) { Push(std::make_unique<TUndoBildDrehen>(frame)); }
void TUndoManager::AddBildFilter(TFBPictureElement& frame) { Push(std::make_unique<TUndoBildFilter>(frame)); }
void TUndoManager::AddBildRahmen(TFBPictureElement& frame) { Push(std::make_unique<TUndoBildRahmen>(frame)); }

// With merge, a run of zoom and pan changes to one frame shares one record that keeps the state
// from before the first change.
void TUndoManager::AddBildZoomPan(TFBPictureElement& frame, bool merge)
{
    if (merge)
        if (auto* top = dynamic_cast<TUndoBildZoomPan*>(Top()); top && top->IsFor(frame)) {
            // Still a change: the undone steps no longer fit.
            FRedo.clear();
            FRedoBeforeTop.clear();
            return;
        }
    Push(std::make_unique<TUndoBildZoomPan>(frame));
}

void TUndoManager::AddBildAustauschen(TFBPictureElement& target, TFBPictureElement& source)
{
    Push(std::make_unique<TUndoBildAustauschen>(target, source));
}

void TUndoManager::AddSeiteEinfuegen(int viewIndex) { Push(std::make_unique<TUndoSeiteEinfuegen>(viewIndex)); }

void TUndoManager::AddSeiteVerschieben(int oldViewIndex, int newViewIndex)
{
    Push(std::make_unique<TUndoSeiteVerschieben>(oldViewIndex, newViewIndex));
}

void TUndoManager::AddSeiteLoeschen(TFBDocument& document, int viewIndex)
{
    Push(std::make_unique<TUndoSeiteLoeschen>(document, viewIndex));
}

void TUndoManager::AddLayoutEinfuegen(TFBDocument& document, int viewIndex)
{
    Push(std::make_unique<TUndoLayoutEinfuegen>(document, viewIndex));
}

void TUndoManager::AddElementSizePos(TFBElement& element) { Push(std::make_unique<TUndoElementSizePos>(element)); }
void TUndoManager::AddElementEinfuegen(TFBElement& element) { Push(std::make_unique<TUndoElementEinfuegen>(element)); }
void TUndoManager::AddElementLoeschen(TFBElement& element) { Push(std::make_unique<TUndoElementLoeschen>(element)); }

void TUndoManager::AddKalenderEigenschaften(TFBKalenderElement& calendar)
{
    Push(std::make_unique<TUndoKalenderEigenschaften>(calendar));
}

void TUndoManager::AddKalenderJahrSetzen(const TFBDocument& document)
{
    Push(std::make_unique<TUndoKalenderJahrSetzen>(document));
}

void TUndoManager::AddKalenderEigenschaftenFuerAlle(const TFBDocument& document)
{
    Push(std::make_unique<TUndoKalenderEigenschaftenFuerAlle>(document));
}

void TUndoManager::AddSeitenhintergrund(TFBPage& page) { Push(std::make_unique<TUndoSeitenhintergrund>(page)); }

void TUndoManager::AddToElementSizePos(TFBElement& element)
{
    // Only a size-and-position record on top gets the destination; otherwise nothing happens.
    if (auto* top = dynamic_cast<TUndoElementSizePos*>(Top()))
        top->AddDestination(element);
}

// The returned mark is the stack size; the redo list is held back until EndGroup or CancelGroup
// decides whether it still fits.
int TUndoManager::BeginGroup()
{
    FRedoBeforeGroup = std::move(FRedo);
    FRedo.clear();
    FRedoBeforeTop.clear();
    return int(FStack.size());
}

void TUndoManager::EndGroup(int mark)
{
    mark = std::max(mark, 0);
    FRedoBeforeTop.clear();
    // Nothing pushed: nothing changed, what could be redone still fits.
    if (int(FStack.size()) <= mark)
        FRedo = std::move(FRedoBeforeGroup);
    FRedoBeforeGroup.clear();
    // A single record stays as it is; two or more become one group that undoes them newest first.
    if (int(FStack.size()) - mark < 2)
        return;
    std::vector<std::unique_ptr<TUndoItem>> items;
    for (auto it = FStack.begin() + mark; it != FStack.end(); ++it)
        items.push_back(std::move(*it));
    FStack.erase(FStack.begin() + mark, FStack.end());
    // The step shows where the command started.
    TUndoUIState state;
    const bool hasState = items.front()->ReadUIState(state);
    auto group = std::make_unique<TUndoGruppe>(std::move(items));
    if (hasState)
        group->SaveUIState(state);
    FStack.push_back(std::move(group));
}

// Undoes every record pushed since mark, newest first, without making redo records, and then
// restores the redo list held by BeginGroup.
void TUndoManager::CancelGroup(int mark, TFBDocument& document)
{
    mark = std::max(mark, 0);
    while (int(FStack.size()) > mark) {
        std::unique_ptr<TUndoItem> item = std::move(FStack.back());
        FStack.pop_back();
        item->Data().BuildCache();
        item->Undo(document);
    }
    FRedo = std::move(FRedoBeforeGroup);
    FRedoBeforeGroup.clear();
    FRedoBeforeTop.clear();
}

// Undo and Redo both run through Step, so each step leaves its counter on the other list.
void TUndoManager::Undo(TFBDocument& document)
{
    FRedoBeforeTop.clear();
    if (!FStack.empty())
        Step(FStack, FRedo, document);
}

void TUndoManager::Redo(TFBDocument& document)
{
    FRedoBeforeTop.clear();
    if (!FRedo.empty())
        Step(FRedo, FStack, document);
}

void TUndoManager::Step(std::vector<std::unique_ptr<TUndoItem>>& from, std::vector<std::unique_ptr<TUndoItem>>& to,
                        TFBDocument& document)
{
    // Off the list first: a record that fails part-way is not applied a
    // second time.
    std::unique_ptr<TUndoItem> item = std::move(from.back());
    from.pop_back();
    // Page records are read key by key; the index keeps that linear.
    item->Data().BuildCache();
    // Revert gives the counter record that goes onto the other list.
    std::unique_ptr<TUndoItem> counter = item->Revert(document);
    // Both directions show the place of the original command.
    TUndoUIState state;
    const bool hasState = item->ReadUIState(state);
    // Even a no-op counter gets the UI state, so stepping back over it still shows the place.
    if (hasState)
        counter->SaveUIState(state);
    to.push_back(std::move(counter));
    // The host moves view and focus to the recorded place; FindFocusedElement gives null when that
    // element no longer exists.
    if (FHost && hasState)
        FHost->ApplyUIState(state, FindFocusedElement(document, state));
}

// Removes the newest record without applying it; ShowRetouchDlg calls this when a dialog changed
// nothing.
void TUndoManager::DropLast()
{
    if (FStack.empty())
        return;
    FStack.pop_back();
    // The command changed nothing: what could be redone before still fits.
    FRedo = std::move(FRedoBeforeTop);
    FRedoBeforeTop.clear();
}

void TUndoManager::Clear()
{
    FStack.clear();
    FRedo.clear();
    FRedoBeforeTop.clear();
}

TUndoManager& GetUndoManager()
{
    // Callers that may run without the service check TServiceSlot's Installed first, as
    // ShowRetouchDlg does.
    return TServiceSlot<TUndoManager>::Get();
}
