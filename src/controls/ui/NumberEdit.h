#pragma once

#include <QLineEdit>
#include <QLocale>

// The float edit of the dialogs: only numbers of its range can be typed, in
// the number format of the interface language (a point is taken for the
// decimal separator as well). An empty field or a lone sign can stand while
// typing; Value tells whether the text is a number.
class TFloatEdit : public QLineEdit {
    Q_OBJECT
public:
    // The range -1000 .. 100 of the percentage fields; the interface
    // language's format at creation.
    explicit TFloatEdit(QWidget* parent = nullptr);

    void SetRange(double min, double max);
    double Minimum() const { return FMin; }
    double Maximum() const { return FMax; }
    void SetNumberLocale(const QLocale& locale);
    const QLocale& NumberLocale() const { return FLocale; }

    // False for a text that is no number of the range.
    bool Value(double& value) const;
    // Shows the value with at most two decimals, no trailing zeros.
    void SetValue(float value);

signals:
    // The user changed the text into a number of the range.
    void valueEdited(double value);

private:
    double FMin = -1000;
    double FMax = 100;
    QLocale FLocale;
};
