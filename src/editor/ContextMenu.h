#pragma once

// The spread view's context menu as data: which items a right click offers
// for what lay under the mouse, and which of them can run. The widget turns
// the list into a menu at every opening, translating the texts then, so a
// language switch shows at the next right click. New items (the clipboard
// commands) are one more entry in the enum and one more row in the list.

#include <QString>
#include <QVariantList>

#include <vector>

class TFBDocument;
class TFBElement;
class TFBPage;
class TLocalizer;

enum class TMenuCommand {
    Separator,
    RotateLeft,
    RotateRight,
    FilterHKIG,
    FilterHSL,
    FilterSWCol,
    FilterRoteAugen,
    ChangeColor,
    ToggleOrientation,
    PageBackground,
    RemovePageBackground,
    Frame,
    InsertPageBefore,
    InsertPageAfter,
    DeletePage,
    PreviousView,
    NextView,
    Cut,
    Copy,
    Paste,
    Delete,
};

struct TMenuItem {
    TMenuCommand Command = TMenuCommand::Separator;
    // The German text, which is also the key of the translation.
    QString Key;
    bool Enabled = true;
};

struct TContextMenuInput {
    const TFBElement* Element = nullptr; // under the right click
    const TFBPage* Page = nullptr;       // under the right click
    const TFBDocument* Document = nullptr;
    int ViewIndex = 0;
    // The picture filters can run (their dialogs are installed).
    bool FiltersAvailable = false;
    // The clipboard holds something the selection takes.
    bool CanPaste = false;
};

// The shown items in menu order with the separators between the groups
// (a menu collapses separators that end up next to each other).
std::vector<TMenuItem> ContextMenuItems(const TContextMenuInput& input);

// The text of an item in the current language (German without services),
// under section "TFBMainView".
QString MenuItemText(const TMenuItem& item);

// The view's texts of the menu, the questions and the messages.
void RegisterEditTexts(TLocalizer& localizer);
// A text of section "TFBMainView" in the current language with its
// arguments filled in.
QString EditText(const char* german, const QVariantList& args = {});

// A text of a section in the current language with its arguments filled in
// (German without services). The section's texts are registered first when
// the localizer does not know the probe key of the section yet.
QString SectionText(const QString& section, const QString& probeKey, void (*registerTexts)(TLocalizer&),
                    const char* german, const QVariantList& args);
