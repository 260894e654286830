// The calendar settings dialog's values without widgets: what a record
// shows in the controls, what the controls write back, and that a field
// that cannot be read changes nothing.

#include "calendar/Kalender.h"
#include "calendar/KalenderPropModel.h"
#include "storage/DataFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two locales with different decimal separators: German expects a comma and English a point, so
// each test can check that the model reads and writes its text fields in the locale it was built
// with.
const QLocale kGerman(QLocale::German);
const QLocale kEnglish(QLocale::English);

// Serialises a record through TMemoryDataFile into a byte array, so that comparing two results
// compares everything WriteToFile stores without a field-by-field equality check.
QByteArray Record(const TKalenderData& d)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    TMemoryDataFile f(stream);
    // The same key is used on every call, so equal records always give equal bytes.
    d.WriteToFile(f, QStringLiteral("K"));
    return bytes;
}

// A record whose values a careless round trip would change: three-decimal
// percentages, no-colour fills beside the colour RGB(1, 0, 0), a strike-out
// style no button shows and an alignment with both horizontal bits.
TKalenderData Awkward()
{
    TKalenderData d;
    d.SetMonat(11);
    d.SetJahr(2025);
    d.Font.Name = QStringLiteral("DejaVu Serif");
    d.Font.Style = TFontStyle::Italic | TFontStyle::StrikeOut;
    d.Font.Color = RGBColor(1, 0, 0);
    // The day height is shown in full, so "33,333" must come back as exactly this float.
    d.FontHeight = 33.333f;
    d.FTextAlign = 3;
    d.WochentagFontHeight = 12.345f;
    d.MonatJahrFont.Style = TFontStyle::Bold;
    d.MonatJahrFontHeight = 66.667f;
    // Shown with two decimals as "14,13"; an unedited Apply must keep 14.125 rather than parse
    // 14.13 back.
    d.MonatJahrSize = 14.125f;
    d.SondertagSize = 7.777f;
    // Rounds to "10" for display, the case where two decimals drop the fraction entirely.
    d.WochentagSize = 9.999f;
    d.Color = RGBColor(1, 0, 0);
    // Becomes std::nullopt in Colors, while the same record's RGB(1, 0, 0) fills stay values, so
    // the two must not be confused.
    d.ColorZeilen = clNoColor;
    d.ColorZellen = 0x123456;
    d.SondertagColorZeile = RGBColor(1, 0, 0);
    d.RowSpacing = {1.111f, 2.222f, 3.333f, 4.444f};
    // The shown tests read the first value back as the right side and the last as the left. -0.004
    // must display as "0", and -999.999 lies just inside the -1000 to 100 range yet displays as
    // "-1000".
    d.WochentagCellPadding = {-0.004f, 0.005f, 99.999f, -999.999f};
    // Bit 16 is not produced by any button combination in the alignment test, so only an Apply
    // that leaves untouched alignments alone keeps it.
    d.SonderTagTextAlign = 16 | 2;
    return d;
}

TEST(KalenderPropModel, ShowsNumbersInTheInterfaceFormat)
{
    TKalenderData d = Awkward();
    // 50.5 checks that trailing zeros are dropped; 15.0 on the next line checks that no decimal
    // separator is left at all.
    d.WochentagFontHeight = 50.5f;
    d.SondertagFontHeight = 15.0f;
    TKalenderPropModel german(kGerman);
    german.Load(d);
    // The day height as stored (the float's shortest text), the rest with
    // at most two decimals and no trailing zeros.
    EXPECT_EQ(german.Fonts[ktTage].Height, QStringLiteral("33,333"));
    EXPECT_EQ(german.Fonts[ktWochentage].Height, QStringLiteral("50,5"));
    // 66.667 rounds to "66,67", whereas the day height above keeps all three decimals.
    EXPECT_EQ(german.Fonts[ktMonatJahr].Height, QStringLiteral("66,67"));
    EXPECT_EQ(german.Fonts[ktSondertage].Height, QStringLiteral("15"));
    EXPECT_EQ(german.Groessen[kgWochentagSize], QStringLiteral("10"));
    // The row spacing was initialised {1.111, 2.222, 3.333, 4.444}, so the left side shows the
    // last value and the right side the first.
    EXPECT_EQ(german.Abstaende[kaRowSpacing][ksLeft], QStringLiteral("4,44"));
    EXPECT_EQ(german.Abstaende[kaRowSpacing][ksRight], QStringLiteral("1,11"));
    EXPECT_EQ(german.Abstaende[kaWochentagCellPadding][ksRight], QStringLiteral("0"));
    EXPECT_EQ(german.Abstaende[kaWochentagCellPadding][ksLeft], QStringLiteral("-1000"));

    TKalenderPropModel english(kEnglish);
    english.Load(d);
    EXPECT_EQ(english.Fonts[ktTage].Height, QStringLiteral("33.333"));
    EXPECT_EQ(english.Fonts[ktWochentage].Height, QStringLiteral("50.5"));

    EXPECT_EQ(german.Colors[kfColor], std::optional<TColor>(RGBColor(1, 0, 0)));
    EXPECT_EQ(german.Colors[kfColorZeilen], std::nullopt);
    EXPECT_EQ(german.Fonts[ktTage].Color, RGBColor(1, 0, 0));
    // Italic|StrikeOut sets only the italic flag; strike-out has no flag in the model.
    EXPECT_TRUE(german.Fonts[ktTage].Kursiv);
    EXPECT_FALSE(german.Fonts[ktTage].Fett);
    EXPECT_TRUE(german.Fonts[ktMonatJahr].Fett);
}

TEST(KalenderPropModel, AnUneditedDialogWritesTheRecordBackUnchanged)
{
    // Load followed by Apply with no edits must reproduce the record byte for byte in both
    // locales, even with values the display rounds.
    for (const QLocale& locale : {kGerman, kEnglish}) {
        const TKalenderData original = Awkward();
        TKalenderData d = original;
        TKalenderPropModel m(locale);
        m.Load(d);
        m.Apply(d);
        // The streamed locale name labels a failure with the locale that produced it.
        EXPECT_EQ(Record(d), Record(original)) << locale.name().toStdString();
        // Twice, as after "Übernehmen" and "OK".
        m.Apply(d);
        EXPECT_EQ(Record(d), Record(original)) << locale.name().toStdString();
    }
}

TEST(KalenderPropModel, AlignmentButtonsStandForTheStoredBits)
{
    struct Case {
        int Align, Horizontal, Vertical;
    };
    // Each row gives Horizontal as Align & 3 and Vertical as Align >> 2, e.g. 6 gives 2 and 1, and
    // 9 gives 1 and 2.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {4, 0, 1}, {5, 1, 1},
                          {6, 2, 1}, {8, 0, 2}, {9, 1, 2}, {10, 2, 2}};
    for (const Case& c : cases) {
        for (int t = 0; t < ktTeilCount; ++t) {
            SCOPED_TRACE(testing::Message() << "align " << c.Align << " part " << t);
            TKalenderData d;
            // Giving all four parts the same value lets one loop over t check every part's
            // buttons.
            d.FTextAlign = d.WochentagTextAlign = d.MonatJahrTextAlign = d.SonderTagTextAlign = c.Align;
            TKalenderPropModel m;
            m.Load(d);
            EXPECT_EQ(m.Fonts[std::size_t(t)].Horizontal, c.Horizontal);
            EXPECT_EQ(m.Fonts[std::size_t(t)].Vertical, c.Vertical);

            // Pressed from another alignment, the buttons build the bits.
            TKalenderData other;
            other.FTextAlign = other.WochentagTextAlign = other.MonatJahrTextAlign = other.SonderTagTextAlign =
                c.Align == 5 ? 10 : 5;
            TKalenderPropModel pressed;
            pressed.Load(other);
            pressed.Fonts[std::size_t(t)].Horizontal = c.Horizontal;
            pressed.Fonts[std::size_t(t)].Vertical = c.Vertical;
            pressed.Apply(other);
            // Listed in the same order as the part index t, so aligns[t] is the field behind
            // Fonts[t].
            const int* aligns[] = {&other.FTextAlign, &other.WochentagTextAlign, &other.MonatJahrTextAlign,
                                   &other.SonderTagTextAlign};
            EXPECT_EQ(*aligns[t], c.Align);
        }
    }
}

TEST(KalenderPropModel, EveryControlWritesItsOwnField)
{
    using Edit = std::function<void(TKalenderPropModel&)>;
    using Expect = std::function<void(TKalenderData&)>;
    struct Case {
        const char* Name;
        Edit Change;
        Expect Field;
    };
    // Builds a height case from a member pointer, so one lambda covers the four font heights;
    // "12,5" is German-formatted for the kGerman model.
    auto height = [](TKalenderTeil t, float TKalenderData::*f) {
        return Case{"height", [t](TKalenderPropModel& m) { m.Fonts[t].Height = QStringLiteral("12,5"); },
                    [f](TKalenderData& d) { d.*f = 12.5f; }};
    };
    std::vector<Case> cases = {
        height(ktTage, &TKalenderData::FontHeight),
        height(ktWochentage, &TKalenderData::WochentagFontHeight),
        height(ktMonatJahr, &TKalenderData::MonatJahrFontHeight),
        height(ktSondertage, &TKalenderData::SondertagFontHeight),
        {"font name", [](auto& m) { m.Fonts[ktWochentage].Name = QStringLiteral("DejaVu Sans"); },
         [](auto& d) { d.WochentagFont.Name = QStringLiteral("DejaVu Sans"); }},
        {"cleared font name", [](auto& m) { m.Fonts[ktTage].Name = QStringLiteral(" "); }, [](auto&) {}},
        {"font colour", [](auto& m) { m.Fonts[ktSondertage].Color = 0x0A0B0C; },
         [](auto& d) { d.SondertagFont.Color = 0x0A0B0C; }},
        {"bold", [](auto& m) { m.Fonts[ktTage].Fett = true; },
         [](auto& d) { d.Font.Style |= TFontStyle::Bold; }},
        {"month/year not bold", [](auto& m) { m.Fonts[ktMonatJahr].Fett = false; },
         [](auto& d) { d.MonatJahrFont.Style = {}; }},
        {"underline", [](auto& m) { m.Fonts[ktWochentage].Underline = true; },
         [](auto& d) { d.WochentagFont.Style = TFontStyle::Underline; }},
        {"fill to none", [](auto& m) { m.Colors[kfColor] = std::nullopt; }, [](auto& d) { d.Color = clNoColor; }},
        {"none to a fill", [](auto& m) { m.Colors[kfColorZeilen] = RGBColor(1, 0, 0); },
         [](auto& d) { d.ColorZeilen = RGBColor(1, 0, 0); }},
        {"holiday colour", [](auto& m) { m.Colors[kfTextColorFeiertag] = 0x00FF00; },
         [](auto& d) { d.TextColorFeiertag = 0x00FF00; }},
        {"weekday cell colour", [](auto& m) { m.Colors[kfWochentagColorZelle] = 7; },
         [](auto& d) { d.WochentagColorZelle = 7; }},
        {"row spacing bottom", [](auto& m) { m.Abstaende[kaRowSpacing][ksBottom] = QStringLiteral("-3"); },
         [](auto& d) { d.RowSpacing.Bottom = -3; }},
        {"special-day padding top", [](auto& m) { m.Abstaende[kaSondertagRowPadding][ksTop] = QStringLiteral("2,25"); },
         [](auto& d) { d.SondertagRowPadding.Top = 2.25f; }},
        {"band size", [](auto& m) { m.Groessen[kgMonatJahrSize] = QStringLiteral("20"); },
         [](auto& d) { d.MonatJahrSize = 20; }},
        {"point taken too", [](auto& m) { m.Groessen[kgSondertagSize] = QStringLiteral("8.5"); },
         [](auto& d) { d.SondertagSize = 8.5f; }},
        {"weekdays", [](auto& m) { m.ShowWochentage = false; }, [](auto& d) { d.ShowWochentage = false; }},
        {"title", [](auto& m) { m.ShowMonatJahr = false; }, [](auto& d) { d.ShowMonatJahr = false; }},
        {"title below", [](auto& m) { m.ShowMonatJahrOnBottom = true; },
         [](auto& d) { d.ShowMonatJahrOnBottom = true; }},
        {"two lines", [](auto& m) { m.MonatJahrZweizeilig = true; }, [](auto& d) { d.MonatJahrZweizeilig = true; }},
        {"special days", [](auto& m) { m.ShowSondertage = true; }, [](auto& d) { d.ShowSondertage = true; }},
    };
    // Every padding edit reaches its own side of its own record.
    for (int a = 0; a < kaAbstandCount; ++a)
        for (int s = 0; s < ksSeiteCount; ++s)
            cases.push_back({"padding", [a, s](TKalenderPropModel& m) { m.Abstaende[a][s] = QStringLiteral("42"); },
                             [a, s](TKalenderData& d) {
                                 // The order must follow the ka indexes, since p[a] picks the
                                 // record for Abstaende[a].
                                 TPaddingData* p[] = {&d.RowSpacing,           &d.RowPadding,
                                                      &d.CellSpacing,          &d.CellPadding,
                                                      &d.WochentagRowSpacing,  &d.WochentagRowPadding,
                                                      &d.WochentagCellSpacing, &d.WochentagCellPadding,
                                                      &d.MonatJahrRowSpacing,  &d.MonatJahrRowPadding,
                                                      &d.SondertagRowSpacing,  &d.SondertagRowPadding};
                                 // Side order Left, Top, Right, Bottom must match the ks indexes.
                                 float TPaddingData::*side[] = {&TPaddingData::Left, &TPaddingData::Top,
                                                                &TPaddingData::Right, &TPaddingData::Bottom};
                                 p[a]->*side[s] = 42;
                             }});
    for (int k = 0; k < kfFarbeCount; ++k)
        cases.push_back({"colour", [k](TKalenderPropModel& m) { m.Colors[k] = 0x0F0E0D; },
                         [k](TKalenderData& d) {
                             // The order must follow the kf indexes, since c[k] is the field
                             // behind Colors[k].
                             TColor* c[] = {&d.Color,
                                            &d.ColorZeilen,
                                            &d.ColorZellen,
                                            &d.TextColorSamstag,
                                            &d.TextColorSonntag,
                                            &d.WochentagColorZeile,
                                            &d.WochentagColorZelle,
                                            &d.MonatJahrColorZeile,
                                            &d.TextColorFeiertag,
                                            &d.TextColorGeburtstag,
                                            &d.SondertagColorZeile};
                             *c[k] = 0x0F0E0D;
                         }});

    // Each case starts from a fresh Awkward record and expects exactly one field changed; byte
    // equality proves no other field was touched.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].Name << " #" << i);
        TKalenderData d = Awkward();
        TKalenderPropModel m(kGerman);
        m.Load(d);
        cases[i].Change(m);
        m.Apply(d);
        TKalenderData expected = Awkward();
        cases[i].Field(expected);
        EXPECT_EQ(Record(d), Record(expected));
    }
}

TEST(KalenderPropModel, StyleButtonsKeepTheStylesTheyDoNotShow)
{
    TKalenderData d = Awkward();
    // Strike-out has no button, so it tests what survives when the style flags are rebuilt.
    d.SondertagFont.Style = TFontStyle::Bold | TFontStyle::StrikeOut;
    TKalenderPropModel m;
    m.Load(d);
    // The special-day font is reset like the others before its buttons
    // add their styles: bold released is gone, strike-out stays.
    m.Fonts[ktSondertage].Fett = false;
    m.Fonts[ktSondertage].Kursiv = true;
    m.Fonts[ktTage].Fett = true;
    m.Apply(d);
    // Releasing bold removes it, while strike-out, which no button shows, is kept.
    EXPECT_EQ(d.SondertagFont.Style, TFontStyle::Italic | TFontStyle::StrikeOut);
    EXPECT_EQ(d.Font.Style, TFontStyle::Bold | TFontStyle::Italic | TFontStyle::StrikeOut);
    // The month/year font was not edited and keeps its single Bold style.
    EXPECT_EQ(d.MonatJahrFont.Style, TFontStyles(TFontStyle::Bold));
}

TEST(KalenderPropModel, AFieldThatCannotBeReadChangesNothing)
{
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"", "'' ist kein gültiger Gleitkommawert."},
        {"  ", "'  ' ist kein gültiger Gleitkommawert."},
        {"abc", "'abc' ist kein gültiger Gleitkommawert."},
        {"1,2,3", "'1,2,3' ist kein gültiger Gleitkommawert."},
        {"100,5", "100,5 liegt nicht zwischen -1000 und 100."},
        {"-1001", "-1001 liegt nicht zwischen -1000 und 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TKalenderData original = Awkward();
        TKalenderData d = original;
        TKalenderPropModel m(kGerman);
        m.Load(d);
        // Edits before and after the bad one are not written either.
        m.Fonts[ktTage].Name = QStringLiteral("Changed");
        m.Colors[kfColor] = std::nullopt;
        m.Abstaende[kaCellPadding][ksTop] = QString::fromUtf8(c.Text);
        m.ShowSondertage = true;
        try {
            m.Apply(d);
            // Reached only if Apply returned normally instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const EKalenderFieldError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.Message));
            // The error names the failing field as record and side, so the dialog can tell which
            // control holds the bad text.
            EXPECT_EQ(e.Field, QStringLiteral("CellPadding.Top"));
        }
        EXPECT_EQ(Record(d), Record(original));
    }
}

TEST(KalenderPropModel, LaterAppliesStartFromWhatTheLastOneWrote)
{
    TKalenderData d = Awkward();
    TKalenderPropModel m(kGerman);
    m.Load(d);
    m.Groessen[kgMonatJahrSize] = QStringLiteral("20,5");
    m.Apply(d);
    EXPECT_FLOAT_EQ(d.MonatJahrSize, 20.5f);

    // An empty field on the second apply keeps the first apply's record.
    const QByteArray applied = Record(d);
    // An empty text cannot be parsed, so this Apply throws and the record stays as the first Apply
    // left it.
    m.Fonts[ktWochentage].Height = QString();
    EXPECT_THROW(m.Apply(d), EKalenderFieldError);
    EXPECT_EQ(Record(d), applied);

    // Typing the loaded text again is a change against the applied value;
    // a field back at what it showed keeps its exact value.
    m.Fonts[ktWochentage].Height = QStringLiteral("12,35");
    // "14,13" was the loaded text, but after the first Apply the field stands for 20.5, so this
    // counts as an edit and writes 14.13.
    m.Groessen[kgMonatJahrSize] = QStringLiteral("14,13");
    m.Apply(d);
    EXPECT_FLOAT_EQ(d.MonatJahrSize, 14.13f);
    // Compared exactly rather than with EXPECT_FLOAT_EQ, because the unchanged value must come
    // through untouched.
    EXPECT_EQ(d.WochentagFontHeight, 12.345f);
}

} // namespace
