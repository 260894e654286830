// The retouch commands of a picture frame: undo record, dialog, copy on
// write after the user confirmed.

#include "base/ServiceSlot.h"
#include "imaging/RetouchDialogs.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"

namespace {

// The frame's picture after a confirmed dialog: made the frame's own only
// now, so a cancelled dialog leaves no copy behind.
bool ApplyRetouch(TFBPictureElement& frame, TBildmanager& store, TRetouchDialog dialog,
                  int& refIndex)
{
    QImage result;
    if (!store.RunRetouchDlg(dialog, refIndex, frame.GetScreenAngle(), result))
        return false;
    const int old = refIndex;
    const int unique = store.MakeUnique(old);
    if (unique == -1)
        return false;
    try {
        store.ReplaceBitmap(unique, result, TBildmanager::RetouchPrefix(dialog));
    } catch (...) {
        // The copy goes again and the frame keeps its reference to the old
        // picture.
        if (unique != old) {
            store.IncRefCount(old);
            store.DecRefCount(unique);
        }
        throw;
    }
    refIndex = unique;
    return true;
}

} // namespace

bool TFBPictureElement::ShowRetouchDlg(TRetouchDialog dialog)
{
    TUndoManager* undo =
        TServiceSlot<TUndoManager>::Installed() ? &GetUndoManager() : nullptr;
    TUndoItem* record = nullptr;
    if (undo) {
        undo->AddBildFilter(*this);
        record = undo->Top();
    }
    const auto dropRecord = [&] {
        if (undo && record && undo->Top() == record)
            undo->DropLast();
    };

    TBildmanager* store = Store();
    bool changed = false;
    try {
        changed = store && HasPicture() && ApplyRetouch(*this, *store, dialog, FRefIndex);
    } catch (...) {
        dropRecord();
        throw;
    }
    if (!changed) {
        dropRecord();
        return false;
    }
    Sync();
    if (TFBDocument* doc = Document())
        doc->Modified = true;
    return true;
}

bool TFBPictureElement::ShowHKIGDlg()
{
    return ShowRetouchDlg(TRetouchDialog::HKIG);
}

bool TFBPictureElement::ShowHSLDlg()
{
    return ShowRetouchDlg(TRetouchDialog::HSL);
}

bool TFBPictureElement::ShowSWColDlg()
{
    return ShowRetouchDlg(TRetouchDialog::SWCol);
}

bool TFBPictureElement::ShowRoteAugenDlg()
{
    return ShowRetouchDlg(TRetouchDialog::RoteAugen);
}
