#pragma once

// The page strip without a widget: a horizontal row of cells, one per view
// of the document, each a small rendered preview with the view's name
// underneath. The geometry, hit tests, selection, scrolling, the context
// menu's commands, view moves and drops all live here; the strip widget
// forwards its events in paint-box pixels (the whole row, x from the first
// cell's left edge) and paints what Paint draws.

#include "editor/EditController.h"
#include "editor/ViewMapping.h"
#include "graphics/Transformation.h"

#include <QFont>
#include <QVariantList>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMimeData;
class QPainter;
class TFBColor;
class TFBElement;
class TFBPageTemplate;
class TFBDocument;
class TFBPage;
class TFBPictureElement;
class TFrameIdTable;
class TLocalizer;
class TMulticaster;

// Cursor numbers of the strip.
enum TStripCursor : int { crStripArrow = 0, crStripPicture = 123, crStripView = 124 };

// The texts of the strip, under section "TSFormSeiten".
void RegisterPageStripTexts(TLocalizer& localizer);
QString PageStripText(const char* german, const QVariantList& args = {});

// What the strip needs of its widget and of the main window.
class IPageStripHost {
public:
    virtual ~IPageStripHost() = default;
    // Paint the visible strip again (cells come from the cache).
    virtual void InvalidateStrip() = 0;
    // Paint again a part of the visible strip (paint-box pixels).
    virtual void InvalidateRect(const QRect& rect) = 0;
    // The scroll position or the row's width changed: the bar follows.
    virtual void ScrollChanged() = 0;
    // Runs work after the current event has been handled.
    virtual void Post(std::function<void()> work) = 0;
    // Before pages or elements are freed or replaced: the spread view's
    // selection and tracker and the panels let go of them.
    virtual void BeforeStructureChange() = 0;
};

// A drag decoded once when it enters the strip.
struct TStripDrop {
    enum class TKind { None, FileList, PageTemplate, Color, Pic, View };
    TKind Kind = TKind::None;
    TDropPayload Payload; // FileList, PageTemplate, Color, Pic
    int View = -1;        // View
};

// The context menu for the view under the last press.
struct TStripMenu {
    QString InsertBefore;
    QString InsertAfter;
    QString Delete;
    bool InsertEnabled = false;
    bool DeleteEnabled = false;
};

// What a left press may turn into once the mouse has moved far enough.
enum class TStripPress { None, ContextMenu, DragView, DragPicture };

class TPageStripModel {
public:
    static constexpr int InitialCellWidth = 250;
    static constexpr int MinCellWidth = 100;
    static constexpr int MaxCellWidth = 200;
    static constexpr int NoMark = -3;
    static constexpr TColor ShadeColor = 0xF5F5F5;

    // sender: the address the strip reports its changes under.
    TPageStripModel(IPageStripHost& host, TMulticaster* multicaster, const void* sender);
    ~TPageStripModel();
    TPageStripModel(const TPageStripModel&) = delete;
    TPageStripModel& operator=(const TPageStripModel&) = delete;

    // The frame numbers of "VQPic" drags; the process's table by default.
    void SetFrameIds(TFrameIdTable* table) { FFrameIds = table; }

    TFBDocument* Document() const { return FDocument; }
    // Stores the document, forgets every preview and rebuilds.
    void SetDocument(TFBDocument* document);

    // Geometry -------------------------------------------------------------
    // The client size of the strip: the cell width follows the height.
    void Resize(int clientWidth, int clientHeight);
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    int CellWidth() const { return FCellWidth; }
    int ScrollStep() const { return FCellWidth / 6; }
    int ViewCount() const;
    int ContentWidth() const { return ViewCount() * FCellWidth; }
    int ScrollPos() const { return FScrollPos; }
    int ScrollMax() const;
    // Clamped into [0, ScrollMax].
    void SetScrollPos(int pos);

    QRect CellRect(int view) const;
    QRect ThumbnailRect(int view) const;
    QRect CaptionRect(int view) const;
    // The view whose cell holds x; -1 left of the first or right of the
    // last cell.
    int CellAt(int x) const;
    bool IsTurned(int view) const;
    // Document millimetres of the view to paint-box pixels (out is reset).
    void ThumbnailMapping(int view, TTransformation& out) const;

    // Selection and scrolling ----------------------------------------------
    int SelectedView() const { return FSelected; }
    // Clamped into [-1, views - 1]; a change is reported (ViewChanged)
    // unless broadcast is false, then scrolled into view.
    void SelectView(int view, bool broadcast = true);
    void ScrollIntoView(int view);
    // After pages came or went: the selection and scroll position stay
    // where they still can.
    void RebuildStrip();
    // Previews are made again at the next paint (undo, language, shadows).
    void DropCache();

    // Hit tests (paint-box pixels) ---------------------------------------
    // The lowest frame under the point, left page first.
    TFBPictureElement* FrameAt(int x, int y) const;
    TFBPage* StripPageAt(int x, int y) const;
    // The view whose caption holds the point; -1 for none.
    int CaptionAt(int x, int y) const;
    bool CanDragView(int view) const;
    // The gap under x (0 before the first cell, views after the last); -1
    // for none.
    int InsertionIndexAt(int x) const;
    bool CanMoveViewTo(int source, int gap) const;
    // Where unused pages start (book spreads only): the cells after View
    // are shaded, View's own whole or, with Half, from its middle on. View
    // is -1 when nothing is shaded.
    struct TShade {
        int View = -1;
        bool Half = false;
    };
    TShade Shading() const;

    // Mouse and keys -------------------------------------------------------
    TStripPress Press(bool rightButton, int x, int y);
    int PressedCell() const { return FPressedCell; }
    int RightClickView() const { return FRightClick; }
    // The frame a DragPicture press found.
    TFBPictureElement* PressedFrame() const;
    // Selects the pressed cell when the release is in it.
    void Release(int x, int y);
    int HoverCursor(int x, int y) const;
    // Left/Right: the previous or next view.
    void Step(int delta);
    // The menu key: the menu acts on the selected view.
    void PrepareKeyboardMenu() { FRightClick = FSelected; }

    // Context menu ---------------------------------------------------------
    // Captions translated now, for the view under the last press.
    TStripMenu Menu() const;
    void InsertBefore();
    void InsertAfter();
    // Asks first.
    void DeleteView();

    // Drags and drops ------------------------------------------------------
    static TStripDrop DecodeDrop(const QMimeData& mime);
    // The frame's number for a "VQPic" drag.
    std::int64_t FrameId(const TFBPictureElement* frame) const;
    // The frame drawn in preview quality as the strip shows it, transparent
    // around it; hotSpot is its centre.
    QImage DragImage(const TFBPictureElement& frame, QPoint& hotSpot) const;
    // x, y in paint-box pixels. shiftHeld exchanges pictures instead of
    // copying.
    TDropEffect DragOver(const TStripDrop& drop, int x, int y, bool shiftHeld);
    void DragLeave();
    // Takes the drop and queues its work through the host.
    TDropEffect Drop(const TStripDrop& drop, int x, int y, bool shiftHeld);
    int Mark() const { return FMark; }
    // The narrow area a mark at the gap covers (paint-box pixels).
    QRect MarkRect(int gap) const;

    // Painting -------------------------------------------------------------
    // Paints the cells that meet clip (paint-box pixels) with the painter
    // in paint-box pixels. ratio: device pixels per pixel of the previews.
    void Paint(QPainter& painter, const QRect& clip, const QFont& font, qreal ratio = 1);
    // Previews rendered so far (each a full drawing of a view).
    int RenderCount() const { return FRenderCount; }
    int CachedCells() const { return int(FCache.size()); }

private:
    struct TCellKey {
        std::uint64_t LeftSerial = 0, LeftRevision = 0;
        std::uint64_t RightSerial = 0, RightRevision = 0;
        int Width = 0, Height = 0, Turn = 0, Ratio = 0;
        auto operator<=>(const TCellKey&) const = default;
    };
    struct TTarget {
        int PageIndex = -1;
        int FrameIndex = -1;
    };

    TCellKey KeyOf(int view, const QSize& size, qreal ratio) const;
    const QImage& Preview(int view, qreal ratio);
    void PaintCell(QPainter& painter, int view, const TShade& shade, const QFont& font, qreal ratio);
    void SetMark(int gap);
    TFBPage* PageOfView(int view, bool right) const;
    TFBPictureElement* FrameInPage(TFBPage* page, const TTransformation& view, int x, int y) const;
    bool MoveWillHappen(int from, int to) const;
    void StructureChanged();
    void AfterPagesChanged(int select);
    void InsertAt(int at);
    void Report(TFBElement* element, TFBPage* page);
    TTarget TargetOf(TFBPictureElement* frame) const;
    TFBPictureElement* FrameAtTarget(const TTarget& t) const;
    void Queue(std::function<void()> work);
    void DropPic(std::int64_t frameId, bool exchange, const TTarget& target);
    void DropView(int source, int gap);
    void DropColor(const std::shared_ptr<TFBColor>& fill, const TTarget& target);
    void DropTemplate(const std::shared_ptr<TFBPageTemplate>& pageTemplate, int pageIndex);
    void DropFiles(const QStringList& files, const TTarget& target);

    class TLoadView;

    IPageStripHost& FHost;
    TMulticaster* FCaster = nullptr;
    const void* FSender = nullptr;
    TFrameIdTable* FFrameIds = nullptr;
    TFBDocument* FDocument = nullptr;

    int FClientWidth = 0;
    int FClientHeight = 0;
    int FCellWidth = InitialCellWidth;
    int FScrollPos = 0;
    int FSelected = -1;
    int FRightClick = -1;
    int FPressedCell = -1;
    TTarget FPressedFrame;
    int FMark = NoMark;
    std::uint64_t FStructureStamp = 0;

    std::map<TCellKey, QImage> FCache;
    int FRenderCount = 0;
    // StripPageAt asks the spread view's own page test in the cell's
    // mapping.
    mutable TScrollModel FPageScroll;
    mutable TViewMapping FPageMapping;
};
