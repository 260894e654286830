/*
 * Holds the calendar edits: the holiday lists through a dialog runner, the settings dialog
 * applying to one or all calendars, and the panel that moves the document's calendar start. Each
 * change pushes its undo record before the data changes, sets the document's Modified flag and
 * sends change notices through the multicaster. Edits that affect the whole document notify every
 * calendar on every page.
 */
#include "editor/KalenderPanel.h"

#include "calendar/Kalender.h"
#include "editor/Multicaster.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"

#include <algorithm>

namespace {

// These bounds are checked by CanPlus and CanMinus against the calendar's own year.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

TFBDocument* DocumentOf(const TFBKalenderElement& calendar)
{
    return calendar.Page ? calendar.Page->Document : nullptr;
}

} // namespace

// Without a caster nothing is sent, though callers still set Modified.
void NotifyAllCalendars(TFBDocument& document, TMulticaster* caster, const void* sender)
{
    if (!caster)
        return;
    for (int p = 0; p < document.Pages.Count(); ++p) {
        TFBPage* page = document.Pages.Items(p);
        for (int i = 0; i < page->Kalenderlist.Count(); ++i)
            caster->ElementChanged(sender, page->Kalenderlist.Items(i), page);
    }
}

bool EditKalenderHolidays(TFBKalenderElement& calendar, const THolidayRunner& runner, TMulticaster* caster,
                          const void* sender)
{
    TFBDocument* doc = DocumentOf(calendar);
    if (!doc || !runner)
        return false;
    bool changed = false;
    const TKalenderData& data = calendar.KalenderData();
    // The lists change at OK inside the dialog, whatever the caller does
    // afterwards, so the change is recorded there.
    runner(data.Monat(), data.Jahr(), doc->Feiertage, doc->Geburtstage, [&changed] { changed = true; });
    if (changed) {
        doc->Modified = true;
        NotifyAllCalendars(*doc, caster, sender);
    }
    return changed;
}

// --- the settings dialog ----------------------------------------------------

TKalenderPropCommands::TKalenderPropCommands(TFBKalenderElement& calendar, QLocale locale, TMulticaster* caster,
                                             const void* sender)
    : FCalendar(calendar)
    , FModel(std::move(locale))
    , FCaster(caster)
    , FSender(sender)
{
    FModel.Load(calendar.KalenderData());
}

TKalenderData TKalenderPropCommands::ReadFields()
{
    // Starts from the calendar's current data, so anything the model does not write keeps its
    // value.
    TKalenderData result = FCalendar.KalenderData();
    FModel.Apply(result);
    return result;
}

void TKalenderPropCommands::Finish()
{
    if (TFBDocument* doc = DocumentOf(FCalendar))
        doc->Modified = true;
}

void TKalenderPropCommands::Apply()
{
    const TKalenderData result = ReadFields();
    // The record is pushed before the data is replaced, so it holds the old settings.
    GetUndoManager().AddKalenderEigenschaften(FCalendar);
    FCalendar.KalenderData() = result;
    if (FCaster)
        FCaster->ElementChanged(FSender, &FCalendar, FCalendar.Page);
    Finish();
}

void TKalenderPropCommands::ApplyToAll()
{
    const TKalenderData result = ReadFields();
    TFBDocument* doc = DocumentOf(FCalendar);
    if (doc)
        GetUndoManager().AddKalenderEigenschaftenFuerAlle(*doc);
    FCalendar.KalenderData() = result;
    // Without a document only this calendar takes the new data, with no record, no notice and no
    // Modified flag.
    if (!doc)
        return;
    doc->ApplyToAllCalendars(FCalendar.KalenderData());
    NotifyAllCalendars(*doc, FCaster, FSender);
    Finish();
}

bool TKalenderPropCommands::EditHolidays(const THolidayRunner& runner)
{
    return EditKalenderHolidays(FCalendar, runner, FCaster, FSender);
}

// --- the panel --------------------------------------------------------------

TFBDocument* TKalenderPanelLogic::Document() const
{
    return FCalendar ? DocumentOf(*FCalendar) : nullptr;
}

bool TKalenderPanelLogic::Concerns(const TFBElement* element) const
{
    // A null element counts, as does any calendar, since the start month and year are the
    // document's and every calendar shows them.
    return FCalendar && (!element || dynamic_cast<const TFBKalenderElement*>(element));
}

int TKalenderPanelLogic::StartYear() const
{
    // Without a document the year is 0 and the month is 1.
    int month = 1, year = 0;
    if (const TFBDocument* doc = Document())
        doc->CalendarStart(month, year);
    return year;
}

int TKalenderPanelLogic::StartMonth() const
{
    int month = 1, year = 0;
    if (const TFBDocument* doc = Document())
        doc->CalendarStart(month, year);
    return month;
}

bool TKalenderPanelLogic::CanPlus() const
{
    return FCalendar && FCalendar->KalenderData().Jahr() < kLastYear;
}

bool TKalenderPanelLogic::CanMinus() const
{
    return FCalendar && FCalendar->KalenderData().Jahr() > kFirstYear;
}

void TKalenderPanelLogic::SetStart(int year, int month)
{
    TFBDocument* doc = Document();
    if (!doc)
        return;
    GetUndoManager().AddKalenderJahrSetzen(*doc);
    doc->SetCalendarStart(year, month);
    NotifyAllCalendars(*doc, FCaster, FSender);
    doc->Modified = true;
}

void TKalenderPanelLogic::Plus()
{
    if (CanPlus())
        SetStart(StartYear() + 1, StartMonth());
}

void TKalenderPanelLogic::Minus()
{
    if (CanMinus())
        SetStart(StartYear() - 1, StartMonth());
}

void TKalenderPanelLogic::SetStartMonth(int month)
{
    // Out-of-range months are pulled in, so 0 becomes 1 and 13 becomes 12. A month equal to the
    // current start pushes no record.
    month = std::clamp(month, 1, 12);
    if (Document() && month != StartMonth())
        SetStart(StartYear(), month);
}

bool TKalenderPanelLogic::EditHolidays(const THolidayRunner& runner)
{
    return FCalendar && EditKalenderHolidays(*FCalendar, runner, FCaster, FSender);
}
