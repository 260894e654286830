/*
 * Checks typed text against the edit's locale and range on every keystroke, then turns the
 * finished text into a number. The validator asks its edit for the locale and bounds each time it
 * runs, so SetRange and SetNumberLocale apply to the next check without a new validator. Value
 * parses the same way but accepts only numbers within the range, and textEdited reports a number
 * only when Value succeeds.
 */
#include "controls/ui/NumberEdit.h"

#include "base/NumberText.h"
#include "i18n/LanguageLocale.h"

#include <QRegularExpression>
#include <QValidator>

namespace {

class TFloatValidator : public QValidator {
public:
    // The validator takes the edit as its QObject parent, so Qt deletes it with the edit; the
    // const_cast is needed only to pass that parent.
    explicit TFloatValidator(const TFloatEdit* edit) : QValidator(const_cast<TFloatEdit*>(edit)), FEdit(edit) {}

    State validate(QString& input, int&) const override
    {
        const QString text = input.trimmed();
        const QString sep = QRegularExpression::escape(FEdit->NumberLocale().decimalPoint());
        // Sign, digits and one separator; no groups, no exponent.
        const QRegularExpression shape(QStringLiteral("^-?\\d*(?:(?:%1|\\.)\\d*)?$").arg(sep));
        if (!shape.match(text).hasMatch())
            return Invalid;
        // When no negative value is in range, a leading minus is refused at once rather than
        // allowed to stand while typing.
        if (text.startsWith(QLatin1Char('-')) && FEdit->Minimum() >= 0)
            return Invalid;
        double value = 0;
        if (!ParseFloatText(text, FEdit->NumberLocale(), value))
            return Intermediate; // empty, "-", ","
        // A complete number outside the range is Invalid, so with the default maximum of 100,
        // typing 150 is refused.
        return value >= FEdit->Minimum() && value <= FEdit->Maximum() ? Acceptable : Invalid;
    }

private:
    const TFloatEdit* FEdit;
};

} // namespace

TFloatEdit::TFloatEdit(QWidget* parent) : QLineEdit(parent), FLocale(InterfaceLocale())
{
    setValidator(new TFloatValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] {
        double v = 0;
        if (Value(v))
            emit valueEdited(v);
    });
}

void TFloatEdit::SetRange(double min, double max)
{
    FMin = min;
    FMax = max;
}

void TFloatEdit::SetNumberLocale(const QLocale& locale)
{
    FLocale = locale;
}

bool TFloatEdit::Value(double& value) const
{
    double v = 0;
    if (!ParseFloatText(text(), FLocale, v) || v < FMin || v > FMax)
        return false;
    value = v;
    return true;
}

void TFloatEdit::SetValue(float value)
{
    setText(PercentText(value, FLocale));
}
