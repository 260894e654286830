/*
 * A fixed-size wizard dialog for choosing a new project step by step. The top strip shows the
 * current level's question, the left list shows that level's steps, and the right side shows the
 * selected step's picture. All navigation state lives in the TDateiNeuWizzard that BuildSteps
 * creates; the dialog only mirrors it. ShowCurrentLevel refills the list, and ShowSelectedStep
 * syncs the row, the picture and the Next caption. Signals reach the handlers through RunCommand,
 * and the handlers end the dialog with mrProduct, mrDateiOeffnen or mrCancel.
 */
#include "wizard/ui/DateiNeuDlg.h"

#include "base/ui/Command.h"

#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace {

// Pixel layout: 40 for the caption plus 300 for the area puts the line at 340, and the 25-pixel
// buttons at 352 end at 377, inside the 386 client height.
constexpr int kClientWidth = 580;
constexpr int kClientHeight = 386;
constexpr int kCaptionHeight = 40;
constexpr int kListWidth = 180;
constexpr int kAreaHeight = 300;
constexpr int kButtonTop = 352;
// HSL lightness added at the top and taken off at the bottom of each entry; a face lightness of
// 0.9 runs from 0.97 down to 0.83.
constexpr double kGradientStep = 0.07;
// Right margin kept free of the right-aligned entry caption.
constexpr int kTextInset = 10;

// The fixed colours of the classic look, independent of focus: the list
// keeps its highlight when a button has the focus.
QColor BtnFace(const QPalette& p) { return p.color(QPalette::Active, QPalette::Button); }
// The Dark role serves as the shadow for the separator lines, the caption strip and each entry's
// bottom edge.
QColor BtnShadow(const QPalette& p) { return p.color(QPalette::Active, QPalette::Dark); }

// The shifted lightness is clamped to 0..1, so white plus a positive step stays white; hue and
// saturation are kept.
QColor WithLightness(const QColor& base, double delta)
{
    const QColor hsl = base.toHsl();
    const double l = std::clamp(hsl.lightnessF() + delta, 0.0, 1.0);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l);
}

// The entries of the step list: a soft vertical gradient over the face or
// highlight colour, a shadow line at the bottom, the caption right-aligned.
class TStepItemDelegate : public QStyledItemDelegate {
public:
    // Height is held by reference, so the value that BuildSteps later stores in the referenced int
    // is what each sizeHint reports.
    TStepItemDelegate(QObject* parent, const int& height)
        : QStyledItemDelegate(parent)
        , Height(height) {}

    // Every index gets the plain base fill, but only a row of zero or more gets the gradient, the
    // shadow line and the caption.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        const QColor base = selected ? pal.color(QPalette::Active, QPalette::Highlight) : BtnFace(pal);
        painter->save();
        painter->fillRect(r, base);
        if (index.row() >= 0) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, WithLightness(base, kGradientStep));
            gradient.setColorAt(1, WithLightness(base, -kGradientStep));
            painter->fillRect(r, gradient);
            // r.bottom() is the last pixel row inside r, so this one-pixel strip stays within the
            // entry.
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), BtnShadow(pal));
            painter->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                     : pal.color(QPalette::Active, QPalette::ButtonText));
            painter->setFont(option.font);
            painter->drawText(r.adjusted(0, 0, -kTextInset, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }

    // Keeps the base width but forces the shared height; together with the list's uniform item
    // sizes, every row gets it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), Height};
    }

private:
    const int& Height;
};

// The frame is the line itself: autofill paints its Window role, which is set to the parent's
// shadow colour.
QFrame* Line(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(geometry);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, BtnShadow(parent->palette()));
    line->setPalette(p);
    return line;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

} // namespace

// Either injected function may be empty, in which case the current calendar year and
// LoadWizzardPicture are used.
TDateiNeuDlg::TDateiNeuDlg(QWidget* parent, TWizzardYearSource currentYear, TWizzardPictureLoader pictureLoader)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , TLocalizerForm(this, QStringLiteral("TDateiNeuDlg"))
    , FCurrentYear(currentYear ? std::move(currentYear) : [] { return QDate::currentDate().year(); })
    , FPictureLoader(pictureLoader ? std::move(pictureLoader) : &LoadWizzardPicture)
{
    setWindowTitle(QStringLiteral("Neues Projekt anlegen"));
    // All children are placed with absolute geometry, so the size is fixed rather than laid out.
    setFixedSize(kClientWidth, kClientHeight);

    panCaption = new QWidget(this);
    panCaption->setObjectName(QStringLiteral("panCaption"));
    panCaption->setGeometry(0, 0, kClientWidth, kCaptionHeight);
    panCaption->setAutoFillBackground(true);
    QPalette capPal = panCaption->palette();
    capPal.setColor(QPalette::Window, BtnShadow(palette()));
    capPal.setColor(QPalette::WindowText, Qt::white);
    panCaption->setPalette(capPal);

    lblCaption = new QLabel(panCaption);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont capFont(QStringLiteral("Arial"));
    capFont.setPixelSize(19);
    lblCaption->setFont(capFont);
    // The label is inset 6 pixels on each side, giving 568 by 28 inside the 580 by 40 strip.
    lblCaption->setGeometry(6, 9, kClientWidth - 12, kCaptionHeight - 12);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbSteps = new QListWidget(this);
    lbSteps->setObjectName(QStringLiteral("lbSteps"));
    lbSteps->setGeometry(0, kCaptionHeight, kListWidth, kAreaHeight);
    lbSteps->setFrameShape(QFrame::NoFrame);
    lbSteps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbSteps->setUniformItemSizes(true);
    lbSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSteps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbSteps->setAutoFillBackground(true);
    QPalette listPal = lbSteps->palette();
    listPal.setColor(QPalette::Base, BtnFace(palette()));
    lbSteps->setPalette(listPal);
    lbSteps->setFont(font());
    // At this point FItemHeight is not yet computed; the delegate sees the value only once
    // BuildSteps has set it.
    lbSteps->setItemDelegate(new TStepItemDelegate(lbSteps, FItemHeight));
    // Lets eventFilter turn Backspace in the list into Back.
    lbSteps->installEventFilter(this);

    imgWizzard = new QLabel(this);
    imgWizzard->setObjectName(QStringLiteral("imgWizzard"));
    // The picture takes the remaining 400 by 300, and scaled contents stretch any image to exactly
    // that.
    imgWizzard->setGeometry(kListWidth, kCaptionHeight, kClientWidth - kListWidth, kAreaHeight);
    imgWizzard->setScaledContents(true);

    // Drawn over the edges of the list and the picture.
    Line(this, "bvlCaption", QRect(0, kCaptionHeight, kClientWidth, 1))->raise();
    // Column 179 is the list's last column, so the line covers its right edge.
    Line(this, "bvlList", QRect(kListWidth - 1, kCaptionHeight, 1, kAreaHeight))->raise();
    Line(this, "bvlButtons", QRect(0, kCaptionHeight + kAreaHeight, kClientWidth, 1))->raise();

    BtnDateiOeffnen =
        Button(this, "BtnDateiOeffnen", QStringLiteral("Projekt öffnen..."), QRect(6, kButtonTop, 151, 25));
    BtnZurueck = Button(this, "BtnZurueck", QStringLiteral("<< Zurück"), QRect(293, kButtonTop, 85, 25));
    BtnWeiter = Button(this, "BtnWeiter", QStringLiteral("Weiter >>"), QRect(383, kButtonTop, 85, 25));
    BtnAbbrechen = Button(this, "BtnAbbrechen", QStringLiteral("Abbrechen"), QRect(485, kButtonTop, 85, 25));
    // Enter triggers Next.
    BtnWeiter->setDefault(true);

    // currentRowChanged also fires on programmatic row changes, which is why the show methods
    // block the list's signals.
    connect(lbSteps, &QListWidget::currentRowChanged, this, [this] { RunCommand([this] { lbStepsClick(); }); });
    connect(lbSteps, &QListWidget::doubleClicked, this, [this] { RunCommand([this] { lbStepsDblClick(); }); });
    connect(BtnWeiter, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnWeiterClick(); }); });
    connect(BtnZurueck, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnZurueckClick(); }); });
    connect(BtnDateiOeffnen, &QPushButton::clicked, this, [this] { RunCommand([this] { BtnDateiOeffnenClick(); }); });
    // Goes to the overridden reject, so Cancel yields mrCancel.
    connect(BtnAbbrechen, &QPushButton::clicked, this, &TDateiNeuDlg::reject);

    // The catalogue's texts are registered here, so it is built afterwards.
    MarkFilledByCode(BtnWeiter); // "Weiter" or "OK" by the step
    InitLocalizer();
    BuildSteps();
    ShowLevel(&Root());
    lbSteps->setFocus();
}

TDateiNeuDlg::~TDateiNeuDlg()
{
    // The list outlives the wizard state while the children are deleted.
    lbSteps->removeEventFilter(this);
    // Without this, a signal from the list during its teardown could run a handler against wizard
    // state that is already gone.
    disconnect(lbSteps, nullptr, this, nullptr);
}

// The document pointer is stored before the modal loop because Next passes it to the wizard; the
// return value is the code given to done.
int TDateiNeuDlg::Execute(TFBDocument& doc)
{
    SetDocument(&doc);
    return exec();
}

void TDateiNeuDlg::RegisterTexts()
{
    RegisterWizzardTexts(Localizer());
}

// The guard matters because InitLocalizer runs before BuildSteps has created the wizard.
void TDateiNeuDlg::AfterTranslate()
{
    if (FWizzard)
        BtnWeiter->setText(FWizzard->WeiterCaption(Localizer()));
}

void TDateiNeuDlg::BuildSteps()
{
    FWizzard = std::make_unique<TDateiNeuWizzard>(Localizer(), FCurrentYear());
    // The row height comes from the list's inner height and the number of root entries.
    FItemHeight = StepItemHeight(lbSteps->contentsRect().height(), Root().ChildCount());
}

void TDateiNeuDlg::ShowLevel(TWizzardStep* step)
{
    FWizzard->ShowLevel(step);
    ShowCurrentLevel();
}

// The list is cleared and refilled with signals blocked, so the transient row changes never reach
// lbStepsClick and alter the wizard's selection; repainting stays off until all items are in.
void TDateiNeuDlg::ShowCurrentLevel()
{
    const TWizzardStep* level = FWizzard->CurrentLevel();
    lblCaption->setText(level->Question);
    {
        const QSignalBlocker block(lbSteps);
        lbSteps->setUpdatesEnabled(false);
        lbSteps->clear();
        for (int i = 0; i < level->ChildCount(); ++i)
            lbSteps->addItem(level->Child(i)->Caption);
        lbSteps->setUpdatesEnabled(true);
    }
    // Restores the wizard's selected row, which the clear discarded.
    ShowSelectedStep();
    // Repaints once, after updates were re-enabled.
    lbSteps->viewport()->update();
    BtnZurueck->setEnabled(FWizzard->CanGoBack());
}

void TDateiNeuDlg::ShowStep(TWizzardStep* step)
{
    FWizzard->ShowStep(step);
    ShowSelectedStep();
}

void TDateiNeuDlg::ShowSelectedStep()
{
    {
        const QSignalBlocker block(lbSteps);
        // Blocked so that setting the row does not loop back into lbStepsClick.
        lbSteps->setCurrentRow(FWizzard->SelectedIndex());
    }
    // Without a selected step, the previous picture stays.
    if (const TWizzardStep* step = FWizzard->SelectedStep())
        imgWizzard->setPixmap(QPixmap::fromImage(FPictureLoader(step->EffectivePictureName())));
    // The caption depends on the selected step: "Weiter" or "OK".
    BtnWeiter->setText(FWizzard->WeiterCaption(Localizer()));
}

void TDateiNeuDlg::lbStepsClick()
{
    const int row = lbSteps->currentRow();
    // A negative row means no current item, as when the list is empty; nothing is selected then.
    if (row < 0)
        return;
    FWizzard->SelectIndex(row);
    ShowSelectedStep();
}

// A double click acts exactly like Next.
void TDateiNeuDlg::lbStepsDblClick()
{
    BtnWeiterClick();
}

void TDateiNeuDlg::BtnWeiterClick()
{
    // Descended redraws the new level, Finished closes the dialog, and Nothing leaves it as it is.
    switch (FWizzard->Weiter(FDoc)) {
    case TDateiNeuWizzard::TWeiterResult::Descended:
        ShowCurrentLevel();
        break;
    case TDateiNeuWizzard::TWeiterResult::Finished:
        done(mrProduct);
        break;
    case TDateiNeuWizzard::TWeiterResult::Nothing:
        break;
    }
}

void TDateiNeuDlg::BtnZurueckClick()
{
    // Redraws only when Zurueck reports that it moved.
    if (FWizzard->Zurueck())
        ShowCurrentLevel();
}

void TDateiNeuDlg::BtnDateiOeffnenClick()
{
    done(mrDateiOeffnen);
}

// Escape and the title-bar close also arrive here, so they end with mrCancel rather than QDialog's
// plain rejected code.
void TDateiNeuDlg::reject()
{
    done(mrCancel);
}

bool TDateiNeuDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Backspace in the list acts as Back; returning true consumes it so the list does not handle
    // it as well.
    if (watched == lbSteps && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        RunCommand([this] { BtnZurueckClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
