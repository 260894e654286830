// The main window's command states, worked out from the selection, the
// focus, the undo history and the clipboard.

#include "app/CommandState.h"
#include "model/DocumentTestUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One page with an element of each kind, all with the same geometry; the cases below vary only
// which element is selected.
struct TElements {
    TFBDocument Doc;
    TFBPage* Page = AddPage(Doc);
    TFBTextElement* Text = AddElement<TFBTextElement>(Page, 50, 50, 40, 20);
    TFBPictureElement* Frame = AddElement<TFBPictureElement>(Page, 50, 50, 40, 20);
    TFBPictureElement* Area = AddElement<TFBPictureElement>(Page, 50, 50, 40, 20);
    TFBKalenderElement* Calendar = AddElement<TFBKalenderElement>(Page, 50, 50, 40, 20);
    TFBClipartElement* Clipart = AddElement<TFBClipartElement>(Page, 50, 50, 40, 20);
    // The solid colour is what sets Area apart from Frame: the cases expect the Farbflaeche tab
    // for it and the Bild tab for Frame.
    TElements() { Area->SetSolidColor(0x0000FF); }
};

// Enabled flags of Undo, Redo, Delete, Cut, Copy, Paste, Duplicate.
struct TExpect {
    // The field order matches the brace lists in the cases.
    bool Undo, Redo, Delete, Cut, Copy, Paste, Duplicate;
};

// Checked flag by flag, so a failure names the command that differs.
void ExpectEnabled(const TCommandState& s, const TExpect& e)
{
    EXPECT_EQ(s.Undo.Enabled, e.Undo);
    EXPECT_EQ(s.Redo.Enabled, e.Redo);
    EXPECT_EQ(s.Delete.Enabled, e.Delete);
    EXPECT_EQ(s.Cut.Enabled, e.Cut);
    EXPECT_EQ(s.Copy.Enabled, e.Copy);
    EXPECT_EQ(s.Paste.Enabled, e.Paste);
    EXPECT_EQ(s.Duplicate.Enabled, e.Duplicate);
}

} // namespace

TEST(CommandState, FollowsSelectionFocusHistoryAndClipboard)
{
    TTestServices env;
    TElements el;
    // What the view reports for an element it can delete, copy and
    // duplicate; a calendar can be deleted only.
    const auto editable = [](const TFBElement* e) {
        TCommandInput in;
        in.Selection = e;
        in.ViewCanDelete = true;
        in.ViewCanCopy = true;
        in.ViewCanDuplicate = true;
        return in;
    };
    TCommandInput calendar;
    calendar.Selection = el.Calendar;
    // The view only allows deleting, so the calendar's Cut, Copy and Duplicate are expected to be
    // off.
    calendar.ViewCanDelete = true;

    struct TCase {
        const char* Name;
        TCommandInput In;
        TPropertyTab Tab;
        TExpect Expect;
    };
    TCommandInput nothing;
    TCommandInput focused = editable(el.Frame);
    // The editor's focus enables undo, redo, cut, copy and paste even though the view reports no
    // history or clipboard.
    focused.TextEditorFocus = true;
    TCommandInput history;
    history.CanUndo = true;
    history.CanRedo = true;
    TCommandInput fits = editable(el.Text);
    // Only a fitting clipboard turns Paste on for a selected element.
    fits.ClipboardFits = true;
    TCommandInput emptyFocus;
    // With no selection and no view flags, Delete stays off while the editor still takes the text
    // commands.
    emptyFocus.TextEditorFocus = true;

    // The expected tab follows the selected element's type; no selection and clip-art both fall
    // back to Seiten.
    const TCase cases[] = {
        {"no selection", nothing, TPropertyTab::Seiten, {false, false, false, false, false, false, false}},
        {"text", editable(el.Text), TPropertyTab::Text, {false, false, true, true, true, false, true}},
        {"picture frame", editable(el.Frame), TPropertyTab::Bild, {false, false, true, true, true, false, true}},
        {"colour area", editable(el.Area), TPropertyTab::Farbflaeche, {false, false, true, true, true, false, true}},
        {"clip-art", editable(el.Clipart), TPropertyTab::Seiten, {false, false, true, true, true, false, true}},
        {"calendar", calendar, TPropertyTab::Kalender, {false, false, true, false, false, false, false}},
        // The editor takes undo, cut, copy and paste whatever the view has;
        // duplicating an element under the editor's focus would surprise.
        {"editor focus over a frame", focused, TPropertyTab::Bild, {true, true, true, true, true, true, false}},
        {"editor focus, empty history", emptyFocus, TPropertyTab::Seiten, {true, true, false, true, true, true, false}},
        {"undo history", history, TPropertyTab::Seiten, {true, true, false, false, false, false, false}},
        {"clipboard fits", fits, TPropertyTab::Text, {false, false, true, true, true, true, true}},
    };
    for (const TCase& c : cases) {
        // Names the case in any failure inside this iteration.
        SCOPED_TRACE(c.Name);
        const TCommandState s = ComputeCommandState(c.In);
        EXPECT_EQ(s.Tab, c.Tab);
        ExpectEnabled(s, c.Expect);
    }
}

TEST(CommandState, ShadowButtonIsDownOnlyWhileAllowed)
{
    struct TCase {
        bool Allowed, Have, Enabled, Checked;
    } cases[] = {{false, false, false, false}, {false, true, false, false}, {true, false, true, false}, {true, true, true, true}};
    for (const TCase& c : cases) {
        TCommandInput in;
        in.PictureShadowsAllowed = c.Allowed;
        in.PicturesHaveShadows = c.Have;
        const TCommandState s = ComputeCommandState(in);
        // Streams both inputs so a failure identifies the row.
        EXPECT_EQ(s.Shadows.Enabled, c.Enabled) << c.Allowed << c.Have;
        EXPECT_EQ(s.Shadows.Checked, c.Checked) << c.Allowed << c.Have;
    }
}
