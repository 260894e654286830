/*
 * A frame dialog with a colour button and a fixed list of border widths taken from kWidths, plus a
 * runner that shows it modally for the edit controller. WidthText builds every list text, and
 * SetWidth finds entries by that same text, so setting and reading a width go through one
 * formatting. After a translation the list is rebuilt and the selected index kept. Run fills the
 * dialog from the caller's values and writes them back only on OK.
 */
#include "editor/ui/BildRahmen.h"

#include "controls/ui/ColorButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include <memory>

TBildRahmen::TBildRahmen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , TLocalizerForm(this, QStringLiteral("TBildRahmen"))
{
    setObjectName(QStringLiteral("BildRahmen"));
    setWindowTitle(QStringLiteral("Bildrahmen"));
    // Every control is placed with absolute geometry inside a fixed-size window, without a layout.
    setFixedSize(264, 157);

    auto* lblFarbe = new QLabel(QStringLiteral("Farbe:"), this);
    lblFarbe->setObjectName(QStringLiteral("lblFarbe"));
    lblFarbe->setGeometry(16, 24, 64, 16);
    // Where the form's placeholder shape stood.
    FColor = new TVQColorButton(this);
    FColor->setObjectName(QStringLiteral("shRahmenColor"));
    FColor->setGeometry(87, 20, 36, 22);
    lblFarbe->setBuddy(FColor);

    auto* lblDicke = new QLabel(QStringLiteral("Dicke:"), this);
    lblDicke->setObjectName(QStringLiteral("lblDicke"));
    lblDicke->setGeometry(16, 64, 64, 16);
    cbDicke = new QComboBox(this);
    cbDicke->setObjectName(QStringLiteral("cbDicke"));
    cbDicke->setEditable(false);
    cbDicke->setGeometry(86, 61, 77, 22);
    lblDicke->setBuddy(cbDicke);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    ok->setGeometry(96, 118, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtnAbbrechen"));
    cancel->setGeometry(176, 118, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    FillWidths();
    MarkFilledByCode(cbDicke);
    InitLocalizer();
}

void TBildRahmen::RegisterTexts()
{
    if (HasLocalizer())
        Localizer().RegisterFormText(FormClass(), QStringLiteral("ohne"));
}

void TBildRahmen::AfterTranslate()
{
    // The texts of the list follow the language ("-ohne-") and keep the
    // selection.
    FillWidths();
}

QString TBildRahmen::WidthText(float mm) const
{
    // Only an exact 0 shows as the word between dashes, translated through the text registered in
    // RegisterTexts. Other widths print with two decimals: 0.35 gives "0.35 mm", or "0,35 mm"
    // where the locale's decimal point is a comma.
    if (mm == 0)
        return QLatin1Char('-') + (HasLocalizer() ? Tr(QStringLiteral("ohne")) : QStringLiteral("ohne"))
               + QLatin1Char('-');
    QString text = QString::asprintf("%.2f mm", double(mm));
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

void TBildRahmen::FillWidths()
{
    // Keeps the index, not the text, because the texts change with the language. With no selection
    // (-1) the refilled list stays without one.
    const int selected = cbDicke->currentIndex();
    cbDicke->clear();
    for (float w : kWidths)
        cbDicke->addItem(WidthText(w));
    cbDicke->setCurrentIndex(selected);
}

void TBildRahmen::SetColor(TColor color)
{
    FColor->SetColor(color);
}

TColor TBildRahmen::GetColor() const
{
    return FColor->Color();
}

void TBildRahmen::SetWidth(float mm)
{
    // Matching is by formatted text. A width such as 0.351 prints as 0.35 and selects that entry.
    // A width such as 0.3 finds nothing, and findText's -1 clears the selection, so Result later
    // leaves the caller's width untouched.
    cbDicke->setCurrentIndex(cbDicke->findText(WidthText(mm), Qt::MatchExactly));
}

std::optional<float> TBildRahmen::SelectedWidth() const
{
    const int i = cbDicke->currentIndex();
    // Guards -1 (no selection) and any index beyond kWidths.
    if (i < 0 || i >= int(std::size(kWidths)))
        return std::nullopt;
    return kWidths[i];
}

float TBildRahmen::GetWidth() const
{
    return SelectedWidth().value_or(0.0f);
}

void TBildRahmen::Result(TColor& color, float& width) const
{
    color = GetColor();
    if (const std::optional<float> w = SelectedWidth())
        width = *w;
}

bool TBildRahmenRunner::Run(TColor& color, float& width)
{
    // The dialog is parented to the owner's top-level window, or has no parent without an owner.
    // color and width stay unchanged when the dialog is cancelled.
    QWidget* window = FOwner ? FOwner->window() : nullptr;
    auto dialog = std::make_unique<TBildRahmen>(window);
    dialog->SetColor(color);
    dialog->SetWidth(width);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->Result(color, width);
    return true;
}
