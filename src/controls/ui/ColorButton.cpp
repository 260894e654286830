/*
 * A tool button that shows its colour as a swatch and opens a menu to pick another. The menu is
 * rebuilt each time it opens, with a default entry, a grid of sixteen standard colours followed by
 * the custom colours, and an entry that asks for any colour. Each choice goes through Choose,
 * which stores the colour, redraws the swatch and emits ColorChanged. SetColor only stores and
 * redraws, so a colour set from code emits nothing.
 */
#include "controls/ui/ColorButton.h"

#include "base/ui/Command.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroColor.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace {

// Sixteen plain colours a home user reaches for first.
constexpr TColor kStandardColors[] = {
    RGBColor(0, 0, 0),       RGBColor(128, 128, 128), RGBColor(192, 192, 192), RGBColor(255, 255, 255),
    RGBColor(128, 0, 0),     RGBColor(255, 0, 0),     RGBColor(128, 128, 0),   RGBColor(255, 255, 0),
    RGBColor(0, 128, 0),     RGBColor(0, 255, 0),     RGBColor(0, 128, 128),   RGBColor(0, 255, 255),
    RGBColor(0, 0, 128),     RGBColor(0, 0, 255),     RGBColor(128, 0, 128),   RGBColor(255, 0, 255),
};

// Caption from the shared "Default" section, keyed by name, with the German as fallback.
QString CaptionText(const char* key, const char* german)
{
    const QString k = QString::fromLatin1(key);
    const QString def = QString::fromUtf8(german);
    return HasLocalizer() ? Localizer().Lookup(QStringLiteral("Default"), k, def) : def;
}

// A swatch at the screen's pixel density: sharp also on high-DPI screens.
QIcon Swatch(TColor color, const QSize& size, qreal ratio)
{
    // Sized in device pixels, then tagged with the ratio so it is drawn at size logical pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The half-pixel offset and one pixel less keep the 1 px outline inside the pixmap.
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    // No colour is drawn as an empty grey box with a diagonal.
    if (color == clNoColor) {
        p.setPen(Qt::gray);
        p.drawRect(r);
        p.drawLine(r.bottomLeft(), r.topRight());
    } else {
        p.setPen(Qt::darkGray);
        p.setBrush(ToQColor(color));
        p.drawRect(r);
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

TVQColorButton::TVQColorButton(QWidget* parent) : QToolButton(parent)
{
    // Plain, not flat: it looks like the push buttons beside it.
    setAutoRaise(false);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("ColorMenu"));
    setMenu(FMenu);
    // Rebuilt on every opening so custom colours added since last time appear.
    connect(FMenu, &QMenu::aboutToShow, this, [this] { BuildMenu(); });
    UpdateSwatch();
}

void TVQColorButton::SetColor(TColor color)
{
    FColor = color;
    UpdateSwatch();
}

void TVQColorButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    UpdateSwatch();
}

void TVQColorButton::UpdateSwatch()
{
    // Fills the button less a margin, at least 12 by 8.
    const QSize size(qMax(12, width() - 14), qMax(8, height() - 10));
    setIconSize(size);
    setIcon(Swatch(FColor, size, devicePixelRatioF()));
}

void TVQColorButton::Choose(TColor color)
{
    SetColor(color);
    emit ColorChanged(color);
}

void TVQColorButton::ChooseDefault()
{
    Choose(FDefault);
}

bool TVQColorButton::ChooseMore()
{
    // No colour gives the colour question nothing to start from, so it starts on white.
    TColor color = FColor == clNoColor ? clWhite : FColor;
    if (!AskColor(color))
        return false;
    Choose(color);
    return true;
}

std::vector<TColor> TVQColorButton::OfferedColors() const
{
    std::vector<TColor> colors(std::begin(kStandardColors), std::end(kStandardColors));
    for (TColor c : CustomColors())
        if (c != clNoColor)
            colors.push_back(c);
    return colors;
}

void TVQColorButton::BuildMenu()
{
    FMenu->clear();
    const QSize swatch(16, 16);
    const qreal ratio = devicePixelRatioF();
    QAction* def = FMenu->addAction(Swatch(FDefault, swatch, ratio),
                                    FDefault == clNoColor ? CaptionText("cCaptionNoColor", "Keine Farbe")
                                                          : CaptionText("cCaptionDefaultColor", "Standard"));
    connect(def, &QAction::triggered, this, [this] { ChooseDefault(); });

    auto* grid = new QWidget(FMenu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    const std::vector<TColor> colors = OfferedColors();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto* b = new QToolButton(grid);
        b->setAutoRaise(true);
        b->setIconSize(swatch);
        b->setIcon(Swatch(colors[i], swatch, ratio));
        const TColor c = colors[i];
        connect(b, &QToolButton::clicked, this, [this, c] {
            FMenu->close();
            Choose(c);
        });
        // Eight per row: the standard colours fill two rows and custom ones follow.
        layout->addWidget(b, int(i / 8), int(i % 8));
    }
    auto* gridAction = new QWidgetAction(FMenu);
    gridAction->setDefaultWidget(grid);
    FMenu->addAction(gridAction);
    FMenu->addSeparator();
    QAction* more = FMenu->addAction(CaptionText("cCaptionMoreColor", "Weitere Farben..."));
    // After the menu has closed: the colour question is a dialog of its own.
    connect(more, &QAction::triggered, this, [this] { RunCommand([this] { ChooseMore(); }); },
            Qt::QueuedConnection);
}
