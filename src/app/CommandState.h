#pragma once

// Which commands of the main window are enabled, checked and shown, worked
// out from what the window knows at one moment. Kept free of widgets so the
// rules can be checked case by case and the window only copies the answer
// onto its actions and buttons.

class TFBElement;

// The bottom tabs in their order.
enum class TPropertyTab { Seiten, Text, Bild, Farbflaeche, Kalender };

struct TCommandInput {
    const TFBElement* Selection = nullptr;
    // What the view reports for its selection.
    bool ViewCanDelete = false;
    bool ViewCanCopy = false;
    bool ViewCanDuplicate = false;
    // The clipboard, as last learnt, holds a format the selection takes.
    bool ClipboardFits = false;
    // A text editor (the text panel's, or any edit field) has the focus:
    // undo, cut, copy and paste go to it.
    bool TextEditorFocus = false;
    bool CanUndo = false;
    bool CanRedo = false;
    bool PictureShadowsAllowed = false;
    bool PicturesHaveShadows = false;
};

struct TActionState {
    bool Enabled = false;
    bool Checked = false;
    bool Visible = true;
    bool operator==(const TActionState&) const = default;
};

struct TCommandState {
    TPropertyTab Tab = TPropertyTab::Seiten;
    TActionState Undo, Redo, Delete, Cut, Copy, Paste, Duplicate, Shadows;
    bool operator==(const TCommandState&) const = default;
};

// The property tab that shows the selected element.
TPropertyTab PropertyTabFor(const TFBElement* selection);

TCommandState ComputeCommandState(const TCommandInput& input);
