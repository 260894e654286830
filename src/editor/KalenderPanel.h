#pragma once

#include "calendar/KalenderPropModel.h"

#include <functional>

class TFBDocument;
class TFBElement;
class TFBKalenderElement;
class TKalenderTageListe;
class TMulticaster;

// The holiday and birthday dialog for a month and year, working on the
// document's lists: onModified runs when OK changed a list. Returns the
// modal result. The program shows TDlgFeiertagGeburtstag; tests script it.
using THolidayRunner = std::function<int(int month, int year, TKalenderTageListe& feiertage,
                                         TKalenderTageListe& geburtstage, std::function<void()> onModified)>;

// Reports every calendar of the document as changed by sender: a change
// of the holidays or of all calendars' settings shows on each of them.
void NotifyAllCalendars(TFBDocument& document, TMulticaster* caster, const void* sender);

// Opens the holiday dialog for the calendar's month and year; a changed
// list marks the document modified and repaints every calendar. True when
// a list changed.
bool EditKalenderHolidays(TFBKalenderElement& calendar, const THolidayRunner& runner, TMulticaster* caster,
                          const void* sender);

// What the calendar settings dialog's buttons do, without widgets. Every
// apply reads all fields first: a field that cannot be read throws
// EKalenderFieldError and leaves the record, the undo stack and the
// document's modified flag as they were.
class TKalenderPropCommands {
public:
    TKalenderPropCommands(TFBKalenderElement& calendar, QLocale locale, TMulticaster* caster, const void* sender);

    TKalenderPropModel& Model() { return FModel; }
    TFBKalenderElement& Calendar() const { return FCalendar; }

    // "OK" and "Übernehmen": one undo step for this calendar.
    void Apply();
    // "OK für alle": one undo step for all calendars; each keeps its month
    // and year.
    void ApplyToAll();
    // "Feiertage und Geburtstage".
    bool EditHolidays(const THolidayRunner& runner);

private:
    TKalenderData ReadFields();
    void Finish();

    TFBKalenderElement& FCalendar;
    TKalenderPropModel FModel;
    TMulticaster* FCaster;
    const void* FSender;
};

// What the calendar panel shows and does: the document's calendar start
// (year and first month) for the selected calendar. Every change is one
// undo step, is reported as from sender and marks the document modified.
class TKalenderPanelLogic {
public:
    TKalenderPanelLogic(TMulticaster* caster, const void* sender) : FCaster(caster), FSender(sender) {}

    // Not owned; forgotten with SetElement(nullptr) before it may be freed.
    void SetElement(TFBKalenderElement* calendar) { FCalendar = calendar; }
    TFBKalenderElement* Element() const { return FCalendar; }
    // A notice of another sender the panel shows: any calendar, or a page.
    bool Concerns(const TFBElement* element) const;

    // Month (1..12) and year the document's calendars start with.
    int StartYear() const;
    int StartMonth() const;
    // The selected calendar's own year below 2100, above 1900.
    bool CanPlus() const;
    bool CanMinus() const;

    void Plus();
    void Minus();
    // month 1..12; the same month again changes nothing.
    void SetStartMonth(int month);
    bool EditHolidays(const THolidayRunner& runner);

private:
    TFBDocument* Document() const;
    void SetStart(int year, int month);

    TMulticaster* FCaster;
    const void* FSender;
    TFBKalenderElement* FCalendar = nullptr;
};
