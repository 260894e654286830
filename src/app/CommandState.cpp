#include "app/CommandState.h"

#include "model/ZadoveroDocument.h"

TPropertyTab PropertyTabFor(const TFBElement* selection)
{
    if (auto* frame = dynamic_cast<const TFBPictureElement*>(selection))
        // A frame filled with a colour has nothing to zoom or pan: it gets
        // the colour-area panel.
        return frame->HasPicture() && !frame->CanZoomAndTrack ? TPropertyTab::Farbflaeche : TPropertyTab::Bild;
    if (dynamic_cast<const TFBTextElement*>(selection))
        return TPropertyTab::Text;
    if (dynamic_cast<const TFBKalenderElement*>(selection))
        return TPropertyTab::Kalender;
    return TPropertyTab::Seiten;
}

TCommandState ComputeCommandState(const TCommandInput& in)
{
    TCommandState s;
    s.Tab = PropertyTabFor(in.Selection);
    // The editor keeps its own undo history, which may hold typing while
    // the document's is empty.
    s.Undo.Enabled = in.TextEditorFocus || in.CanUndo;
    s.Redo.Enabled = in.TextEditorFocus || in.CanRedo;
    s.Delete.Enabled = in.ViewCanDelete;
    s.Cut.Enabled = in.TextEditorFocus || in.ViewCanCopy;
    s.Copy.Enabled = in.TextEditorFocus || in.ViewCanCopy;
    s.Paste.Enabled = in.TextEditorFocus || in.ClipboardFits;
    s.Duplicate.Enabled = !in.TextEditorFocus && in.ViewCanDuplicate;
    s.Shadows.Enabled = in.PictureShadowsAllowed;
    s.Shadows.Checked = in.PictureShadowsAllowed && in.PicturesHaveShadows;
    return s;
}
