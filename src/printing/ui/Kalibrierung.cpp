/*
 * Walks the user through printing a calibration sheet on three stacked panels holding six numbered
 * steps. The widgets are built once in the constructor. All progress lives in FSteps, which the
 * buttons, the timer and the number field advance, and after each change ShowSteps copies its
 * state onto the shown panel, the bold step label, the enabled buttons and the timer. Each printer
 * handler changes FSteps only after its printer call returns, so a call that throws leaves the
 * step where it was. RunKalibrierung shows the dialog modally and returns the number only when it
 * is accepted.
 */
#include "printing/ui/Kalibrierung.h"

#include "base/Prompts.h"
#include "base/ui/Command.h"
#include "printing/CalibrationSheet.h"
#include "printing/PrinterSupport.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kClass = QStringLiteral("TKalibrierung");
// Paper code handed to SetPaperByCode for both passes.
constexpr int kA4 = 9;

QLabel* Label(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Word wrap lets the long instructions break within the panel's width.
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TKalibrierung::TKalibrierung(QWidget* parent, TPrinterSupport& support)
    : QDialog(parent), TLocalizerForm(this, kClass), Support(support)
{
    setObjectName(QStringLiteral("Kalibrierung"));
    setWindowTitle(QStringLiteral("Kalibrierung"));
    Panels = new QStackedWidget(this);
    Panels->setObjectName(QStringLiteral("Panels"));
    // Page i is shown when FSteps.Panel() returns i + 1.
    QWidget* page[3];
    QVBoxLayout* column[3];
    for (int i = 0; i < 3; ++i) {
        page[i] = new QWidget(Panels);
        page[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        column[i] = new QVBoxLayout(page[i]);
        Panels->addWidget(page[i]);
    }
    for (int i = 0; i < 6; ++i) {
        // Steps 0 and 1 go on panel 0, steps 2 to 4 on panel 1 and step 5 on panel 2. For example,
        // i = 4 gives panel 1.
        const int panel = i < 2 ? 0 : i < 5 ? 1 : 2;
        lblSchritt[i] = Label(page[panel], QStringLiteral("lblSchritt%1").arg(i + 1),
                              QStringLiteral("Schritt %1").arg(i + 1));
    }
    const QString hint = PrintingText(
        "Bitte stellen Sie folgende Eigenschaften f\u00fcr den ausgew\u00e4hlten Drucker ein:");
    // Moves the given widgets into a framed box, aligning buttons to the right, and then appends
    // the step's heading and that box to the panel's column. The order of the calls therefore
    // decides the order on the panel.
    const auto step = [&](int panel, int index, std::initializer_list<QWidget*> content) {
        auto* frame = new QFrame(page[panel]);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* box = new QVBoxLayout(frame);
        for (QWidget* w : content) {
            w->setParent(frame);
            box->addWidget(w, 0, qobject_cast<QPushButton*>(w) ? Qt::AlignRight : Qt::Alignment());
        }
        column[panel]->addWidget(lblSchritt[index]);
        column[panel]->addWidget(frame);
    };

    BtnDruckerEinstellungNormal = Button(this, QStringLiteral("BtnDruckerEinstellungNormal"),
                                         QStringLiteral("Druckereinstellungen"));
    BtnDruckenNormal = Button(this, QStringLiteral("BtnDruckenNormal"), QStringLiteral("Drucken"));
    BtnDruckerEinstellungRandlos = Button(this, QStringLiteral("BtnDruckerEinstellungRandlos"),
                                          QStringLiteral("Druckereinstellungen"));
    BtnDruckenRandlos = Button(this, QStringLiteral("BtnDruckenRandlos"), QStringLiteral("Drucken"));
    BtnFertig = Button(this, QStringLiteral("BtnFertig"), QStringLiteral("Fertig"));
    BtnFertig->setDefault(true);
    edKalibrierung = new QLineEdit(this);
    edKalibrierung->setObjectName(QStringLiteral("edKalibrierung"));
    // The field takes at most four characters.
    edKalibrierung->setMaxLength(4);

    step(0, 0,
         {Label(this, QStringLiteral("lblNormal"), QStringLiteral("Normaldruck (kein Randlosdruck)")),
          Label(this, QStringLiteral("lblHinweisNormal"), hint), BtnDruckerEinstellungNormal});
    step(0, 1,
         {Label(this, QStringLiteral("lblDruckenNormal"),
                QStringLiteral("Drucken Sie jetzt das Kalibrierblatt aus (normale DIN A4 Seite).")),
          BtnDruckenNormal});
    step(1, 2,
         {Label(this, QStringLiteral("lblRandlos"), QStringLiteral("Randlosdruck")),
          Label(this, QStringLiteral("lblHinweisRandlos"), hint), BtnDruckerEinstellungRandlos});
    step(1, 3,
         {Label(this, QStringLiteral("lblEinlegen"),
                QStringLiteral("Legen Sie jetzt das Kalibrierblatt wie auf dem Blatt angegeben in den "
                               "Drucker"))});
    step(1, 4,
         {Label(this, QStringLiteral("lblDruckenRandlos"),
                QStringLiteral("Drucken Sie jetzt das 2. Mal auf das Kalibrierblatt")),
          BtnDruckenRandlos});
    auto* numberRow = new QWidget(this);
    auto* numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* numberLabel = Label(numberRow, QStringLiteral("lblKalibrierzahl"),
                                QStringLiteral("Kalibrierzahl:"));
    numberLabel->setBuddy(edKalibrierung);
    numberLayout->addWidget(numberLabel);
    numberLayout->addWidget(edKalibrierung);
    numberLayout->addStretch();
    // The stretch pushes Fertig to the right, away from the number field.
    numberLayout->addWidget(BtnFertig);
    step(2, 5,
         {Label(this, QStringLiteral("lblAblesen1"),
                QStringLiteral("Lesen Sie jetzt die Kalibrierzahl von dem Blatt ab  und tragen Sie "
                               "sie in das ")),
          Label(this, QStringLiteral("lblAblesen2"), QStringLiteral("untenstehende Feld ein.")),
          numberRow});
    // A closing stretch keeps the steps at the top of each panel.
    for (QVBoxLayout* c : column)
        c->addStretch();
    // The dialog takes the size of the first panel.
    for (int i = 1; i < 3; ++i)
        page[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The interval comes from TCalibrationSteps. Only ShowSteps starts or stops the timer.
    Timer1->setInterval(TCalibrationSteps::kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(BtnDruckerEinstellungNormal, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnDruckerEinstellungNormalClick(); }); });
    connect(BtnDruckenNormal, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnDruckenNormalClick(); }); });
    connect(BtnDruckerEinstellungRandlos, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnDruckerEinstellungRandlosClick(); }); });
    connect(BtnDruckenRandlos, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnDruckenRandlosClick(); }); });
    // Every edit goes to FSteps, which decides whether finishing is allowed.
    connect(edKalibrierung, &QLineEdit::textChanged, this, [this](const QString& text) {
        FSteps.NumberEdited(text);
        ShowSteps();
    });
    connect(BtnFertig, &QPushButton::clicked, this, [this] {
        // The click accepts only while FSteps allows finishing; otherwise it does nothing.
        if (FSteps.FertigEnabled())
            accept();
    });

    Panels->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panels);
    // What to set on the printer depends on the printer.
    for (const char* name : {"lblHinweisNormal", "lblHinweisRandlos"})
        MarkFilledByCode(findChild<QLabel*>(QString::fromLatin1(name)));
    InitLocalizer();
    ShowSteps();
    adjustSize();
    // The size is taken after InitLocalizer and ShowSteps, so it fits the texts and the panel they
    // leave, and it stays fixed.
    setFixedSize(sizeHint());
}

void TKalibrierung::PrepareA4(bool borderless)
{
    // One copy, the borderless flag and the calibration paper are set first, and then the
    // printer's properties open so the user can adjust them.
    Support.SetCopies(1);
    Support.SetBorderless(borderless);
    Support.SetPaperByCode(kA4);
    Support.ShowPrinterProperties(this);
}

void TKalibrierung::PrintPass(int pass)
{
    TCalibrationTexts texts;
    // Druckerjustage is looked up by its own default text, while the two hints are looked up by
    // the keys RegisterTexts gives them.
    texts.Druckerjustage = Tr(texts.Druckerjustage);
    texts.Hinweis1 = Tr(QStringLiteral("Hinweis1"));
    texts.Hinweis2 = Tr(QStringLiteral("Hinweis2"));
    const QString title = ProgramTitle();
    PrintCalibrationPass(Support, pass, title, texts);
}

void TKalibrierung::BtnDruckerEinstellungNormalClick()
{
    PrepareA4(false);
    FSteps.NormalSettingsDone();
    ShowSteps();
}

void TKalibrierung::BtnDruckenNormalClick()
{
    PrintPass(1);
    FSteps.FirstPassPrinted();
    ShowSteps();
}

void TKalibrierung::BtnDruckerEinstellungRandlosClick()
{
    PrepareA4(true);
    FSteps.BorderlessSettingsDone();
    ShowSteps();
}

void TKalibrierung::BtnDruckenRandlosClick()
{
    PrintPass(2);
    FSteps.SecondPassPrinted();
    ShowSteps();
    // The next step is reading off the number, so the field gets the focus.
    edKalibrierung->setFocus();
}

void TKalibrierung::Timer1Timer()
{
    FSteps.TimerElapsed();
    ShowSteps();
}

void TKalibrierung::ShowSteps()
{
    // Panel() counts from 1. BoldStep() also counts from 1, so for example BoldStep() == 3 bolds
    // lblSchritt[2].
    Panels->setCurrentIndex(FSteps.Panel() - 1);
    for (int i = 0; i < 6; ++i) {
        QFont font = lblSchritt[i]->font();
        font.setBold(FSteps.BoldStep() == i + 1);
        lblSchritt[i]->setFont(font);
    }
    BtnDruckenNormal->setEnabled(FSteps.DruckenNormalEnabled());
    BtnDruckenRandlos->setEnabled(FSteps.DruckenRandlosEnabled());
    BtnFertig->setEnabled(FSteps.FertigEnabled());
    // A running timer is not restarted, so its interval is not reset on every ShowSteps call.
    if (FSteps.TimerRunning() && !Timer1->isActive())
        Timer1->start();
    else if (!FSteps.TimerRunning())
        Timer1->stop();
}

void TKalibrierung::RegisterTexts()
{
    const TCalibrationTexts texts;
    // Druckerjustage is registered under its default text, and the hints under the keys PrintPass
    // looks them up by.
    Localizer().RegisterFormText(FormClass(), texts.Druckerjustage);
    Localizer().RegisterFormText(FormClass(), QStringLiteral("Hinweis1"), texts.Hinweis1);
    Localizer().RegisterFormText(FormClass(), QStringLiteral("Hinweis2"), texts.Hinweis2);
}

std::optional<int> RunKalibrierung(QWidget* owner, TPrinterSupport& support)
{
    TKalibrierung dlg(owner, support);
    if (owner)
        dlg.move(owner->window()->geometry().center() - dlg.rect().center());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.CalibrationNumber();
}
