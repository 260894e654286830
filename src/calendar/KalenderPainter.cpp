/*
 * Turns one month of TKalenderData into filled rectangles and text on a draw context. A layout's
 * Paint slices the given rectangle into bands. First come the background and the month-year title
 * at the top or bottom, then, in 4x7, a weekday row, then the special-day band at the bottom of
 * what remains, and the days fill the rest. Subclasses override PaintWochentage and PaintTage,
 * while shared helpers apply spacing, fill and padding in that order. The painter only reads Data
 * and the two optional lists, and CreateKalenderPainter picks the subclass from Data.Typ.
 */
#include "calendar/KalenderPainter.h"

#include "base/Arith.h"
#include "base/Format.h"
#include "calendar/KalenderBesondereTage.h"
#include "graphics/DrawContext.h"

#include <algorithm>

namespace {

// Column (or row) i of n equal parts of [from, to].
float PartStart(float from, float to, int i, int n)
{
    // Example: from 0 to 70 in 7 parts, i = 2 gives 20. Part i ends where part i + 1 starts, so
    // neighbouring cells share edges.
    return from + float(i) * (to - from) / float(n);
}

TRectF GridCell(const TRectF& r, int column, int row, int columns, int rows)
{
    return RectF(PartStart(r.Left, r.Right, column, columns), PartStart(r.Top, r.Bottom, row, rows),
                 PartStart(r.Left, r.Right, column + 1, columns),
                 PartStart(r.Top, r.Bottom, row + 1, rows));
}

// Horizontal placement of a line of the given width by the flags.
float AlignX(const TRectF& r, float width, unsigned flags)
{
    // kDtCenter is tested first, so a flag value holding both centres the line.
    if (flags & kDtCenter)
        return (r.Left + r.Right - width) / 2;
    if (flags & kDtRight)
        return r.Right - width;
    return r.Left;
}

bool HasRoom(const TRectF& r)
{
    return r.Width() > 0 && r.Height() > 0;
}

} // namespace

bool ApplyPadding(TRectF& r, const TPaddingData& padding)
{
    // Width and height are taken before any edge moves, so all four percentages refer to the
    // original rectangle: width 100 with Left 10 and Right 10 gives 10 to 90.
    const float w = r.Width();
    const float h = r.Height();
    r.Left += padding.Left / 100 * w;
    r.Top += padding.Top / 100 * h;
    r.Right -= padding.Right / 100 * w;
    r.Bottom -= padding.Bottom / 100 * h;
    // False when opposite paddings add up to more than 100 percent. r is changed either way.
    return r.Right >= r.Left && r.Bottom >= r.Top;
}

void SizeFontToHeight(TFont& font, float percent, float heightMM)
{
    // Percent of a height in millimetres, converted to points at 25.4 mm and 72 points per inch:
    // 50 percent of 10 mm is 5 mm, about 14.17, rounded to 14.
    if (percent > 0)
        font.Size = RoundHalfEven(double(percent) * heightMM / 100 / 25.4 * 72);
}

// ---------------------------------------------------------------------------

TKalenderPainter::TKalenderPainter(const TKalenderData& data, const TKalenderTageListe* geburtstage,
                                   const TKalenderTageListe* feiertage)
    : Data(data)
    , Geburtstage(geburtstage)
    , Feiertage(feiertage)
{
}

TKalenderPainter::~TKalenderPainter() = default;

// The base class draws nothing here; each layout supplies these parts.
void TKalenderPainter::Paint(TDrawContext&, float, float, float, float) {}
void TKalenderPainter::PaintWochentage(TDrawContext&, float, float, float, float) {}
void TKalenderPainter::PaintMonatJahr(TDrawContext&, float, float, float, float) {}
void TKalenderPainter::PaintTage(TDrawContext&, float, float, float, float) {}
void TKalenderPainter::PaintSondertage(TDrawContext&, float, float, float, float) {}

TColor TKalenderPainter::DayColor(const QDate& date) const
{
    // Later checks overwrite earlier ones, so a holiday on a Sunday takes the holiday colour and a
    // birthday on a Saturday takes the Saturday colour (dayOfWeek 6 and 7).
    TColor color = Data.Font.Color;
    if (Geburtstage && Geburtstage->HasDate(date))
        color = Data.TextColorGeburtstag;
    if (date.dayOfWeek() == 6)
        color = Data.TextColorSamstag;
    if (date.dayOfWeek() == 7)
        color = Data.TextColorSonntag;
    if (Feiertage && Feiertage->HasDate(date))
        color = Data.TextColorFeiertag;
    return color;
}

void TKalenderPainter::Fill(TDrawContext& context, const TRectF& r, TColor color)
{
    if (color == clNoColor)
        return;
    context.SetBrushColor(color);
    context.SetBrushStyle(TBrushStyle::Solid);
    context.RectangleF(r);
}

void TKalenderPainter::DrawCellText(TDrawContext& context, const TRectF& r, const QString& text,
                                    TFont font, float percent, unsigned flags)
{
    // font is a copy, so sizing never changes the caller's font. A percent of 0 keeps the size it
    // arrives with.
    SizeFontToHeight(font, percent, r.Height());
    if (font.Size <= 0 || !HasRoom(r) || text.isEmpty())
        return;
    context.SetFont(font);
    context.DrawTextRect(r, text, flags);
}

void TKalenderPainter::PaintDayCell(TDrawContext& context, TRectF cell, const QDate& date)
{
    ApplyPadding(cell, Data.CellSpacing);
    Fill(context, cell, Data.ColorZellen);
    TRectF text = cell;
    // If the padding turns the rectangle inside out, the text uses the whole spaced cell instead.
    if (!ApplyPadding(text, Data.CellPadding))
        text = cell;
    TFont font = Data.Font;
    font.Color = DayColor(date);
    DrawCellText(context, text, QString::number(date.day()), font, Data.FontHeight,
                 unsigned(Data.FTextAlign));
}

void TKalenderPainter::PaintWeekdayCell(TDrawContext& context, TRectF cell, int dayOfWeek,
                                        unsigned flags, bool weekendColors)
{
    ApplyPadding(cell, Data.WochentagCellSpacing);
    Fill(context, cell, Data.WochentagColorZelle);
    TRectF text = cell;
    if (!ApplyPadding(text, Data.WochentagCellPadding))
        text = cell;
    TFont font = Data.WochentagFont;
    // Only callers passing weekendColors colour Saturday and Sunday names; otherwise the weekday
    // font's own colour stays.
    if (weekendColors && dayOfWeek == 6)
        font.Color = Data.TextColorSamstag;
    else if (weekendColors && dayOfWeek == 7)
        font.Color = Data.TextColorSonntag;
    DrawCellText(context, text, WeekdayName(dayOfWeek), font, Data.WochentagFontHeight, flags);
}

void TKalenderPainter::DaysBand(TDrawContext& context, TRectF& r)
{
    // The row colour fills the area inside the row spacing, and the row padding then shrinks r for
    // the cells that follow, which is why r is passed by reference.
    ApplyPadding(r, Data.RowSpacing);
    Fill(context, r, Data.ColorZeilen);
    ApplyPadding(r, Data.RowPadding);
}

void TKalenderPainter::PaintBackgroundAndTitle(TDrawContext& context, float x, float& y, float w,
                                               float h, float& g)
{
    // The pen is cleared so fills draw no outline; each layout's Paint sets it back to Solid at
    // the end.
    context.SetPenStyle(TPenStyle::Clear);
    Fill(context, RectF(x, y, x + w, y + h), Data.Color);
    g = h;
    if (Data.ShowMonatJahr) {
        // Title height comes from the full h: with h = 100 and MonatJahrSize 20, a top title moves
        // y down by 20 and leaves g = 80, while a bottom title leaves y and only shrinks g.
        const float th = h * Data.MonatJahrSize / 100;
        if (Data.ShowMonatJahrOnBottom) {
            PaintMonatJahr(context, x, y + h - th, w, th);
        } else {
            PaintMonatJahr(context, x, y, w, th);
            y += th;
        }
        g -= th;
    }
}

void TKalenderPainter::PaintSondertagBand(TDrawContext& context, float x, float y, float w, float h,
                                          float& g)
{
    if (!Data.ShowSondertage)
        return;
    // The height is a percentage of the full h but is cut from the bottom of what remains: with g
    // = 80 and SondertagSize 15, the band covers y + 65 to y + 80 and g becomes 65.
    const float sh = h * Data.SondertagSize / 100;
    g -= sh;
    PaintSondertage(context, x, y + g, w, sh);
}

// ---------------------------------------------------------------------------
// TKalenderPainter4x7

void TKalenderPainter4x7::Paint(TDrawContext& context, float x, float y, float w, float h)
{
    float g = h;
    PaintBackgroundAndTitle(context, x, y, w, h, g);
    if (Data.ShowWochentage) {
        // The weekday row height also uses the full h, and y moves below it, so the special-day
        // band and the days stay under the row.
        const float wh = h * Data.WochentagSize / 100;
        PaintWochentage(context, x, y, w, wh);
        g -= wh;
        y += wh;
    }
    PaintSondertagBand(context, x, y, w, h, g);
    PaintTage(context, x, y, w, g);
    context.SetPenStyle(TPenStyle::Solid);
}

void TKalenderPainter4x7::PaintWochentage(TDrawContext& context, float x, float y, float w, float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.WochentagRowSpacing);
    Fill(context, r, Data.WochentagColorZeile);
    ApplyPadding(r, Data.WochentagRowPadding);

    // One font size for the whole row, taken from the first cell.
    TRectF first = GridCell(r, 0, 0, 7, 1);
    // The first cell gets the same spacing and padding as every cell in the loop, so its height
    // matches theirs.
    ApplyPadding(first, Data.WochentagCellSpacing);
    ApplyPadding(first, Data.WochentagCellPadding);
    TFont font = Data.WochentagFont;
    SizeFontToHeight(font, Data.WochentagFontHeight, first.Height());

    for (int i = 0; i < 7; ++i) {
        TRectF cell = GridCell(r, i, 0, 7, 1);
        ApplyPadding(cell, Data.WochentagCellSpacing);
        Fill(context, cell, Data.WochentagColorZelle);
        TRectF text = cell;
        if (!ApplyPadding(text, Data.WochentagCellPadding))
            text = cell;
        // Percent 0 keeps the shared size. i + 1 follows QDate's Monday-first numbering, so
        // columns run Monday to Sunday.
        DrawCellText(context, text, WeekdayName(i + 1), font, 0, unsigned(Data.WochentagTextAlign));
    }
}

void TKalenderPainter4x7::PaintMonatJahr(TDrawContext& context, float x, float y, float w, float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.MonatJahrRowSpacing);
    Fill(context, r, Data.MonatJahrColorZeile);
    ApplyPadding(r, Data.MonatJahrRowPadding);

    TFont font = Data.MonatJahrFont;
    SizeFontToHeight(font, Data.MonatJahrFontHeight, r.Height());
    // Nothing is drawn when the title font would have no size or the padded band is empty.
    if (font.Size <= 0 || !HasRoom(r))
        return;
    const unsigned flags = unsigned(Data.MonatJahrTextAlign);
    const QString month = MonthName(Data.Monat());

    if (!Data.MonatJahrZweizeilig) {
        context.SetFont(font);
        context.DrawTextRect(r, Format(QStringLiteral("%s %d"), {month, Data.Jahr()}), flags);
        return;
    }

    const QString year = QString::number(Data.Jahr());
    TFont yearFont = font;
    // The year line is two thirds of the month size: 24 points give 15.84, rounded to 16.
    yearFont.Size = RoundHalfEven(font.Size * 0.66);
    // Each text is measured in the font it is drawn with, because TextWidth and TextHeight use the
    // current font.
    context.SetFont(font);
    const float monthWidth = context.TextWidth(month);
    const float monthHeight = context.TextHeight(month);
    context.SetFont(yearFont);
    const float yearWidth = context.TextWidth(year);
    const float yearHeight = context.TextHeight(year);

    // Month and year form one block: the vertical flags place the block, and AlignX places each
    // line on its own.
    const float total = monthHeight + yearHeight;
    float top = r.Top;
    if (flags & kDtVCenter)
        top = r.Top + (r.Height() - total) / 2;
    else if (flags & kDtBottom)
        top = r.Bottom - total;

    context.SetFont(font);
    context.TextOut(month, 0, AlignX(r, monthWidth, flags), top);
    // A year font that rounds to 0 leaves only the month line.
    if (yearFont.Size > 0) {
        context.SetFont(yearFont);
        context.TextOut(year, 0, AlignX(r, yearWidth, flags), top + monthHeight);
    }
}

void TKalenderPainter4x7::PaintTage(TDrawContext& context, float x, float y, float w, float h)
{
    const int rows = Data.WeekCount();
    // row(k) splits h into WeekCount equal rows with row spacing. The same rows serve the
    // background fills and the day cells, so the two line up.
    const auto row = [&](int k) {
        TRectF r = RectF(x, y + float(k) * h / float(rows), x + w, y + float(k + 1) * h / float(rows));
        ApplyPadding(r, Data.RowSpacing);
        return r;
    };
    for (int k = 0; k < rows; ++k)
        Fill(context, row(k), Data.ColorZeilen);

    const QDate first = Data.FirstDay();
    // Columns start on Monday. A month beginning on Wednesday has offset 2, so day 1 sits at row
    // 0, column 2, and day 6 (index 7) at row 1, column 0.
    const int offset = first.dayOfWeek() - 1;
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const int index = offset + d;
        TRectF r = row(index / 7);
        // Row padding is applied per cell after the fills, so a fill covers the whole spaced row
        // while the numbers sit inside the padding.
        ApplyPadding(r, Data.RowPadding);
        PaintDayCell(context, GridCell(r, index % 7, 0, 7, 1), first.addDays(d));
    }
}

void TKalenderPainter4x7::PaintSondertage(TDrawContext& context, float x, float y, float w, float h)
{
    const int year = Data.Jahr();
    const int month = Data.Monat();
    const QString separator = QStringLiteral(", ");
    const QString holidays = Feiertage ? Feiertage->MonthText(year, month, separator) : QString();
    const QString birthdays = Geburtstage ? Geburtstage->MonthText(year, month, separator) : QString();

    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.SondertagRowSpacing);
    Fill(context, r, Data.SondertagColorZeile);
    ApplyPadding(r, Data.SondertagRowPadding);

    TFont font = Data.SondertagFont;
    SizeFontToHeight(font, Data.SondertagFontHeight, r.Height());
    if (font.Size <= 0 || !HasRoom(r) || (holidays.isEmpty() && birthdays.isEmpty()))
        return;
    context.SetFont(font);

    // This first pass only measures: with kDtCalcRect the wrapped height of each text is returned
    // and added to s, without drawing.
    const unsigned measure = kDtWordBreak | kDtCalcRect;
    float s = 0;
    for (const QString* text : {&holidays, &birthdays})
        if (!text->isEmpty())
            s += context.DrawTextRect(r, *text, measure);

    const unsigned align = unsigned(Data.SonderTagTextAlign);
    float top = r.Top;
    if (align & kDtVCenter)
        top = r.Top + (r.Height() - s) / 2;
    else if (align & kDtBottom)
        top = r.Bottom - s;
    // Clamped so text taller than the band starts at its top instead of above it.
    top = std::max(top, r.Top);

    // Vertical bits are dropped because top already fixes the vertical position; only horizontal
    // alignment and word wrap are passed on.
    const unsigned flags = (align & (kDtCenter | kDtRight)) | kDtWordBreak;
    if (!holidays.isEmpty()) {
        font.Color = Data.TextColorFeiertag;
        context.SetFont(font);
        // The height DrawText returns moves top, so the birthdays follow below the holidays.
        top += context.DrawText(holidays, flags, r.Left, top, r.Right, r.Bottom);
    }
    if (!birthdays.isEmpty()) {
        font.Color = Data.TextColorGeburtstag;
        context.SetFont(font);
        context.DrawText(birthdays, flags, r.Left, top, r.Right, r.Bottom);
    }
}

// ---------------------------------------------------------------------------
// One cell per day

void TKalenderPainterHorizontal::PaintWochentage(TDrawContext& context, float x, float y, float w,
                                                 float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    // Here the whole band takes the weekday cell spacing and padding, and each cell takes them
    // again in PaintWeekdayCell.
    ApplyPadding(r, Data.WochentagCellSpacing);
    Fill(context, r, Data.WochentagColorZeile);
    ApplyPadding(r, Data.WochentagCellPadding);
    const QDate first = Data.FirstDay();
    const int n = first.daysInMonth();
    // One name per day of the month, n columns wide, so each name sits above its day number;
    // weekend colours stay off.
    for (int d = 0; d < n; ++d)
        PaintWeekdayCell(context, GridCell(r, d, 0, n, 1), first.addDays(d).dayOfWeek(),
                         unsigned(Data.FTextAlign), false);
}

void TKalenderPainterHorizontal::PaintTage(TDrawContext& context, float x, float y, float w, float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    DaysBand(context, r);
    const QDate first = Data.FirstDay();
    const int n = first.daysInMonth();
    for (int d = 0; d < n; ++d)
        PaintDayCell(context, GridCell(r, d, 0, n, 1), first.addDays(d));
}

void TKalenderPainterVertical::Paint(TDrawContext& context, float x, float y, float w, float h)
{
    float g = h;
    PaintBackgroundAndTitle(context, x, y, w, h, g);
    // The special-day band is cut before the weekday column is split off, so both columns span
    // only the height g above it.
    PaintSondertagBand(context, x, y, w, h, g);
    if (Data.ShowWochentage) {
        // The column width is a percentage of w: w = 100 and WochentagSize 20 give a column 20
        // wide, with the days in the remaining 80.
        const float ww = w * Data.WochentagSize / 100;
        PaintWochentage(context, x, y, ww, g);
        PaintTage(context, x + ww, y, w - ww, g);
    } else {
        PaintTage(context, x, y, w, g);
    }
    context.SetPenStyle(TPenStyle::Solid);
}

void TKalenderPainterVertical::PaintWochentage(TDrawContext& context, float x, float y, float w,
                                               float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.WochentagRowSpacing);
    Fill(context, r, Data.WochentagColorZeile);
    ApplyPadding(r, Data.WochentagRowPadding);
    const QDate first = Data.FirstDay();
    const int n = first.daysInMonth();
    for (int d = 0; d < n; ++d)
        PaintWeekdayCell(context, GridCell(r, 0, d, 1, n), first.addDays(d).dayOfWeek(),
                         unsigned(Data.WochentagTextAlign), true);
}

void TKalenderPainterVertical::PaintTage(TDrawContext& context, float x, float y, float w, float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    DaysBand(context, r);
    const QDate first = Data.FirstDay();
    const int n = first.daysInMonth();
    for (int d = 0; d < n; ++d)
        PaintDayCell(context, GridCell(r, 0, d, 1, n), first.addDays(d));
}

// ---------------------------------------------------------------------------
// Two-week layouts

void TKalenderPainter2WochenHorizontal::PaintWochentage(TDrawContext& context, float x, float y,
                                                        float w, float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.WochentagCellSpacing);
    Fill(context, r, Data.WochentagColorZeile);
    ApplyPadding(r, Data.WochentagCellPadding);
    // Fourteen names; i % 7 + 1 restarts at Monday for the second week.
    for (int i = 0; i < 14; ++i)
        PaintWeekdayCell(context, GridCell(r, i, 0, 14, 1), i % 7 + 1, unsigned(Data.FTextAlign), true);
}

void TKalenderPainter2WochenHorizontal::PaintTage(TDrawContext& context, float x, float y, float w,
                                                  float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    DaysBand(context, r);
    const QDate first = Data.FirstDay();
    const int offset = first.dayOfWeek() - 1;
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const int index = offset + d;
        // The grid is 14 columns by 3 rows. A month starting on Sunday has offset 6, so day 31
        // (index 36) lands at column 8, row 2.
        PaintDayCell(context, GridCell(r, index % 14, index / 14, 14, 3), first.addDays(d));
    }
}

void TKalenderPainter2WochenVertical::PaintWochentage(TDrawContext& context, float x, float y, float w,
                                                      float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    ApplyPadding(r, Data.WochentagRowSpacing);
    Fill(context, r, Data.WochentagColorZeile);
    ApplyPadding(r, Data.WochentagRowPadding);
    // 21 rows cover three weeks, with names repeating from Monday, matching the day rows beside
    // them.
    for (int i = 0; i < 21; ++i)
        PaintWeekdayCell(context, GridCell(r, 0, i, 1, 21), i % 7 + 1,
                         unsigned(Data.WochentagTextAlign), true);
}

void TKalenderPainter2WochenVertical::PaintTage(TDrawContext& context, float x, float y, float w,
                                                float h)
{
    TRectF r = RectF(x, y, x + w, y + h);
    DaysBand(context, r);
    const QDate first = Data.FirstDay();
    const int offset = first.dayOfWeek() - 1;
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const int index = offset + d;
        // A column fills 21 rows before the next one starts. The largest index, 6 + 30 = 36, goes
        // to column 1, row 15, so two columns suffice.
        PaintDayCell(context, GridCell(r, index / 21, index % 21, 2, 21), first.addDays(d));
    }
}

// ---------------------------------------------------------------------------

std::unique_ptr<TKalenderPainter> CreateKalenderPainter(const TKalenderData& data,
                                                        const TKalenderTageListe* geburtstage,
                                                        const TKalenderTageListe* feiertage)
{
    switch (data.Typ) {
    case ktHorizontal:
        return std::make_unique<TKalenderPainterHorizontal>(data, geburtstage, feiertage);
    case ktVertical:
        return std::make_unique<TKalenderPainterVertical>(data, geburtstage, feiertage);
    case kt2WochenHorizontal:
        return std::make_unique<TKalenderPainter2WochenHorizontal>(data, geburtstage, feiertage);
    case kt2WochenVertical:
        return std::make_unique<TKalenderPainter2WochenVertical>(data, geburtstage, feiertage);
    // Any Typ not listed above, 4x7 itself included, gets the week grid.
    default:
        return std::make_unique<TKalenderPainter4x7>(data, geburtstage, feiertage);
    }
}
