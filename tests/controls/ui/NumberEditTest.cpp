// The float edit: what can be typed in a German and an English interface,
// and the value it reports.

#include "controls/ui/NumberEdit.h"

#include "i18n/Localizer.h"
#include "support/TestSupport.h"

#include <QValidator>

#include <gtest/gtest.h>

namespace {

TEST(FloatEdit, AcceptsOnlyNumbersOfItsRange)
{
    struct Case {
        const char* Text;
        QValidator::State German;
        QValidator::State English;
    };
    using V = QValidator;
    // German accepts both comma and dot as decimal point ("50,5", "50.5"), English only the dot;
    // "1.000" is Acceptable in both, so it is read as 1 rather than 1000. The range runs from
    // -1000 to 100, so 100,01, -1000,5 and 150 are Invalid. Empty, "-" and a German "," are
    // Intermediate because typing can still make a number.
    const Case cases[] = {
        {"50,5", V::Acceptable, V::Invalid},  {"50.5", V::Acceptable, V::Acceptable},
        {"-1000", V::Acceptable, V::Acceptable}, {"100", V::Acceptable, V::Acceptable},
        {"100,01", V::Invalid, V::Invalid},   {"-1000,5", V::Invalid, V::Invalid},
        {"150", V::Invalid, V::Invalid},      {"1.000", V::Acceptable, V::Acceptable}, {"1,0,0", V::Invalid, V::Invalid},
        {"1e2", V::Invalid, V::Invalid},      {"abc", V::Invalid, V::Invalid},
        {"", V::Intermediate, V::Intermediate}, {"-", V::Intermediate, V::Intermediate},
        {",", V::Intermediate, V::Invalid},
    };
    // Each edit gets its number locale set explicitly, independent of the interface language.
    TFloatEdit german;
    german.SetNumberLocale(QLocale(QLocale::German));
    TFloatEdit english;
    english.SetNumberLocale(QLocale(QLocale::English));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        QString text = QString::fromUtf8(c.Text);
        int pos = 0;
        EXPECT_EQ(german.validator()->validate(text, pos), c.German);
        EXPECT_EQ(english.validator()->validate(text, pos), c.English);
    }
}

TEST(FloatEdit, FollowsTheInterfaceLanguageAndReportsItsValue)
{
    TTestServices env;
    Localizer().SwitchLanguage(1);
    TFloatEdit edit;
    // The edit was built under language 1 and keeps that number format after switching back, hence
    // "12.5" with a dot.
    Localizer().SwitchLanguage(0);
    edit.SetValue(12.5f);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));

    TFloatEdit german;
    german.SetValue(-0.001f);
    // A tiny negative value shows as "0", not "-0".
    EXPECT_EQ(german.text(), QStringLiteral("0"));
    german.SetValue(33.335f);
    // SetValue shows at most two decimals; Value then reads 33.33 back from the text.
    EXPECT_EQ(german.text(), QStringLiteral("33,33"));
    double value = 0;
    EXPECT_TRUE(german.Value(value));
    EXPECT_DOUBLE_EQ(value, 33.33);

    std::vector<double> reported;
    QObject::connect(&german, &TFloatEdit::valueEdited, [&](double v) { reported.push_back(v); });
    german.setFocus();
    german.clear();
    german.insert(QStringLiteral("7"));
    // "7," still reports 7, hence the second 7 in the list below.
    german.insert(QStringLiteral(","));
    german.insert(QStringLiteral("5"));
    german.insert(QStringLiteral("9")); // 7,59 fits
    // Typed input may carry more decimals than SetValue shows.
    german.insert(QStringLiteral("9")); // so does 7,599
    EXPECT_EQ(german.text(), QStringLiteral("7,599"));
    EXPECT_EQ(reported, std::vector<double>({7, 7, 7.5, 7.59, 7.599}));

    german.setText(QString());
    // Empty text gives no value.
    EXPECT_FALSE(german.Value(value));
}

} // namespace
