/*
 * Builds the editing view's context menu as a flat list whose items are enabled by the clicked
 * element, page and document. It also translates the view's German-keyed texts, registering them
 * in the current localizer the first time they are missing. Items store untranslated keys, and
 * MenuItemText translates them on demand. A separator is pushed between every pair of groups
 * whether or not either group added items, so the list may hold several separators in a row.
 */
#include "editor/ContextMenu.h"

#include "base/Format.h"
#include "editor/EditRules.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"

namespace {

const char* const kSection = "TFBMainView";

// Every text the editing view shows, registered once per localizer so the
// collection mode finds them.
const char* const kTexts[] = {
    "Bild nach links drehen",
    "Bild nach rechts drehen",
    "Helligkeit, Kontrast, Intensität, Gamma...",
    "Farbton, Sättigung, Helligkeit...",
    "Schwarz-Weiß, Kolorieren...",
    "Rote Augen entfernen...",
    "Farbe ändern",
    "Ausrichtung wechseln",
    "Seitenhintergrund...",
    "Seitenhintergrund entfernen",
    "Rahmen...",
    "Seite davor einfuegen",
    "Seite dahinter einfügen",
    "Seite löschen",
    "Vorherige Seite",
    "Nächste Seite",
    "Ausschneiden",
    "Kopieren",
    "Einfügen",
    "Löschen",
    "Der Inhalt der Zwischenablage kann nicht eingefügt werden.",
    "Das Element konnte nicht in die Zwischenablage kopiert werden.",
    "Soll die Doppelseite wirklich gelöscht werden?",
    "Soll die Seite wirklich gelöscht werden?",
    "Bild %d von %d wird geladen",
    "Diese Dateien wurden nicht geladen:",
    "(Ordner)",
    "(kein Bild)",
};

} // namespace

void RegisterEditTexts(TLocalizer& localizer)
{
    // Each text is registered with its German wording as its own key.
    for (const char* text : kTexts)
        localizer.RegisterSectionText(QString::fromLatin1(kSection), QString::fromUtf8(text));
    // The key was written without its umlaut long ago and stays so for the
    // tables; the German text has it.
    localizer.RegisterFormText(QString::fromLatin1(kSection), QStringLiteral("Seite davor einfuegen"),
                               QStringLiteral("Seite davor einfügen"));
}

// probeKey decides whether this localizer already holds the section's texts. If it does not,
// registerTexts adds them all before the lookup. Without any localizer, the German key itself is
// returned, formatted with args when there are any.
QString SectionText(const QString& section, const QString& probeKey, void (*registerTexts)(TLocalizer&),
                    const char* german, const QVariantList& args)
{
    const QString key = QString::fromUtf8(german);
    if (!HasLocalizer())
        return args.isEmpty() ? key : Format(key, args);
    // Asks the localizer itself: a new one may well live at the address of
    // one that is gone.
    TLocalizer& localizer = Localizer();
    QString text;
    if (!localizer.DefaultTexts.FindString(section, probeKey, text))
        registerTexts(localizer);
    // Lookup falls back to the German key when no translation is found.
    if (args.isEmpty())
        return localizer.Lookup(section, key, key);
    return localizer.TranslateFmt(section, key, args);
}

QString EditText(const char* german, const QVariantList& args)
{
    // The probe is the umlaut-free key, which RegisterEditTexts always registers.
    return SectionText(QString::fromLatin1(kSection), QStringLiteral("Seite davor einfuegen"), RegisterEditTexts,
                       german, args);
}

QString MenuItemText(const TMenuItem& item)
{
    // Items hold the German text as their key, so it goes back through UTF-8 to EditText.
    return EditText(item.Key.toUtf8().constData());
}

std::vector<TMenuItem> ContextMenuItems(const TContextMenuInput& in)
{
    std::vector<TMenuItem> items;
    const auto add = [&](TMenuCommand command, const char* key, bool enabled) {
        items.push_back(TMenuItem {command, QString::fromUtf8(key), enabled});
    };
    // A default-constructed item serves as a separator.
    const auto separator = [&] { items.push_back(TMenuItem {}); };

    const auto* frame = dynamic_cast<const TFBPictureElement*>(in.Element);
    const TFBDocument* doc = in.Document;
    const bool none = in.Element == nullptr;
    const bool element = !none;

    // A picture whose pixels cannot be had is treated as empty: nothing to
    // turn, filter or sample.
    const bool photo = frame && HasPicturePixels(*frame) && frame->CanZoomAndTrack;
    if (frame) {
        add(TMenuCommand::RotateLeft, "Bild nach links drehen", photo);
        add(TMenuCommand::RotateRight, "Bild nach rechts drehen", photo);
    }
    separator();
    if (frame) {
        const bool filters = photo && in.FiltersAvailable;
        add(TMenuCommand::FilterHKIG, "Helligkeit, Kontrast, Intensität, Gamma...", filters);
        add(TMenuCommand::FilterHSL, "Farbton, Sättigung, Helligkeit...", filters);
        add(TMenuCommand::FilterSWCol, "Schwarz-Weiß, Kolorieren...", filters);
        add(TMenuCommand::FilterRoteAugen, "Rote Augen entfernen...", filters);
    }
    separator();
    // Change colour needs the opposite of a photo: a picture that cannot zoom and track.
    if (frame)
        add(TMenuCommand::ChangeColor, "Farbe ändern", frame->HasPicture() && !frame->CanZoomAndTrack);
    separator();
    if (none)
        add(TMenuCommand::ToggleOrientation, "Ausrichtung wechseln", true);
    separator();
    if (none && in.Page) {
        add(TMenuCommand::PageBackground, "Seitenhintergrund...", true);
        // Removal is offered only when the low 24 bits of Seitenfarbe are not all set. For
        // example, both 0xFFFFFF and 0xFFFFFFFF leave it disabled.
        add(TMenuCommand::RemovePageBackground, "Seitenhintergrund entfernen",
            (in.Page->Seitenfarbe & 0xFFFFFF) != 0xFFFFFF);
    }
    separator();
    // For a borderless print of DocType 0 or 1, the item is left out entirely rather than
    // disabled.
    if (frame && !(doc && doc->PrintBorderless && (doc->DocType == 0 || doc->DocType == 1)))
        add(TMenuCommand::Frame, "Rahmen...", true);
    separator();
    if (none) {
        const bool canInsert = doc && doc->CanInsertSpread(in.ViewIndex);
        add(TMenuCommand::InsertPageBefore, "Seite davor einfuegen", canInsert);
        add(TMenuCommand::InsertPageAfter, "Seite dahinter einfügen", canInsert);
    }
    separator();
    if (none)
        add(TMenuCommand::DeletePage, "Seite löschen", doc && doc->CanDeleteSpread(in.ViewIndex));
    separator();
    if (none) {
        add(TMenuCommand::PreviousView, "Vorherige Seite", in.ViewIndex > 0);
        // With SpreadCount 3, Next is enabled at views 0 and 1 only. Without a document it is
        // always disabled.
        add(TMenuCommand::NextView, "Nächste Seite", doc && in.ViewIndex < doc->SpreadCount() - 1);
    }
    separator();
    if (element) {
        // Cut and Copy follow the same rule as CanCopy. Paste uses the caller's precomputed
        // CanPaste.
        const bool copyable = CanDeleteElement(in.Element);
        add(TMenuCommand::Cut, "Ausschneiden", copyable);
        add(TMenuCommand::Copy, "Kopieren", copyable);
        add(TMenuCommand::Paste, "Einfügen", in.CanPaste);
    }
    separator();
    if (element)
        add(TMenuCommand::Delete, "Löschen", CanDeleteElement(in.Element));
    return items;
}
