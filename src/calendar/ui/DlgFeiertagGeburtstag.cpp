/*
 * Builds and runs the dialog that edits one year of a document's holiday and birthday lists in a
 * grid with a row per day. The constructor fills both columns from the lists, picks a region from
 * the stored setting or a default, then scrolls to the first of the chosen month. Calculating
 * holidays only refills the holiday column from the built-in rules. BtnOKClick alone rewrites the
 * lists: it drops the year's entries, stores the non-empty cells and calls OnModified when either
 * list's sorted entries differ. Region names are rebuilt when the interface language changes.
 */
#include "calendar/ui/DlgFeiertagGeburtstag.h"

#include "base/Format.h"
#include "base/Prompts.h"
#include "base/VQRegistry.h"
#include "calendar/Holidays.h"
#include "calendar/KalenderBesondereTage.h"
#include "i18n/Localizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLocale>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Joins two texts of one date within a cell; StoreColumn hands the same separator to Add along
// with the cell text.
const QString kSeparator = QStringLiteral(", ");

// Grid column indexes.
enum { colDatum = 0, colFeiertage = 1, colGeburtstage = 2 };

// Settings for the last calculated region and the notable-days box; written only when a
// calculation runs.
const QString kSettingsSection = QStringLiteral("Feiertage");
const QString kSettingRegion = QStringLiteral("Region");
const QString kSettingNotable = QStringLiteral("BesondereTage");

// German source texts; RegisterTexts registers them and Tr translates them where used.
const char* const kWholeCountry = "(ganzes Land)";
const char* const kMessage = "Die Feiertage für %s wurden eingetragen.";
const char* const kNoYear = "Für das Jahr %d können keine Feiertage berechnet werden.";

// The holiday rules' name language for the interface language, with 0 passed when no localizer
// exists.
int NamesLanguage()
{
    return HolidayLanguageOfInterface(HasLocalizer() ? Localizer().CurrentLanguage : 0);
}

// The entries of a list, in date order, to tell whether OK changed it.
std::vector<std::pair<QDate, QString>> Snapshot(const TKalenderTageListe& list)
{
    std::vector<std::pair<QDate, QString>> out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.Items(i).Datum, list.Items(i).Text);
    // stable_sort keeps entries of one date in list order, so snapshots are equal only when every
    // date has the same texts in the same order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

} // namespace

TDlgFeiertagGeburtstag::TDlgFeiertagGeburtstag(QWidget* parent, int month, int year,
                                               TKalenderTageListe& feiertage,
                                               TKalenderTageListe& geburtstage,
                                               std::function<void()> onModified)
    : QDialog(parent)
    , TLocalizerForm(this, QStringLiteral("TDlgFeiertagGeburtstag"))
    , FMonth(std::clamp(month, 1, 12))
    , FYear(year)
    , Feiertage(feiertage)
    , Geburtstage(geburtstage)
    , OnModified(std::move(onModified))
{
    setWindowTitle(QStringLiteral("Feiertage und Geburtstage"));
    resize(560, 520);

    // 365 or 366 rows; RowDate maps row r to 1 January plus r days.
    const int days = QDate(FYear, 1, 1).daysInYear();
    sg = new QTableWidget(days, 3, this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->verticalHeader()->setVisible(false);
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any edit trigger, so typing into a cell starts editing it.
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int row = 0; row < days; ++row) {
        // The dates are shown but can be neither selected nor edited.
        auto* date = new QTableWidgetItem(RowDate(row).toString(QStringLiteral("dd.MM.yyyy")));
        date->setFlags(Qt::ItemIsEnabled);
        sg->setItem(row, colDatum, date);
        sg->setItem(row, colFeiertage, new QTableWidgetItem());
        sg->setItem(row, colGeburtstage, new QTableWidgetItem());
    }
    FillColumn(colFeiertage, Feiertage);
    FillColumn(colGeburtstage, Geburtstage);
    // Column widths follow the viewport's resizes, see eventFilter.
    sg->viewport()->installEventFilter(this);
    // A cursor moved onto a date goes on to the holiday cell of its row.
    connect(sg, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column == colDatum)
            sg->setCurrentCell(row, colFeiertage);
    });

    BtnFeiertageBerechnen = new QPushButton(QStringLiteral("Feiertage berechnen"), this);
    BtnFeiertageBerechnen->setObjectName(QStringLiteral("BtnFeiertageBerechnen"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
    LblRegion = new QLabel(QStringLiteral("Region:"), this);
    LblRegion->setObjectName(QStringLiteral("LblRegion"));
    CbLand = new QComboBox(this);
    CbLand->setObjectName(QStringLiteral("CbLand"));
    CbRegion = new QComboBox(this);
    CbRegion->setObjectName(QStringLiteral("CbRegion"));
    LblRegion->setBuddy(CbLand);
    CbBesondereTage = new QCheckBox(QStringLiteral("Besondere Tage mit eintragen"), this);
    CbBesondereTage->setObjectName(QStringLiteral("CbBesondereTage"));
    // The country combo must be filled before a stored region can be selected.
    FillCountries();
    connect(CbLand, &QComboBox::currentIndexChanged, this, [this] { FillParts(); });
    {
        // The last choice, else the user's country or language.
        const QString stored = VQRegistry().ReadString(kSettingsSection, kSettingRegion, QString());
        const int interfaceLanguage = HasLocalizer() ? Localizer().CurrentLanguage : 0;
        // A stored code the rules do not know falls back to the default for the interface language
        // and the system locale's territory.
        if (stored.isEmpty() || !SelectRegion(stored))
            SelectRegion(DefaultHolidayRegion(THolidayRules::BuiltIn(), interfaceLanguage,
                                              QLocale::territoryToCode(QLocale().territory())));
        CbBesondereTage->setChecked(VQRegistry().ReadBool(kSettingsSection, kSettingNotable, false));
    }
    connect(BtnFeiertageBerechnen, &QPushButton::clicked, this, [this] { BtnFeiertageBerechnenClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* region = new QHBoxLayout;
    region->addWidget(LblRegion);
    region->addWidget(CbLand, 2);
    region->addWidget(CbRegion, 3);
    region->addWidget(BtnFeiertageBerechnen);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CbBesondereTage);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sg);
    layout->addLayout(region);
    layout->addLayout(buttons);

    // Country and region names come from the holiday rules in the
    // interface language.
    MarkFilledByCode(CbLand);
    MarkFilledByCode(CbRegion);
    // Runs after all widgets exist, so every control is there to translate.
    InitLocalizer();

    // Row of the 1st of the start month, e.g. March in a leap year is day 61, row 60.
    const int first = QDate(FYear, FMonth, 1).dayOfYear() - 1;
    sg->setCurrentCell(first, colFeiertage);
    sg->scrollToItem(sg->item(first, colFeiertage), QAbstractItemView::PositionAtTop);
}

QDate TDlgFeiertagGeburtstag::RowDate(int row) const
{
    return QDate(FYear, 1, 1).addDays(row);
}

void TDlgFeiertagGeburtstag::RegisterTexts()
{
    TLocalizer& loc = Localizer();
    // Registered under this dialog's class so the language tables can hold translations for them.
    for (const char* t : {"Datum", "Feiertage", "Geburtstage", kWholeCountry, kMessage, kNoYear})
        loc.RegisterFormText(FormClass(), QString::fromUtf8(t));
}

void TDlgFeiertagGeburtstag::AfterTranslate()
{
    sg->setHorizontalHeaderLabels({Tr(QStringLiteral("Datum")), Tr(QStringLiteral("Feiertage")),
                                   Tr(QStringLiteral("Geburtstage"))});
    // Region names follow the interface language.
    const QString chosen = SelectedRegion();
    FillCountries();
    SelectRegion(chosen);
    SizeColumns();
}

bool TDlgFeiertagGeburtstag::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's own size counts, not the dialog's: a child hidden until
    // the dialog is shown gets its new size only after the dialog's resize.
    if (watched == sg->viewport() && event->type() == QEvent::Resize)
        SizeColumns();
    return QDialog::eventFilter(watched, event);
}

void TDlgFeiertagGeburtstag::SizeColumns()
{
    // A dd.MM.yyyy date in the grid's font plus a margin; the other columns split the rest
    // equally, e.g. a 500 px viewport with an 80 px date column gives 210 each.
    const int dateWidth = sg->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 10;
    sg->setColumnWidth(colDatum, dateWidth);
    const int rest = std::max(0, sg->viewport()->width() - dateWidth) / 2;
    sg->setColumnWidth(colFeiertage, rest);
    sg->setColumnWidth(colGeburtstage, rest);
}

void TDlgFeiertagGeburtstag::FillColumn(int column, const TKalenderTageListe& list)
{
    // Clearing first makes a recalculation replace the shown holidays rather than add to them.
    for (int row = 0; row < sg->rowCount(); ++row)
        sg->item(row, column)->setText(QString());
    for (int i = 0; i < list.Count(); ++i) {
        const TKalendertagSpezial& entry = list.Items(i);
        // Other years are skipped here and survive StoreColumn, which deletes only FYear.
        if (entry.Datum.year() != FYear)
            continue;
        QTableWidgetItem* cell = sg->item(entry.Datum.dayOfYear() - 1, column);
        // A file may hold two entries of one date; both stay in the cell, so
        // that OK does not lose one of them.
        cell->setText(cell->text().isEmpty() ? entry.Text : cell->text() + kSeparator + entry.Text);
    }
}

void TDlgFeiertagGeburtstag::StoreColumn(int column, TKalenderTageListe& list)
{
    // Only FYear's entries are dropped; each non-empty cell goes back as one Add of its whole
    // text.
    list.DeleteYear(FYear);
    for (int row = 0; row < sg->rowCount(); ++row) {
        const QString text = sg->item(row, column)->text();
        if (!text.trimmed().isEmpty())
            list.Add(text, kSeparator, RowDate(row));
    }
}

void TDlgFeiertagGeburtstag::BtnOKClick()
{
    // Leaving the current cell commits a text still in its editor.
    sg->setCurrentItem(nullptr);

    // Comparing sorted snapshots before and after the rewrite lets OnModified run only when the
    // entries really differ.
    const auto feiertageBefore = Snapshot(Feiertage);
    const auto geburtstageBefore = Snapshot(Geburtstage);
    StoreColumn(colFeiertage, Feiertage);
    StoreColumn(colGeburtstage, Geburtstage);
    if (OnModified && (Snapshot(Feiertage) != feiertageBefore || Snapshot(Geburtstage) != geburtstageBefore))
        OnModified();
    accept();
}

void TDlgFeiertagGeburtstag::FillCountries()
{
    // Blocks currentIndexChanged while the combo is cleared and refilled, so the connected
    // FillParts runs once at the end instead of per item.
    const QSignalBlocker block(CbLand);
    CbLand->clear();
    const int language = NamesLanguage();
    for (const THolidayRegion* country : THolidayRules::BuiltIn().Countries())
        CbLand->addItem(country->Names[std::size_t(language)], country->Code);
    FillParts();
}

void TDlgFeiertagGeburtstag::FillParts()
{
    CbRegion->clear();
    const QString country = CbLand->currentData().toString();
    // The whole-country entry carries the country's own code.
    CbRegion->addItem(Tr(QString::fromUtf8(kWholeCountry)), country);
    const int language = NamesLanguage();
    for (const THolidayRegion* part : THolidayRules::BuiltIn().PartsOf(country))
        CbRegion->addItem(part->Names[std::size_t(language)], part->Code);
    // Disabled when the country has no parts.
    CbRegion->setEnabled(CbRegion->count() > 1);
}

QString TDlgFeiertagGeburtstag::SelectedRegion() const
{
    return CbRegion->currentData().toString();
}

bool TDlgFeiertagGeburtstag::SelectRegion(const QString& code)
{
    const THolidayRegion* region = THolidayRules::BuiltIn().FindRegion(code);
    if (!region)
        return false;
    // A part selects its parent country first; a code whose country is not in the combo fails.
    const int country = CbLand->findData(region->IsCountry() ? region->Code : region->Parent);
    if (country < 0)
        return false;
    CbLand->setCurrentIndex(country);
    FillParts();
    // Falls back to the whole-country entry when the part is missing after the refill.
    CbRegion->setCurrentIndex(std::max(0, CbRegion->findData(region->Code)));
    return true;
}

void TDlgFeiertagGeburtstag::BtnFeiertageBerechnenClick()
{
    const THolidayRules& rules = THolidayRules::BuiltIn();
    const THolidayRegion* region = rules.FindRegion(SelectedRegion());
    if (!region)
        return;
    // Years outside the rules' range are refused before anything is stored.
    if (FYear < FirstHolidayYear || FYear > LastHolidayYear) {
        Prompter().MessageDlg(Format(Tr(QString::fromUtf8(kNoYear)), {FYear}), TMsgDlgType::Warning, mbOK);
        return;
    }
    // The region and box are remembered only for a calculation that goes on to run.
    VQRegistry().WriteString(kSettingsSection, kSettingRegion, region->Code);
    VQRegistry().WriteBool(kSettingsSection, kSettingNotable, CbBesondereTage->isChecked());
    const int language = NamesLanguage();
    // A scratch list, shown in the column; Feiertage changes only if OK follows.
    TKalenderTageListe holidays;
    AddRegionHolidays(holidays, rules, *region, FYear, language, CbBesondereTage->isChecked());
    FillColumn(colFeiertage, holidays);
    Prompter().MessageDlg(Format(Tr(QString::fromUtf8(kMessage)), {rules.FullName(*region, language)}),
                          TMsgDlgType::Information, mbOK);
}

int ShowFeiertagGeburtstag(int month, int year, TKalenderTageListe& feiertage,
                           TKalenderTageListe& geburtstage, std::function<void()> onModified,
                           QWidget* parent)
{
    TDlgFeiertagGeburtstag dlg(parent, month, year, feiertage, geburtstage, std::move(onModified));
    return dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
