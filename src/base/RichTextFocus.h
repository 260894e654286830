#pragma once

// The text panel's rich-text editor as the main window's edit commands
// reach it: while it has the focus, undo, redo, cut, copy and paste are its
// own and leave the document's history and the view alone.
class IRichTextFocus {
public:
    virtual ~IRichTextFocus() = default;
    virtual bool HasFocus() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
};
