#pragma once

// A book in a windowless view with a controller on a fake clipboard, for
// the clipboard tests, the paste fuzzer and the clipboard benchmark. View
// 0 is page 0 alone (a right page), view 1 pages 1 and 2, view 2 pages 3
// and 4; the view shows view 1 when there is one.

#include "FakeClipboard.h"
#include "FakeEditView.h"
#include "editor/EditController.h"
#include "../model/DocumentTestUtil.h"

#include <memory>

struct TClipboardEditor {
    // clipboard: shared with other editors; none: the editor's own Clip.
    explicit TClipboardEditor(IClipboardPort* clipboard = nullptr, int pages = 5)
    {
        Doc.ScreenMode = 1;
        for (int i = 0; i < pages; ++i)
            AddPage(Doc);
        View = std::make_unique<TFakeEditView>(&Doc);
        Ctl = std::make_unique<TEditController>(*View, nullptr, View.get());
        View->Controller = Ctl.get();
        Ctl->SetClipboard(clipboard ? clipboard : &Clip);
        View->Map.SetViewIndex(pages > 1 ? 1 : 0);
    }
    TFBPage* Page(int i) { return Doc.Pages.Items(i); }

    TFakeClipboard Clip;
    TFBDocument Doc;
    std::unique_ptr<TFakeEditView> View;
    std::unique_ptr<TEditController> Ctl;
};
