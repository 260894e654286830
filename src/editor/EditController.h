#pragma once

// What the mouse, the wheel, the keyboard, the context menu and drops do in
// the spread view, without a widget. The view forwards its events here in
// window pixels and offers the few things the controller needs of it
// through IEditView; tests drive the controller with a fake view.

#include "editor/ContextMenu.h"
#include "editor/EditRules.h"
#include "graphics/Canvas.h"
#include "graphics/DrawContext.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IClipboardPort;
class QMimeData;
class TClipboardRecord;
class TFBColor;
class TFBDocument;
class TFBElement;
class TFBPage;
class TFBPageTemplate;
class TFBPictureElement;
class TFBTextElement;
class TFrameIdTable;
class TMulticaster;
class TTracker;
class TUndoItem;
class TViewMapping;

// Cursor numbers of the view besides the tracker's (editor/Tracker.h).
enum TViewCursor : int {
    crViewArrow = 0,
    crViewOpenHand = 123,
    crViewGrab = 125,
    crViewMove = -22,
};

// The spread view as the controller sees it.
class IEditView {
public:
    virtual ~IEditView() = default;
    virtual TViewMapping& Mapping() = 0;
    virtual TTracker& Tracker() = 0;
    virtual TFBElement* Selection() const = 0;
    // Reports a selection change itself (OnSelectionChanged).
    virtual void Select(TFBElement* element) = 0;
    // Fires OnSelectionChanged although the selection stayed (its content
    // changed, so the property panels refresh).
    virtual void SelectionContentChanged() = 0;
    virtual void InvalidateElement(const TFBElement* element) = 0;
    virtual void InvalidateHandles() = 0;
    virtual void InvalidateAll() = 0;
    // Paints the invalid parts now, not at the next turn of the event loop.
    virtual void RepaintNow() = 0;
    // The scroll model's positions changed: bars and window follow.
    virtual void ScrollPositionsChanged() = 0;
    virtual void ZoomAt(int x, int y, float zoom) = 0;
    virtual void ShowView(int index) = 0;
    virtual int CursorId() const = 0;
    virtual void SetCursorId(int id) = 0;
    virtual void TakeFocus() = 0;
    virtual void ShowMessagePanel(const QString& text) = 0;
    virtual void HideMessagePanel() = 0;
    // The whole program goes busy (wait cursor, no input) and back.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // Runs work after the current event has been handled.
    virtual void Post(std::function<void()> work) = 0;
    // Before pages or elements are freed: nobody may keep pointing at them.
    virtual void BeforeStructureChange() = 0;
    // After pages were inserted or deleted: the view index is clamped.
    virtual void AfterStructureChange() = 0;
};

// The frames dialog, behind an interface so that tests answer it.
class IFrameDialog {
public:
    virtual ~IFrameDialog() = default;
    // Shows the colour and width; true on OK. width is left as it was
    // when no width is selected.
    virtual bool Run(TColor& color, float& width) = 0;
};

// The picture filters of the context menu. None installed: the items are
// shown disabled. The runner opens the dialog for the frame, pushes its own
// undo record and returns whether the user accepted.
enum class TPictureFilter { HKIG, HSL, SWCol, RoteAugen };
using TFilterRunner = std::function<bool(TFBPictureElement& frame, TPictureFilter filter)>;

enum class TDragMode { None, PanView, PanPicture, MoveElement, HandleDrag };

// Mouse buttons and keys as the controller takes them.
enum TEditButton { ebLeft, ebRight, ebMiddle };
enum TEditShift : unsigned { esShift = 1, esCtrl = 2, esAlt = 4 };
enum class TEditKey { Other, Delete, Left, Up, Right, Down };

// A drag decoded once when it enters the view.
struct TDropPayload {
    enum class TKind { None, FileList, UriList, PageTemplate, Color, Pic, Clipart };
    TKind Kind = TKind::None;
    QStringList Files;    // FileList, UriList: the paths; Clipart: the first
    std::shared_ptr<TFBPageTemplate> Template;
    std::shared_ptr<TFBColor> Fill;
    std::int64_t FrameId = -1;
};

// The outcome of a drag step or a drop over the view.
enum class TDropEffect { None, Copy, Move };

class TEditController {
public:
    // sender: the address the view reports its changes under.
    TEditController(IEditView& view, TMulticaster* multicaster, const void* sender);
    ~TEditController();
    TEditController(const TEditController&) = delete;
    TEditController& operator=(const TEditController&) = delete;

    void SetFrameDialog(IFrameDialog* dialog) { FFrameDialog = dialog; }
    // The hook for the picture filters (see TFilterRunner).
    void SetFilterRunner(TFilterRunner runner) { FFilterRunner = std::move(runner); }
    bool FiltersAvailable() const { return bool(FFilterRunner); }
    // The frame numbers of "VQPic" drags; the process's table by default.
    void SetFrameIds(TFrameIdTable* table) { FFrameIds = table; }

    TFBDocument* Document() const;

    // Mouse. A press returns true when the context menu should open (a
    // right press); x, y are window pixels.
    bool MouseDown(TEditButton button, unsigned shift, int x, int y, bool doubleClick = false);
    void MouseMove(unsigned shift, int x, int y);
    void MouseUp();
    // Ends a drag as a mouse up would (focus lost, a key, a structure
    // change); nothing without a drag.
    void EndDrag();
    TDragMode DragMode() const { return FMode; }
    // Wheel: angleDelta in eighths of a degree (120 a notch). True when
    // handled; the view never scrolls on the wheel.
    bool Wheel(unsigned shift, int delta, int x, int y);
    // True when the key was taken.
    bool KeyDown(TEditKey key);

    // The menu key: the menu for the selection (or the view's page).
    void PrepareKeyboardMenu();
    // The context menu for the last right click.
    std::vector<TMenuItem> ContextMenu() const;
    void RunMenuCommand(TMenuCommand command);
    TFBElement* RightClickElement() const { return FRightElement; }
    TFBPage* RightClickPage() const { return FRightPage; }

    // Commands of the main window.
    bool CanDelete() const;
    void DeleteSelection();
    void RemovePicture(TFBPictureElement& frame);
    void DeleteElement(TFBElement& element);
    void ToggleOrientation();
    // The new text element, or none when the view has no page.
    TFBTextElement* AddTextElement();
    // True once for the text element AddTextElement made last: the text
    // panel then starts it empty with the default font.
    bool TakeFreshText(const TFBElement* element);
    void MoveElementBy(TFBElement& element, bool fromKeyboard, float dx, float dy);
    void TurnPicture(TFBPictureElement& frame, int direction);

    // Cut, copy and paste (editor/ClipboardCommands.cpp). Without a port
    // nothing is copied and nothing can be pasted.
    void SetClipboard(IClipboardPort* port) { FClipboard = port; }
    bool CanCopy() const;
    // Answers from the port's known formats only.
    bool CanPaste() const;
    void Copy();
    // Deletes the selection only after its copy is on the clipboard.
    void Cut();
    // Nothing changes unless the whole paste succeeds.
    void Paste();
    // A copy of the selected text or clip-art a little down and right on
    // its page, selected, one undo step; none when nothing fits.
    bool CanDuplicate() const;
    TFBElement* Duplicate();

    // Drops. Decode once when the drag enters; then ask for every position
    // and finally drop. shiftHeld picks exchange over copy for "VQPic".
    static TDropPayload DecodeDrop(const QMimeData& mime);
    TDropEffect DragOver(const TDropPayload& payload, int x, int y, bool shiftHeld);
    // Takes the drop and queues its work (through IEditView::Post); the
    // effect the drop ends with.
    TDropEffect Drop(const TDropPayload& payload, int x, int y, bool shiftHeld);
    // Fills frames from the first one on: one file a frame, on into the
    // following pages. Files that cannot be loaded leave their frame as it
    // was and are named in one message at the end.
    void LoadFilesIntoFrames(const QStringList& paths, TFBPictureElement* first);
    // A single frame of any shape turns its page to a loaded picture's
    // orientation, not only a rectangle (the page strip's loading).
    void SetTurnAnyShape(bool value) { FTurnAnyShape = value; }

    // Called by the view on every structure change: queued drops that were
    // aimed before it are skipped.
    void NoteStructureChange();

private:
    struct TTarget {
        int PageIndex = -1;
        int FrameIndex = -1;
        float X = 0, Y = 0; // page millimetres of the drop point
    };

    TFBPage* PageAt(int x, int y);
    TFBElement* ElementAt(int x, int y, unsigned lists);
    TPointF DocPoint(float x, float y);
    bool CanPanView(TEditButton button, unsigned shift) const;
    // Reports an element (or a page, element none) changed and sets the
    // document's modified flag.
    void Report(TFBElement* element, TFBPage* page);
    void SetModified();
    // Runs work with the draw context in the page mapping of the element.
    template <class F>
    void WithPageContext(const TFBElement* element, F&& work);
    void ShowTrackerAt(const TFBElement& element);
    int HoverCursor(unsigned shift, int x, int y);

    void BeginPanPicture(TFBPictureElement& frame);
    void PanPictureTo(int x, int y);
    void BeginMoveElement(TFBElement& element);
    void MoveElementTo(int x, int y);
    void HandleDragTo(int x, int y);
    void FinishDrag();

    // The record pushed last by this controller's drag, while it may still
    // be completed or dropped.
    bool OwnRecordAlive() const;
    void DropOwnRecordIfTop();

    void StructureChangeFirst();
    void InsertPage(bool after);
    void DeletePage();
    void GoToView(int index);
    void ChangeColor(TFBPictureElement& frame);
    void AskPageBackground(TFBPage& page);
    void SetPageBackground(TFBPage& page, TColor color);
    void EditFrame(TFBPictureElement& frame);
    void RunFilter(TFBPictureElement& frame, TPictureFilter filter);

    TFBPictureElement* FrameAtTarget(const TTarget& t) const;
    TFBPage* PageAtTarget(const TTarget& t) const;
    TTarget TargetOf(TFBPage* page, TFBPictureElement* frame, int x, int y);
    // Work of a drop, queued; skipped when the structure changed meanwhile.
    void Queue(std::function<void()> work);
    void DropFiles(const QStringList& files, bool fromFileManager, const TTarget& target);
    void DropTemplate(const std::shared_ptr<TFBPageTemplate>& pageTemplate, const TTarget& target);
    void DropColor(const std::shared_ptr<TFBColor>& fill, const TTarget& target, bool onFrame);
    void DropPic(std::int64_t frameId, bool exchange, const TTarget& target);
    void DropClipart(const QString& file, const TTarget& target);
    TFBPictureElement* SourceFrame(std::int64_t frameId) const;
    // The loading itself; the names that failed are appended to failures.
    void LoadFiles(const QStringList& paths, TFBPictureElement* first, QStringList& failures);
    void ShowLoadFailures(const QStringList& failures);
    void PasteIntoFrame(TFBPictureElement& frame, TClipboardRecord& record);
    void PasteElement(TClipboardRecord& record);
    // The element of the record added to the page (moved by shift
    // millimetres), recorded for undo and selected.
    TFBElement* AddElementFromRecord(TClipboardRecord& record, TFBPage& page, float shift);

    IEditView& FView;
    TMulticaster* FCaster = nullptr;
    const void* FSender = nullptr;
    IFrameDialog* FFrameDialog = nullptr;
    TFilterRunner FFilterRunner;
    TFrameIdTable* FFrameIds = nullptr;
    IClipboardPort* FClipboard = nullptr;

    // The tracker works through a draw context's mapping; nothing is drawn.
    TCanvas FCanvas;
    TDrawContext FContext;

    TDragMode FMode = TDragMode::None;
    QPoint FDownPoint;
    QPoint FCurrentPoint;
    TFBElement* FDragElement = nullptr;
    TPicturePlacement FPictureStart;
    float FStartOffsetX = 0.5f, FStartOffsetY = 0.5f;
    TPointF FElementStart {};
    TFBPage* FStartPage = nullptr;
    bool FElementMoving = false;
    bool FDragChanged = false;
    int FPanStart[6] = {};
    TUndoItem* FDragRecord = nullptr;
    int FDragRecordDepth = 0;

    TFBElement* FRightElement = nullptr;
    TFBPage* FRightPage = nullptr;
    const TFBElement* FFreshText = nullptr;
    std::uint64_t FStructureStamp = 0;
    bool FLoading = false;
    bool FTurnAnyShape = false;
};
