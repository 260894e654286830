#pragma once

// The undo stack. Every editing command pushes a record before it changes
// the document; the record keeps, in a small in-memory data file, what it
// needs to put the changed part back. Pages and elements are addressed by
// position, pictures travel as complete store records, so a picture the
// store released in the meantime comes back.
//
// Redo needs no command of its own: before a record is undone it captures
// the present state of the same targets as a counter-record (of its own
// class, or of the opposite one for insertions and deletions), which goes
// on the redo list. Redoing undoes that counter-record, which in turn
// leaves a record for the undo stack. So every record kind, whoever pushes
// it, can be redone.

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TCustomDataFile;
class TMemoryDataFile;
class TFBDocument;
class TFBElement;
class TFBKalenderElement;
class TFBPage;
class TFBPictureElement;

// The selection and the shown view of the main window, as records keep it.
struct TUndoUIState {
    int ViewIndex = 0;
    bool HasFocusedElement = false;
    QString Focustyp; // "Pic", "Kalender" or "Sizeable"
    int PageIndex = -1;
    int ElementIndex = -1;
};

// Implemented by the main window: what it shows now, and going back to a
// state after an undo.
class IUndoUIHost {
public:
    virtual ~IUndoUIHost() = default;
    virtual TUndoUIState CurrentUIState() const = 0;
    // Goes to state.ViewIndex; element is the selection found in the
    // document (none when it is gone), to be selected only when its page
    // belongs to the view shown.
    virtual void ApplyUIState(const TUndoUIState& state, TFBElement* element) = 0;
};

// The "Focustyp" of a selected element ("" for none or an unknown kind).
QString FocusTypeOf(const TFBElement* element);
// The element a restored state selects: none unless the page and the index
// exist in the list the type names.
TFBElement* FindFocusedElement(const TFBDocument& document, const TUndoUIState& state);
// The state that names the view and the selected element (none: no focus).
TUndoUIState UIStateOf(const TFBDocument& document, int viewIndex, const TFBElement* selection);

class TUndoItem {
public:
    TUndoItem();
    virtual ~TUndoItem();
    TUndoItem(const TUndoItem&) = delete;
    TUndoItem& operator=(const TUndoItem&) = delete;

    virtual void Undo(TFBDocument& document);
    // Undoes the record and returns the record that undoes this step again.
    // The default captures the counter-record first, then undoes.
    virtual std::unique_ptr<TUndoItem> Revert(TFBDocument& document);

    TCustomDataFile& Data();
    // The main window's state at the path "UIState".
    void SaveUIState(const TUndoUIState& state);
    // False when the record holds no state.
    bool ReadUIState(TUndoUIState& state);

protected:
    // The record of the present state of this record's targets, taken
    // before Undo runs; a record that does nothing when the targets are
    // gone. The base record changes nothing and gets the same back.
    virtual std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document);

    QByteArray FBytes;
    QBuffer FStream;
    std::unique_ptr<TMemoryDataFile> FData;
};

class TUndoBildEinfuegen : public TUndoItem {
public:
    explicit TUndoBildEinfuegen(TFBPictureElement& frame);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
    // A record of this same class for frame.
    virtual std::unique_ptr<TUndoItem> SameFor(TFBPictureElement& frame) const;
};
class TUndoFarbeEinfuegen : public TUndoBildEinfuegen {
public:
    using TUndoBildEinfuegen::TUndoBildEinfuegen;

protected:
    std::unique_ptr<TUndoItem> SameFor(TFBPictureElement& frame) const override;
};
class TUndoBildLoeschen : public TUndoBildEinfuegen {
public:
    using TUndoBildEinfuegen::TUndoBildEinfuegen;

protected:
    std::unique_ptr<TUndoItem> SameFor(TFBPictureElement& frame) const override;
};
class TUndoBildDrehen : public TUndoBildEinfuegen {
public:
    using TUndoBildEinfuegen::TUndoBildEinfuegen;

protected:
    std::unique_ptr<TUndoItem> SameFor(TFBPictureElement& frame) const override;
};
class TUndoBildFilter : public TUndoBildEinfuegen {
public:
    using TUndoBildEinfuegen::TUndoBildEinfuegen;

protected:
    std::unique_ptr<TUndoItem> SameFor(TFBPictureElement& frame) const override;
};

class TUndoBildRahmen : public TUndoItem {
public:
    explicit TUndoBildRahmen(TFBPictureElement& frame);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoBildZoomPan : public TUndoItem {
public:
    explicit TUndoBildZoomPan(TFBPictureElement& frame);
    void Undo(TFBDocument& document) override;
    bool IsFor(const TFBPictureElement& frame);

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoBildAustauschen : public TUndoItem {
public:
    TUndoBildAustauschen(TFBPictureElement& target, TFBPictureElement& source);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoSeiteEinfuegen : public TUndoItem {
public:
    explicit TUndoSeiteEinfuegen(int viewIndex);
    void Undo(TFBDocument& document) override;

protected:
    // The spread it deletes, kept for putting it back.
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoSeiteVerschieben : public TUndoItem {
public:
    TUndoSeiteVerschieben(int oldViewIndex, int newViewIndex);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoSeiteLoeschen : public TUndoItem {
public:
    TUndoSeiteLoeschen(TFBDocument& document, int viewIndex);
    void Undo(TFBDocument& document) override;
    // Only pages that were really put back are deleted again by redo.
    std::unique_ptr<TUndoItem> Revert(TFBDocument& document) override;
};

class TUndoLayoutEinfuegen : public TUndoItem {
public:
    TUndoLayoutEinfuegen(TFBDocument& document, int viewIndex);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoElementSizePos : public TUndoItem {
public:
    explicit TUndoElementSizePos(TFBElement& element);
    void Undo(TFBDocument& document) override;
    void AddDestination(TFBElement& element);
    // The counter-record starts where the element is now and ends where
    // the undo put it.
    std::unique_ptr<TUndoItem> Revert(TFBDocument& document) override;

private:
    // The element Undo would move back; none when the record no longer fits.
    TFBElement* Target(const TFBDocument& document);
};

class TUndoElementEinfuegen : public TUndoItem {
public:
    explicit TUndoElementEinfuegen(TFBElement& element);
    // The element that stands at elemIndex of the page's free elements.
    TUndoElementEinfuegen(int pageIndex, int elemIndex);
    void Undo(TFBDocument& document) override;

protected:
    // The element it removes, kept for putting it back.
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoElementLoeschen : public TUndoItem {
public:
    explicit TUndoElementLoeschen(TFBElement& element);
    void Undo(TFBDocument& document) override;
    // Only an element that was really put back is removed again by redo.
    std::unique_ptr<TUndoItem> Revert(TFBDocument& document) override;
};

class TUndoKalenderEigenschaften : public TUndoItem {
public:
    explicit TUndoKalenderEigenschaften(TFBKalenderElement& calendar);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoKalenderJahrSetzen : public TUndoItem {
public:
    explicit TUndoKalenderJahrSetzen(const TFBDocument& document);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoKalenderEigenschaftenFuerAlle : public TUndoItem {
public:
    explicit TUndoKalenderEigenschaftenFuerAlle(const TFBDocument& document);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

class TUndoSeitenhintergrund : public TUndoItem {
public:
    explicit TUndoSeitenhintergrund(TFBPage& page);
    void Undo(TFBDocument& document) override;

protected:
    std::unique_ptr<TUndoItem> CaptureCounter(TFBDocument& document) override;
};

// Records pushed one after the other by one command (an automatic fill)
// that go back and come again as one step, the last first.
class TUndoGruppe : public TUndoItem {
public:
    explicit TUndoGruppe(std::vector<std::unique_ptr<TUndoItem>> items);
    void Undo(TFBDocument& document) override;
    // The counter-records of the members, in the order they were undone,
    // so the group they form redoes them first to last.
    std::unique_ptr<TUndoItem> Revert(TFBDocument& document) override;

private:
    std::vector<std::unique_ptr<TUndoItem>> FItems;
};

class TUndoManager {
public:
    TUndoManager();
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // Not owned; none: records carry no UI state and nothing is restored.
    void SetUIHost(IUndoUIHost* host) { FHost = host; }

    void AddBildEinfuegen(TFBPictureElement& frame);
    void AddFarbeEinfuegen(TFBPictureElement& frame);
    void AddBildLoeschen(TFBPictureElement& frame);
    void AddBildDrehen(TFBPictureElement& frame);
    void AddBildFilter(TFBPictureElement& frame);
    void AddBildRahmen(TFBPictureElement& frame);
    // With merge a wheel gesture on one frame keeps its first record.
    void AddBildZoomPan(TFBPictureElement& frame, bool merge);
    void AddBildAustauschen(TFBPictureElement& target, TFBPictureElement& source);
    void AddSeiteEinfuegen(int viewIndex);
    void AddSeiteVerschieben(int oldViewIndex, int newViewIndex);
    void AddSeiteLoeschen(TFBDocument& document, int viewIndex);
    void AddLayoutEinfuegen(TFBDocument& document, int viewIndex);
    void AddElementSizePos(TFBElement& element);
    void AddElementEinfuegen(TFBElement& element);
    void AddElementLoeschen(TFBElement& element);
    void AddKalenderEigenschaften(TFBKalenderElement& calendar);
    void AddKalenderJahrSetzen(const TFBDocument& document);
    void AddKalenderEigenschaftenFuerAlle(const TFBDocument& document);
    void AddSeitenhintergrund(TFBPage& page);
    // Completes the top size/position record with where the element ended.
    void AddToElementSizePos(TFBElement& element);

    // A command that pushes many records and either keeps them as one step
    // or gives up part-way: BeginGroup returns the mark EndGroup and
    // CancelGroup take. EndGroup makes the records pushed since then one
    // step (a single record stays as it is); CancelGroup undoes them, the
    // last first, drops them, and gives back the steps that could be
    // redone before.
    int BeginGroup();
    void EndGroup(int mark);
    void CancelGroup(int mark, TFBDocument& document);

    bool CanUndo() const { return !FStack.empty(); }
    int Count() const { return int(FStack.size()); }
    TUndoItem* Top() const { return FStack.empty() ? nullptr : FStack.back().get(); }
    // The last step goes back; what it changed goes on the redo list.
    void Undo(TFBDocument& document);
    bool CanRedo() const { return !FRedo.empty(); }
    int RedoCount() const { return int(FRedo.size()); }
    // The last undone step comes again and can be undone once more.
    void Redo(TFBDocument& document);
    // A command that was given up (a cancelled filter dialog); the steps
    // that could be redone before it can be again.
    void DropLast();
    // Both lists.
    void Clear();

private:
    // A new step: what was undone before can no longer be redone.
    void Push(std::unique_ptr<TUndoItem> item);
    // Reverts the top record of from and puts its counter-record on to;
    // the window goes back to the state the record was pushed in.
    void Step(std::vector<std::unique_ptr<TUndoItem>>& from, std::vector<std::unique_ptr<TUndoItem>>& to,
              TFBDocument& document);

    std::vector<std::unique_ptr<TUndoItem>> FStack;
    std::vector<std::unique_ptr<TUndoItem>> FRedo;
    // The redo list the top record ended, for DropLast to give back.
    std::vector<std::unique_ptr<TUndoItem>> FRedoBeforeTop;
    // The redo list a group started with, kept until it ends.
    std::vector<std::unique_ptr<TUndoItem>> FRedoBeforeGroup;
    IUndoUIHost* FHost = nullptr;
};

// The program's undo stack, made at its first use.
TUndoManager& GetUndoManager();
