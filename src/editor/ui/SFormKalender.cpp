/*
 * Panel for a calendar element: shows its start year and first month, steps the year with plus and
 * minus, picks the first month and opens the settings and the holiday and birthday dialogs. All
 * edits go through FLogic, which holds the element; each button handler runs inside RunCommand
 * and, apart from the holiday one, ends in Refresh, which rereads year, month and enabled states
 * from the logic. The constructor sets FDialog and FHolidays to open the real dialogs over the
 * panel's window. CanAct stops every edit when no element is held or when a selection query names
 * another element.
 */
#include "editor/ui/SFormKalender.h"

#include "base/ui/Command.h"
#include "calendar/Kalender.h"
#include "calendar/ui/DlgFeiertagGeburtstag.h"
#include "editor/ui/KalenderPropDlg.h"
#include "model/ZadoveroDocument.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

TSFormKalender::TSFormKalender(TMulticaster* caster, QWidget* page)
    : TSubForm(page, QStringLiteral("TSFormKalender"))
    , FLogic(caster, this)
{
    // window() is evaluated when the dialog opens, so it is the window the panel belongs to at
    // that moment.
    FDialog = [this, caster](TFBKalenderElement& calendar) { return ShowKalenderPropDlg(calendar, caster, window()); };
    FHolidays = [this](int month, int year, TKalenderTageListe& feiertage, TKalenderTageListe& geburtstage,
                       std::function<void()> onModified) {
        return ShowFeiertagGeburtstag(month, year, feiertage, geburtstage, std::move(onModified), window());
    };

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    BtnBearbeiten = button("BtnBearbeiten", "Kalendereinstellungen bearbeiten");
    lblKalenderjahr = label("lblKalenderjahr", "Kalenderjahr:");
    lblJahr = label("lblJahr", "");
    QFont bold = lblJahr->font();
    bold.setBold(true);
    lblJahr->setFont(bold);
    // Sized for five digits so the label keeps its width whether empty or showing a year.
    lblJahr->setMinimumWidth(lblJahr->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    lblJahr->setAlignment(Qt::AlignCenter);
    BtnMinus = button("BtnMinus", "-");
    BtnPlus = button("BtnPlus", "+");
    BtnMinus->setToolTip(QStringLiteral("Ein Jahr früher"));
    BtnPlus->setToolTip(QStringLiteral("Ein Jahr später"));
    // Width taken from the hint's height plus 4, giving near-square one-character buttons.
    for (QPushButton* b : {BtnMinus, BtnPlus})
        b->setFixedWidth(b->sizeHint().height() + 4);
    lblErsterMonat = label("lblErsterMonat", "Erster Monat:");
    cbMonat = new QComboBox(this);
    cbMonat->setObjectName(QStringLiteral("cbMonat"));
    lblErsterMonat->setBuddy(cbMonat);
    BtnFeiertageGeburtstage = button("BtnFeiertageGeburtstage", "Feiertage und Geburtstage");
    BtnFeiertageGeburtstage->setVisible(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(BtnBearbeiten, 0, 0);
    grid->addWidget(BtnFeiertageGeburtstage, 1, 0);
    grid->setColumnMinimumWidth(1, 16);
    grid->addWidget(lblKalenderjahr, 0, 2);
    auto* year = new QHBoxLayout;
    year->addWidget(BtnMinus);
    year->addWidget(lblJahr);
    year->addWidget(BtnPlus);
    year->addStretch();
    grid->addLayout(year, 0, 3);
    grid->addWidget(lblErsterMonat, 1, 2);
    grid->addWidget(cbMonat, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);

    connect(BtnBearbeiten, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnBearbeitenClick(); }); });
    connect(BtnPlus, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnPlusClick(); }); });
    connect(BtnMinus, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnMinusClick(); }); });
    // activated fires only on a user choice, not on setCurrentIndex, so Refresh setting the index
    // does not loop back into cbMonatChange.
    connect(cbMonat, &QComboBox::activated, this, [this] { RunCommand([this] { cbMonatChange(); }); });
    connect(BtnFeiertageGeburtstage, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnFeiertageGeburtstageClick(); }); });

    FillMonths();
    Refresh();
    FinishCreation();
}

void TSFormKalender::AfterTranslate()
{
    FillMonths();
    Refresh();
}

void TSFormKalender::FillMonths()
{
    // clear() resets the index to -1; it is read first and restored, so a chosen March (index 2)
    // is still index 2 after renaming, and -1 stays empty.
    const QSignalBlocker block(cbMonat);
    const int current = cbMonat->currentIndex();
    cbMonat->clear();
    for (int m = 1; m <= 12; ++m)
        cbMonat->addItem(MonthName(m));
    cbMonat->setCurrentIndex(current);
}

void TSFormKalender::SetElement(TFBKalenderElement* calendar)
{
    FLogic.SetElement(calendar);
    Refresh();
}

void TSFormKalender::ElementChanged(TFBPage*, TFBElement* element)
{
    if (FLogic.Concerns(element))
        Refresh();
}

void TSFormKalender::Refresh()
{
    const bool has = FLogic.Element() != nullptr;
    lblJahr->setText(has ? QString::number(FLogic.StartYear()) : QString());
    // The logic decides the year limits; with no element these are whatever CanPlus and CanMinus
    // report.
    BtnPlus->setEnabled(FLogic.CanPlus());
    BtnMinus->setEnabled(FLogic.CanMinus());
    {
        const QSignalBlocker block(cbMonat);
        // Months are 1-based in the logic and 0-based in the box: month 1 is index 0, and -1 shows
        // no choice when no element is held.
        cbMonat->setCurrentIndex(has ? FLogic.StartMonth() - 1 : -1);
    }
    for (QWidget* w : {static_cast<QWidget*>(BtnBearbeiten), static_cast<QWidget*>(cbMonat),
                       static_cast<QWidget*>(BtnFeiertageGeburtstage)})
        w->setEnabled(has);
}

bool TSFormKalender::CanAct() const
{
    // With no selection query the held element may always be edited; with one, only while the
    // current selection is that same element.
    return FLogic.Element() && (!FSelection || FSelection() == FLogic.Element());
}

void TSFormKalender::BtnBearbeitenClick()
{
    if (CanAct() && FDialog)
        FDialog(*FLogic.Element());
    // Refresh runs even when CanAct refused, so the panel still mirrors the logic afterwards.
    Refresh();
}

void TSFormKalender::BtnPlusClick()
{
    if (CanAct())
        FLogic.Plus();
    Refresh();
}

void TSFormKalender::BtnMinusClick()
{
    if (CanAct())
        FLogic.Minus();
    Refresh();
}

void TSFormKalender::cbMonatChange()
{
    // Index -1 means nothing chosen and is skipped; otherwise index 0 becomes month 1.
    if (CanAct() && cbMonat->currentIndex() >= 0)
        FLogic.SetStartMonth(cbMonat->currentIndex() + 1);
    Refresh();
}

void TSFormKalender::BtnFeiertageGeburtstageClick()
{
    // FHolidays is passed to the logic, which supplies month, year, the two day lists and the
    // modified callback when it opens the dialog.
    if (CanAct())
        FLogic.EditHolidays(FHolidays);
}
