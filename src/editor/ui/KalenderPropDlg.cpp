/*
 * A calendar properties dialog whose four tabs of controls mirror a TKalenderPropModel held by
 * FCommands. The New builders create the controls and file each one into an indexed table (Fonts,
 * Colors, Abstaende, Groessen) keyed by the model's enums. ShowModel and ReadControls copy between
 * these tables and the model slot by slot. Each apply button reads the controls into the model and
 * runs one of FCommands' apply methods. On a field error the apply brings the offending edit
 * forward. Closing without OK returns mrAbort once Übernehmen has applied, and mrCancel otherwise.
 */
#include "editor/ui/KalenderPropDlg.h"

#include "base/Prompts.h"
#include "base/ui/Command.h"
#include "calendar/Kalender.h"
#include "calendar/ui/DlgFeiertagGeburtstag.h"
#include "controls/ui/ColorButton.h"
#include "controls/ui/FontNameCombo.h"
#include "controls/ui/NumberEdit.h"
#include "i18n/LanguageLocale.h"
#include "model/ZadoveroDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFormClass = QStringLiteral("TKalenderPropDlg");

// The alignment pictures: text lines set left, centred or right, and a
// line at the top, middle or bottom of a box; drawn for every screen scale.
QIcon AlignIcon(bool vertical, int position)
{
    QIcon icon;
    // Draws one pixmap each at 1x, 2x and 3x with the matching device pixel ratio, so the same 16
    // x 16 logical drawing stays sharp at each scale.
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(50, 50, 50);
        if (!vertical) {
            const qreal widths[] = {12, 8, 12, 6};
            for (int i = 0; i < 4; ++i) {
                const qreal w = widths[i];
                const qreal x = position == 0 ? 2 : position == 1 ? 8 - w / 2 : 14 - w;
                p.fillRect(QRectF(x, 3 + i * 3, w, 1.5), ink);
            }
        } else {
            p.setPen(QPen(QColor(140, 140, 140), 1));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            // Line tops at 4, 7.25 and 10.5 inside the box that starts at 1.5. The middle one is
            // halfway between the other two: (4 + 10.5) / 2.
            const qreal y = position == 0 ? 4 : position == 1 ? 7.25 : 10.5;
            p.fillRect(QRectF(4, y, 8, 1.5), ink);
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon StyleIcon(int index)
{
    // Without a localizer the icon is built from a null image and shows nothing.
    const QImage glyph = HasLocalizer() ? Localizer().StyleGlyph(index) : QImage();
    return QIcon(QPixmap::fromImage(glyph));
}

QToolButton* ToolButton(QWidget* parent, const char* name, const char* hint, const QIcon& icon)
{
    // A checkable, auto-raised toggle used for the style and alignment buttons. The hint becomes
    // its tooltip.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // The keyboard reaches them like any other control.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TFloatEdit* FloatEdit(QWidget* parent, const char* name, const char* hint = nullptr)
{
    auto* edit = new TFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (hint)
        edit->setToolTip(QString::fromUtf8(hint));
    // The width fits the text "-1000,00" plus 14 pixels, so every number edit is equally wide
    // whatever it holds.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-1000,00")) + 14);
    return edit;
}

// A group of four outer and four inner edits, drawn as two nested frames
// through them, so the user sees which distance each edit sets.
class TAbstandBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    // Filled by NewAbstandGroup and indexed by the side constants ksLeft, ksTop, ksRight and
    // ksBottom.
    std::array<TFloatEdit*, ksSeiteCount> Outer {};
    std::array<TFloatEdit*, ksSeiteCount> Inner {};

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QGroupBox::paintEvent(event);
        // Until NewAbstandGroup has filled the edits, only the group box itself is painted.
        if (!Outer[ksLeft] || !Inner[ksLeft])
            return;
        QPainter p(this);
        // A frame runs through the centres of one set's edits. Left and right give its x edges,
        // top and bottom its y edges, so each edit sits on the line it sets. The outer frame is
        // drawn solid and the inner one dashed.
        const auto frame = [](const std::array<TFloatEdit*, ksSeiteCount>& e) {
            return QRectF(QPointF(e[ksLeft]->geometry().center().x(), e[ksTop]->geometry().center().y()),
                          QPointF(e[ksRight]->geometry().center().x(), e[ksBottom]->geometry().center().y()));
        };
        p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::SolidLine));
        p.drawRect(frame(Outer));
        p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        p.drawRect(frame(Inner));
    }
};

} // namespace

TKalenderPropDlg::TKalenderPropDlg(TFBKalenderElement& calendar, TMulticaster* caster, QWidget* parent,
                                   THolidayRunner runner)
    : QDialog(parent)
    , TLocalizerForm(this, kFormClass)
    , FCommands(calendar, InterfaceLocale(), caster, this)
    , FRunner(std::move(runner))
    , FCloseResult(mrCancel)
{
    setObjectName(QStringLiteral("KalenderPropDlg"));
    setWindowTitle(QStringLiteral("Kalendereigenschaften"));
    // Without a given runner, the holiday editor is shown with this dialog as its parent.
    if (!FRunner)
        FRunner = [this](int month, int year, TKalenderTageListe& feiertage, TKalenderTageListe& geburtstage,
                         std::function<void()> onModified) {
            return ShowFeiertagGeburtstag(month, year, feiertage, geburtstage, std::move(onModified), this);
        };

    // pcKalender must exist before the first NewTab, which adds each tab to it.
    pcKalender = new QTabWidget(this);
    pcKalender->setObjectName(QStringLiteral("pcKalender"));

    // "Kalender": the day numbers and the grid.
    tsKalender = NewTab("tsKalender", "Kalender");
    {
        auto* grid = new QGridLayout(tsKalender);
        grid->addWidget(NewFontGroup(tsKalender, ktTage), 0, 0);
        grid->addWidget(NewColorGroup(tsKalender, {{kfColor, "Hintergrundfarbe"},
                                                   {kfColorZeilen, "Zeilenfarbe"},
                                                   {kfColorZellen, "Zellenfarbe"},
                                                   {kfTextColorSamstag, "Fontfarbe Samstag"},
                                                   {kfTextColorSonntag, "Fontfarbe Sonntag"}}),
                        1, 0);
        grid->addWidget(NewAbstandGroup(tsKalender, "gbZeilenabstaende", "Zeilenabstände", kaRowSpacing,
                                        kaRowPadding),
                        0, 1);
        grid->addWidget(NewAbstandGroup(tsKalender, "gbZellenabstaende", "Zellenabstände", kaCellSpacing,
                                        kaCellPadding),
                        1, 1);
        grid->setRowStretch(2, 1);
    }

    tsWochentage = NewTab("tsWochentage", "Wochentage");
    {
        auto* grid = new QGridLayout(tsWochentage);
        chShowWochentage = NewCheck(tsWochentage, "chShowWochentage", "Wochentage anzeigen");
        grid->addWidget(chShowWochentage, 0, 0);
        grid->addWidget(NewSizeRow(tsWochentage, kgWochentagSize, "edWochentageSize"), 1, 0);
        grid->addWidget(NewFontGroup(tsWochentage, ktWochentage), 2, 0);
        grid->addWidget(NewColorGroup(tsWochentage, {{kfWochentagColorZeile, "Zeilenfarbe"},
                                                     {kfWochentagColorZelle, "Zellenfarbe"}}),
                        3, 0);
        grid->addWidget(NewAbstandGroup(tsWochentage, "gbZeilenabstaende", "Zeilenabstände",
                                        kaWochentagRowSpacing, kaWochentagRowPadding),
                        0, 1, 3, 1);
        grid->addWidget(NewAbstandGroup(tsWochentage, "gbZellenabstaende", "Zellenabstände",
                                        kaWochentagCellSpacing, kaWochentagCellPadding),
                        3, 1, 2, 1);
        grid->setRowStretch(4, 1);
    }

    tsMonatJahr = NewTab("tsMonatJahr", "Monat und Jahr");
    {
        auto* grid = new QGridLayout(tsMonatJahr);
        chMonatJahrAnzeigen = NewCheck(tsMonatJahr, "chMonatJahrAnzeigen", "Monat und Jahr anzeigen");
        chMonatJahrUnten = NewCheck(tsMonatJahr, "chMonatJahrUnten", "Bereich unten anzeigen");
        chMonatJahrZweizeilig = NewCheck(tsMonatJahr, "chMonatJahrZweizeilig", "Monat und Jahr zweizeilig");
        grid->addWidget(chMonatJahrAnzeigen, 0, 0);
        grid->addWidget(NewSizeRow(tsMonatJahr, kgMonatJahrSize, "edMonatJahrSize"), 1, 0);
        grid->addWidget(chMonatJahrUnten, 2, 0);
        grid->addWidget(chMonatJahrZweizeilig, 3, 0);
        grid->addWidget(NewFontGroup(tsMonatJahr, ktMonatJahr), 4, 0);
        grid->addWidget(NewColorGroup(tsMonatJahr, {{kfMonatJahrColorZeile, "Zeilenfarbe"}}), 5, 0);
        grid->addWidget(NewAbstandGroup(tsMonatJahr, "gbZeilenabstaende", "Zeilenabstände",
                                        kaMonatJahrRowSpacing, kaMonatJahrRowPadding),
                        0, 1, 5, 1);
        grid->setRowStretch(6, 1);
    }

    tsFeiertage = NewTab("tsFeiertage", "Feiertage und Geburtstage");
    {
        auto* grid = new QGridLayout(tsFeiertage);
        cbFeiertageAnzeigen = NewCheck(tsFeiertage, "cbFeiertageAnzeigen", "Feiertage und Geburtstage anzeigen");
        grid->addWidget(cbFeiertageAnzeigen, 0, 0);
        grid->addWidget(NewSizeRow(tsFeiertage, kgSondertagSize, "edFeiertageSize"), 1, 0);
        grid->addWidget(NewFontGroup(tsFeiertage, ktSondertage), 2, 0);
        grid->addWidget(NewColorGroup(tsFeiertage, {{kfSondertagColorZeile, "Zeilenfarbe"},
                                                    {kfTextColorFeiertag, "Fontfarbe Feiertag"},
                                                    {kfTextColorGeburtstag, "Fontfarbe Geburtstag"}}),
                        3, 0);
        grid->addWidget(NewAbstandGroup(tsFeiertage, "gbZeilenabstaende", "Zeilenabstände",
                                        kaSondertagRowSpacing, kaSondertagRowPadding),
                        0, 1, 3, 1);
        BtnFeiertageGeburtstage = new QPushButton(QStringLiteral("Feiertage und Geburtstage"), tsFeiertage);
        BtnFeiertageGeburtstage->setObjectName(QStringLiteral("BtnFeiertageGeburtstage"));
        grid->addWidget(BtnFeiertageGeburtstage, 3, 1, Qt::AlignLeft | Qt::AlignBottom);
        grid->setRowStretch(4, 1);
    }

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnOK = button("BtnOK", "OK");
    BtnOK->setDefault(true);
    BtnOKfuerAlle = button("BtnOKfuerAlle", "OK für alle");
    BtnUebernehmen = button("BtnUebernehmen", "Übernehmen");
    BtnAbbrechen = button("BtnAbbrechen", "Abbrechen");
    // The apply and holiday buttons go through RunCommand. Abbrechen goes straight to reject.
    connect(BtnOK, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnOKClick(); }); });
    connect(BtnOKfuerAlle, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnOKfuerAlleClick(); }); });
    connect(BtnUebernehmen, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnUebernehmenClick(); }); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &TKalenderPropDlg::reject);
    connect(BtnFeiertageGeburtstage, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnFeiertageGeburtstageClick(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnOK, BtnOKfuerAlle, BtnUebernehmen, BtnAbbrechen})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcKalender);
    layout->addLayout(buttons);

    // ShowModel reads every table, so it may only run after all four tabs are built. InitLocalizer
    // runs last, once the controls exist and show the model.
    ShowModel();
    pcKalender->setCurrentIndex(0);
    InitLocalizer();
}

QWidget* TKalenderPropDlg::NewTab(const char* name, const char* caption)
{
    // Created without a parent. addTab reparents it into pcKalender.
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    pcKalender->addTab(tab, QString::fromUtf8(caption));
    return tab;
}

QCheckBox* TKalenderPropDlg::NewCheck(QWidget* tab, const char* name, const char* caption)
{
    auto* check = new QCheckBox(QString::fromUtf8(caption), tab);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QWidget* TKalenderPropDlg::NewSizeRow(QWidget* tab, TKalenderGroesse groesse, const char* name)
{
    auto* row = new QWidget(tab);
    auto* box = new QHBoxLayout(row);
    // Zero margins keep the row aligned with the checkboxes in the same grid column.
    box->setContentsMargins(0, 0, 0, 0);
    QLabel* label = Label(row, "lblGroesse", "Größe des Bereichs");
    TFloatEdit* edit = FloatEdit(row, name);
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
    box->addWidget(Label(row, "lblProzent", "%"));
    box->addStretch();
    // Files the edit under its size kind. ShowModel, ReadControls and TryApply reach it through
    // this slot.
    Groessen[std::size_t(groesse)] = edit;
    return row;
}

QGroupBox* TKalenderPropDlg::NewFontGroup(QWidget* tab, TKalenderTeil teil)
{
    // Each call fills the part's slot in Fonts, so a second call for the same part would replace
    // the first group's controls there.
    TKalenderFontGroup& g = Fonts[std::size_t(teil)];
    g.Box = new QGroupBox(QStringLiteral("Schriftart"), tab);
    g.Box->setObjectName(QStringLiteral("gbSchriftart"));
    g.Name = new TFontNameCombo(g.Box);
    g.Name->setObjectName(QStringLiteral("cbFont"));
    g.Name->setToolTip(QStringLiteral("Schriftart"));
    g.Name->setMinimumWidth(180);
    g.Color = new TVQColorButton(g.Box);
    g.Color->setObjectName(QStringLiteral("cbFontColor"));
    g.Color->setToolTip(QStringLiteral("Schriftfarbe"));
    g.Color->setFixedSize(44, 24);

    g.Fett = ToolButton(g.Box, "tbBtnFett", "Fett", StyleIcon(0));
    g.Kursiv = ToolButton(g.Box, "tbBtnKursiv", "Kursiv", StyleIcon(1));
    g.Underline = ToolButton(g.Box, "tbBtnUnderline", "Unterstrichen", StyleIcon(2));
    const char* hNames[] = {"tbBtnLeft", "tbBtnCenter", "tbBtnRight"};
    const char* hHints[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
    const char* vNames[] = {"tbBtnVTop", "tbBtnVCenter", "tbBtnVBottom"};
    const char* vHints[] = {"Oben", "Vertikal zentriert", "Unten"};
    // The button groups make the three horizontal and the three vertical buttons mutually
    // exclusive. Their ids 0..2 match the array indices that ShowModel and ReadControls use as
    // alignment values.
    auto* hGroup = new QButtonGroup(g.Box);
    auto* vGroup = new QButtonGroup(g.Box);
    for (int i = 0; i < 3; ++i) {
        g.Horizontal[std::size_t(i)] = ToolButton(g.Box, hNames[i], hHints[i], AlignIcon(false, i));
        g.Vertical[std::size_t(i)] = ToolButton(g.Box, vNames[i], vHints[i], AlignIcon(true, i));
        hGroup->addButton(g.Horizontal[std::size_t(i)], i);
        vGroup->addButton(g.Vertical[std::size_t(i)], i);
    }

    auto* tools = new QHBoxLayout;
    tools->setSpacing(1);
    for (QToolButton* b : {g.Fett, g.Kursiv, g.Underline})
        tools->addWidget(b);
    tools->addSpacing(8);
    for (QToolButton* b : g.Horizontal)
        tools->addWidget(b);
    tools->addSpacing(8);
    for (QToolButton* b : g.Vertical)
        tools->addWidget(b);
    tools->addStretch();

    auto* name = new QHBoxLayout;
    name->addWidget(g.Name, 1);
    name->addWidget(g.Color);

    g.Height = FloatEdit(g.Box, teil == ktTage ? "edFontheight" : "edFontHeight");
    auto* height = new QHBoxLayout;
    QLabel* label = Label(g.Box, "lblFonthoehe", "Fonthöhe in Zelle");
    label->setBuddy(g.Height);
    height->addWidget(label);
    height->addWidget(g.Height);
    height->addWidget(Label(g.Box, "lblProzent", "%"));
    height->addStretch();

    auto* box = new QVBoxLayout(g.Box);
    box->addLayout(name);
    box->addLayout(tools);
    box->addLayout(height);
    return g.Box;
}

QGroupBox* TKalenderPropDlg::NewColorGroup(QWidget* tab,
                                           std::initializer_list<std::pair<TKalenderFarbe, const char*>> colors)
{
    auto* group = new QGroupBox(QStringLiteral("Farben"), tab);
    group->setObjectName(QStringLiteral("gbFarben"));
    auto* form = new QFormLayout(group);
    // One colour button per listed kind, in list order. Every kind from 0 to kfFarbeCount - 1 must
    // appear in exactly one group, because ShowModel and ReadControls use every slot of Colors
    // without a null check.
    for (const auto& [farbe, caption] : colors) {
        auto* button = new TVQColorButton(group);
        // Object and label names follow the caption: "lblZeilenfarbe".
        const QString key = QString::fromUtf8(caption).remove(QLatin1Char(' '));
        // "Fontfarbe Samstag" gives "cbFontfarbeSamstag". Captions such as "Zeilenfarbe" recur on
        // several tabs, so these names are unique only within a tab.
        button->setObjectName(QStringLiteral("cb") + key);
        button->setFixedSize(44, 24);
        // Fills may be left out; text always has a colour.
        button->SetDefaultColor(IsFillColor(farbe) ? clNoColor : clBlack);
        auto* label = new QLabel(QString::fromUtf8(caption), group);
        label->setObjectName(QStringLiteral("lbl") + key);
        label->setBuddy(button);
        form->addRow(label, button);
        Colors[std::size_t(farbe)] = button;
    }
    return group;
}

QGroupBox* TKalenderPropDlg::NewAbstandGroup(QWidget* tab, const char* name, const char* caption,
                                             TKalenderAbstand outer, TKalenderAbstand inner)
{
    auto* group = new TAbstandBox(QString::fromUtf8(caption), tab);
    group->setObjectName(QString::fromLatin1(name));
    // Outer edits on the rim of a 5 x 5 grid, inner ones one step in.
    const char* outerNames[] = {"edAussenLinks", "edAussenOben", "edAussenRechts", "edAussenUnten"};
    const char* innerNames[] = {"edInnenLinks", "edInnenOben", "edInnenRechts", "edInnenUnten"};
    const char* outerHints[] = {"Abstand außen links", "Abstand außen oben", "Abstand außen rechts",
                                "Abstand außen unten"};
    const char* innerHints[] = {"Abstand innen links", "Abstand innen oben", "Abstand innen rechts",
                                "Abstand innen unten"};
    // Here x holds the row and y the column. The outer left edit sits at row 2, column 0, the top
    // one at row 0, column 2, and so on. The centre cell stays empty.
    const QPoint outerAt[] = {{2, 0}, {0, 2}, {2, 4}, {4, 2}}; // row, column
    const QPoint innerAt[] = {{2, 1}, {1, 2}, {2, 3}, {3, 2}};
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Tab order goes round the outer frame, then round the inner one.
    for (int s = 0; s < ksSeiteCount; ++s) {
        TFloatEdit* e = FloatEdit(group, outerNames[s], outerHints[s]);
        grid->addWidget(e, outerAt[s].x(), outerAt[s].y(), Qt::AlignCenter);
        group->Outer[std::size_t(s)] = e;
        // The same edit is known both to the box, for drawing the frames, and to Abstaende under
        // the outer distance kind, for the model.
        Abstaende[std::size_t(outer)][std::size_t(s)] = e;
    }
    for (int s = 0; s < ksSeiteCount; ++s) {
        TFloatEdit* e = FloatEdit(group, innerNames[s], innerHints[s]);
        grid->addWidget(e, innerAt[s].x(), innerAt[s].y(), Qt::AlignCenter);
        group->Inner[std::size_t(s)] = e;
        Abstaende[std::size_t(inner)][std::size_t(s)] = e;
    }
    return group;
}

void TKalenderPropDlg::RegisterTexts()
{
    TLocalizer& loc = Localizer();
    // Registers the two field-error texts under this form's class.
    for (const char* t : {kKalenderNotANumber, kKalenderOutOfRange})
        loc.RegisterFormText(FormClass(), QString::fromUtf8(t));
}

void TKalenderPropDlg::ShowModel()
{
    const TKalenderPropModel& m = FCommands.Model();
    // Every table slot is used without a null check, so the tabs must have created a control for
    // every part, colour, distance and size kind.
    for (int t = 0; t < ktTeilCount; ++t) {
        const TKalenderFontControls& c = m.Fonts[std::size_t(t)];
        TKalenderFontGroup& g = Fonts[std::size_t(t)];
        g.Name->SetFontName(c.Name);
        g.Color->SetColor(c.Color);
        g.Fett->setChecked(c.Fett);
        g.Kursiv->setChecked(c.Kursiv);
        g.Underline->setChecked(c.Underline);
        // The model's alignment values index the button arrays directly and so must lie in 0..2.
        // Checking one button unchecks the others in its group.
        g.Horizontal[std::size_t(c.Horizontal)]->setChecked(true);
        g.Vertical[std::size_t(c.Vertical)]->setChecked(true);
        // Heights, distances and sizes travel as text. FCommands checks them when applying and
        // reports a bad one by throwing EKalenderFieldError.
        g.Height->setText(c.Height);
    }
    for (int k = 0; k < kfFarbeCount; ++k)
        Colors[std::size_t(k)]->SetColor(m.Colors[std::size_t(k)].value_or(clNoColor));
    for (int a = 0; a < kaAbstandCount; ++a)
        for (int s = 0; s < ksSeiteCount; ++s)
            Abstaende[std::size_t(a)][std::size_t(s)]->setText(m.Abstaende[std::size_t(a)][std::size_t(s)]);
    for (int g = 0; g < kgGroesseCount; ++g)
        Groessen[std::size_t(g)]->setText(m.Groessen[std::size_t(g)]);
    chShowWochentage->setChecked(m.ShowWochentage);
    chMonatJahrAnzeigen->setChecked(m.ShowMonatJahr);
    chMonatJahrUnten->setChecked(m.ShowMonatJahrOnBottom);
    chMonatJahrZweizeilig->setChecked(m.MonatJahrZweizeilig);
    cbFeiertageAnzeigen->setChecked(m.ShowSondertage);
}

void TKalenderPropDlg::ReadControls()
{
    TKalenderPropModel& m = FCommands.Model();
    for (int t = 0; t < ktTeilCount; ++t) {
        TKalenderFontControls& c = m.Fonts[std::size_t(t)];
        const TKalenderFontGroup& g = Fonts[std::size_t(t)];
        c.Name = g.Name->FontName();
        c.Color = g.Color->Color();
        c.Fett = g.Fett->isChecked();
        c.Kursiv = g.Kursiv->isChecked();
        c.Underline = g.Underline->isChecked();
        // After ShowModel exactly one button of each group is checked. If none were checked, the
        // model would keep its previous alignment.
        for (int i = 0; i < 3; ++i) {
            if (g.Horizontal[std::size_t(i)]->isChecked())
                c.Horizontal = i;
            if (g.Vertical[std::size_t(i)]->isChecked())
                c.Vertical = i;
        }
        c.Height = g.Height->text();
    }
    for (int k = 0; k < kfFarbeCount; ++k) {
        const TColor color = Colors[std::size_t(k)]->Color();
        // clNoColor maps back to an empty colour, the reverse of ShowModel.
        m.Colors[std::size_t(k)] = color == clNoColor ? std::nullopt : std::optional<TColor>(color);
    }
    for (int a = 0; a < kaAbstandCount; ++a)
        for (int s = 0; s < ksSeiteCount; ++s)
            m.Abstaende[std::size_t(a)][std::size_t(s)] = Abstaende[std::size_t(a)][std::size_t(s)]->text();
    for (int g = 0; g < kgGroesseCount; ++g)
        m.Groessen[std::size_t(g)] = Groessen[std::size_t(g)]->text();
    m.ShowWochentage = chShowWochentage->isChecked();
    m.ShowMonatJahr = chMonatJahrAnzeigen->isChecked();
    m.ShowMonatJahrOnBottom = chMonatJahrUnten->isChecked();
    m.MonatJahrZweizeilig = chMonatJahrZweizeilig->isChecked();
    m.ShowSondertage = cbFeiertageAnzeigen->isChecked();
}

bool TKalenderPropDlg::TryApply(void (TKalenderPropCommands::*apply)())
{
    // The controls are always read into the model before the apply runs, whether or not the apply
    // then succeeds.
    ReadControls();
    try {
        (FCommands.*apply)();
        return true;
    } catch (const EKalenderFieldError& e) {
        // The field the message is about, in front and ready for typing.
        QWidget* edit = nullptr;
        // The error's field is searched among heights, then distances, then sizes, and the first
        // match wins. If no edit matches, only the message is shown.
        for (int t = 0; t < ktTeilCount && !edit; ++t)
            if (TKalenderPropModel::HeightField(TKalenderTeil(t)) == e.Field)
                edit = Fonts[std::size_t(t)].Height;
        for (int a = 0; a < kaAbstandCount && !edit; ++a)
            for (int s = 0; s < ksSeiteCount && !edit; ++s)
                if (TKalenderPropModel::AbstandField(TKalenderAbstand(a), TKalenderSeite(s)) == e.Field)
                    edit = Abstaende[std::size_t(a)][std::size_t(s)];
        for (int g = 0; g < kgGroesseCount && !edit; ++g)
            if (TKalenderPropModel::GroesseField(TKalenderGroesse(g)) == e.Field)
                edit = Groessen[std::size_t(g)];
        if (edit) {
            // Brings forward the tab that contains the edit, so the focus lands on a visible
            // control.
            for (int i = 0; i < pcKalender->count(); ++i)
                if (pcKalender->widget(i)->isAncestorOf(edit))
                    pcKalender->setCurrentIndex(i);
            edit->setFocus();
        }
        Prompter().ShowError(e.message());
        // Returning false keeps the dialog open for a correction.
        return false;
    }
}

void TKalenderPropDlg::BtnOKClick()
{
    if (TryApply(&TKalenderPropCommands::Apply))
        done(mrOk);
}

void TKalenderPropDlg::BtnOKfuerAlleClick()
{
    if (TryApply(&TKalenderPropCommands::ApplyToAll))
        done(mrOk);
}

void TKalenderPropDlg::BtnUebernehmenClick()
{
    // Applies without closing. From then on Abbrechen returns mrAbort instead of mrCancel, so the
    // caller of exec can tell a close after an apply from a plain cancel.
    if (TryApply(&TKalenderPropCommands::Apply))
        FCloseResult = mrAbort;
}

void TKalenderPropDlg::BtnFeiertageGeburtstageClick()
{
    // Passes on the runner chosen in the constructor.
    FCommands.EditHolidays(FRunner);
}

void TKalenderPropDlg::reject()
{
    // The window's close button and Escape reach this too, so every close other than OK returns
    // FCloseResult.
    done(FCloseResult);
}

int ShowKalenderPropDlg(TFBKalenderElement& calendar, TMulticaster* caster, QWidget* parent)
{
    TKalenderPropDlg dlg(calendar, caster, parent);
    // Returns mrOk after OK or "OK für alle". Otherwise it returns mrCancel, or mrAbort after a
    // successful Übernehmen.
    return dlg.exec();
}
