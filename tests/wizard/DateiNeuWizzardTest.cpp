// The product catalogue of the new-project wizard, its navigation and the
// set-up of the chosen product, without the window.

#include "base/Errors.h"
#include "calendar/Kalender.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"
#include "wizard/DateiNeuWizzard.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The fallback handed to Lookup; a caption or question that contains it got neither a table entry
// nor a registered default.
const QString kNoDefault = QString::fromLatin1(TLocalizer::NoDefault);

// The step reached from root through the child indices of path.
const TWizzardStep* At(const TWizzardStep& root, std::initializer_list<int> path)
{
    // Walks the child indices in order; an empty path gives the root itself.
    const TWizzardStep* step = &root;
    for (int i : path) {
        step = step->Child(i);
        // Child gives null for an index out of range, so a wrong path ends here and callers can
        // ASSERT_NE instead of dereferencing null.
        if (!step)
            return nullptr;
    }
    return step;
}

// Pre-order: a step is visited before its children, and the children in index order. The catalogue
// comparison and the leaf-order check both rely on this order matching between trees.
void ForEachStep(const TWizzardStep& step, const std::function<void(const TWizzardStep&)>& f)
{
    f(step);
    for (int i = 0; i < step.ChildCount(); ++i)
        ForEachStep(*step.Child(i), f);
}

QString PathOf(const TWizzardStep& step)
{
    // The root adds an empty caption, so the step at {1, 0, 2} gives "/Photo-Buch A5/Photo-Buch
    // A5/Lateo". It is used only to label failures.
    return step.Parent ? PathOf(*step.Parent) + QLatin1Char('/') + step.Caption : QString();
}

class WizzardTest : public ::testing::Test {
protected:
    TTestServices Env;
    // The wizard texts must be registered with the localizer before BuildSteps looks them up.
    void SetUp() override { RegisterWizzardTexts(Localizer()); }
};

TEST_F(WizzardTest, CatalogueInGerman)
{
    TWizzardStep root;
    // 2026 is the first year the calendar layouts offer.
    BuildSteps(root, Localizer(), 2026);
    EXPECT_EQ(root.Caption, QString());
    EXPECT_EQ(root.Question, QStringLiteral("Wählen Sie Ihr Format"));
    EXPECT_EQ(root.Parent, nullptr);
    // ASSERT rather than EXPECT, because the cases below index into these eleven children.
    ASSERT_EQ(root.ChildCount(), 11);

    const QString gl = QStringLiteral("Wählen Sie Ihr Grundlayout");
    const QString jahr = QStringLiteral("Wählen Sie das gewünschte Jahr");
    // An empty Question marks a leaf. Code 0 marks a pure group; a calendar layout carries its
    // code and also has five year children.
    const struct {
        std::initializer_list<int> Path;
        const char* Caption;
        const char* Picture;
        QString Question;
        int Code;
        int Children;
    } cases[] = {
        {{0}, "Photo-Buch 10x15", "WIZ_QUARN_PB_10X15", {}, 101, 0},
        {{1}, "Photo-Buch A5", "WIZ_QUARN_PB_A5", "Photo-Buch A5 - " + gl, 0, 2},
        {{1, 0}, "Photo-Buch A5", "WIZ_PHOTOBOOK_8_5_ORNATA", "Photo-Buch A5 - " + gl, 0, 3},
        {{1, 0, 0}, "Ornata", "WIZ_PHOTOBOOK_8_5_ORNATA", {}, 31, 0},
        {{1, 0, 1}, "Lateo", "WIZ_PHOTOBOOK_8_5_LATEO", {}, 32, 0},
        {{1, 0, 2}, "Altivo", "WIZ_PHOTOBOOK_8_5_ALTIVO", {}, 33, 0},
        {{1, 1}, "Photo-Buch A5 randlos", "WIZ_PHOTOBOOK_8_5_FULLSIZE_R", "Photo-Buch A5 randlos - " + gl, 0, 4},
        {{1, 1, 0}, "Randlos", "WIZ_PHOTOBOOK_8_5_FULLSIZE_R", {}, 44, 0},
        {{1, 1, 1}, "Ornata", "WIZ_PHOTOBOOK_8_5_ORNATA_R", {}, 41, 0},
        {{1, 1, 2}, "Lateo", "WIZ_PHOTOBOOK_8_5_LATEO_R", {}, 42, 0},
        {{1, 1, 3}, "Altivo", "WIZ_PHOTOBOOK_8_5_ALTIVO_R", {}, 43, 0},
        {{2}, "Photo-Tischkalender A5", "WIZ_QUARN_PK_A5", "Photo-Tischkalender A5 - " + gl, 0, 3},
        {{2, 0}, "Layout 1", "WIZ_KALENDER_A5_1", jahr, 71, 5},
        {{2, 1}, "Layout 2", "WIZ_KALENDER_A5_2", jahr, 72, 5},
        {{2, 2}, "Layout 3", "WIZ_KALENDER_A5_3", jahr, 73, 5},
        {{3}, "Photo-Kalender A4", "WIZ_QUARN_PK_A4", "Photo-Kalender A4 - " + gl, 0, 4},
        {{3, 0}, "Layout 1", "WIZ_KALENDER_A4_1", jahr, 61, 5},
        {{3, 1}, "Layout 2", "WIZ_KALENDER_A4_2", jahr, 62, 5},
        {{3, 2}, "Layout 3", "WIZ_KALENDER_A4_3", jahr, 63, 5},
        {{3, 3}, "Layout 4", "WIZ_KALENDER_A4_4", jahr, 64, 5},
        {{4}, "DIN A4", "WIZ_QUARN_A4", "DIN A4 - " + gl, 0, 2},
        {{4, 0}, "DIN A4", "WIZ_QUARN_A4", {}, 81, 0},
        {{4, 1}, "DIN A4 randlos", "WIZ_QUARN_A4", {}, 82, 0},
        {{5}, "10x15 cm", "WIZ_QUARN_10X15", {}, 21, 0},
        {{6}, "13x18 cm", "WIZ_QUARN_13X18", {}, 22, 0},
        {{7}, "A4 (10x15)", "WIZ_QUARN_A4_10X15", {}, 102, 0},
        {{8}, "A4 (9x13)", "WIZ_QUARN_A4_9X13", {}, 103, 0},
        {{9}, "Flaschenetiketten", "WIZ_QUARN_FLASCHENETIKETT", {}, 104, 0},
        // No dash between the product and the question.
        {{10}, "Photo-Ballons", "WIZ_QUARN_BALLON", "Photo-Ballons " + gl, 0, 2},
        {{10, 0}, "Photo-Ballons rund", "WIZ_QUARN_BALLON_RUND", {}, 150, 0},
        {{10, 1}, "Photo-Ballons herzförmig", "WIZ_QUARN_BALLON_HERZ", {}, 151, 0},
    };
    for (const auto& c : cases) {
        const TWizzardStep* step = At(root, c.Path);
        ASSERT_NE(step, nullptr) << c.Caption;
        SCOPED_TRACE(PathOf(*step).toStdString());
        EXPECT_EQ(step->Caption, QString::fromUtf8(c.Caption));
        EXPECT_EQ(step->PictureName, QString::fromLatin1(c.Picture));
        EXPECT_EQ(step->Question, c.Question);
        EXPECT_EQ(step->ProductCode, c.Code);
        EXPECT_EQ(step->ChildCount(), c.Children);
        // IndexOf must find each step at the last index of its own path.
        EXPECT_EQ(step->Parent->IndexOf(step), *(c.Path.end() - 1));
    }
    // IndexOf searches direct children only.
    EXPECT_EQ(root.IndexOf(At(root, {1, 0})), -1); // a grandchild is no child
    EXPECT_EQ(root.IndexOf(nullptr), -1);
    // Index 11 is one past the eleven root entries; it and -1 both give null instead of failing.
    EXPECT_EQ(root.Child(11), nullptr);
    EXPECT_EQ(root.Child(-1), nullptr);
}

TEST_F(WizzardTest, CalendarLayoutsOfferFiveYearsFromTheClock)
{
    // 2099 checks that the list keeps counting past the century: 2099 to 2103.
    for (int year : {2026, 2099}) {
        TWizzardStep root;
        BuildSteps(root, Localizer(), year);
        int layouts = 0;
        ForEachStep(root, [&](const TWizzardStep& step) {
            // Year leaves share their layout's code but have no children, so only the layouts
            // themselves are counted.
            if (!IsCalendarProduct(step.ProductCode) || !step.HasChildren())
                return;
            ++layouts;
            SCOPED_TRACE(PathOf(step).toStdString());
            ASSERT_EQ(step.ChildCount(), 5);
            for (int i = 0; i < 5; ++i) {
                const TWizzardStep* y = step.Child(i);
                EXPECT_EQ(y->Caption, QString::number(year + i));
                EXPECT_EQ(y->Value, QString::number(year + i));
                EXPECT_EQ(y->ProductCode, step.ProductCode);
                EXPECT_EQ(y->PictureName, step.PictureName);
                EXPECT_FALSE(y->HasChildren());
            }
        });
        // Seven layouts: three under the desk calendar and four under the wall calendar.
        EXPECT_EQ(layouts, 7) << year;
    }
}

// The registered defaults alone (no language table at all) give the same
// catalogue as the German table, and never the placeholder.
TEST_F(WizzardTest, RegisteredDefaultsMatchTheGermanTable)
{
    TLocalizer bare;
    // A table source that never delivers, so no language table loads and only the registered
    // defaults answer.
    bare.TableSource = [](int, QByteArray*) { return false; };
    RegisterWizzardTexts(bare);
    TWizzardStep fromDefaults;
    BuildSteps(fromDefaults, bare, 2026);
    TWizzardStep fromTable;
    BuildSteps(fromTable, Localizer(), 2026);

    std::vector<const TWizzardStep*> a;
    std::vector<const TWizzardStep*> b;
    ForEachStep(fromDefaults, [&](const TWizzardStep& s) { a.push_back(&s); });
    ForEachStep(fromTable, [&](const TWizzardStep& s) { b.push_back(&s); });
    // Both trees are walked in the same order, so equal positions must hold equal steps.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->Caption, b[i]->Caption);
        EXPECT_EQ(a[i]->Question, b[i]->Question);
        EXPECT_FALSE(a[i]->Caption.contains(kNoDefault)) << PathOf(*a[i]).toStdString();
        EXPECT_FALSE(a[i]->Question.contains(kNoDefault)) << PathOf(*a[i]).toStdString();
    }
    // The product names the main window shows through the same section.
    for (const char* name : {"Photo-Kalender A4", "Photo-Ballon rund", "Photo-Ballon Herz", "10x15cm"})
        EXPECT_EQ(bare.Lookup(QuarnSection, QString::fromUtf8(name), kNoDefault), QString::fromUtf8(name));
}

TEST_F(WizzardTest, CatalogueInEnglish)
{
    // After switching to language 1, the texts below are expected in English.
    Localizer().SwitchLanguage(1);
    ASSERT_EQ(Localizer().CurrentLanguage, 1);
    TWizzardStep root;
    BuildSteps(root, Localizer(), 2026);
    ForEachStep(root, [&](const TWizzardStep& s) {
        EXPECT_FALSE(s.Caption.contains(kNoDefault)) << PathOf(s).toStdString();
        EXPECT_FALSE(s.Question.contains(kNoDefault)) << PathOf(s).toStdString();
    });
    EXPECT_EQ(root.Question, QStringLiteral("Choose your format"));
    // The balloon question keeps its missing dash in English too.
    EXPECT_EQ(At(root, {10})->Question, QStringLiteral("Photo balloons Choose your base layout"));
    // The product caption stays German while the question is translated.
    EXPECT_EQ(At(root, {1})->Question, QStringLiteral("Photo-Buch A5 - Choose your base layout"));
    EXPECT_EQ(At(root, {4, 1})->Caption, QStringLiteral("DIN A4 borderless"));
    EXPECT_EQ(At(root, {1, 1, 0})->Caption, QStringLiteral("Fullsize"));
    // The desk calendar's Layout 2, third year: 2026 + 2.
    EXPECT_EQ(At(root, {2, 1, 2})->Caption, QStringLiteral("2028"));
    // Product names as the main window shows them.
    EXPECT_EQ(Localizer().Lookup(QuarnSection, QStringLiteral("photo-ballon herz"), kNoDefault),
              QStringLiteral("Photo balloon heart"));
}

TEST(WizzardItemHeight, FitsTheRootEntriesIntoTheList)
{
    const struct {
        int Height, Count, Expected;
    } cases[] = {{300, 11, 27}, {300, 10, 30}, {300, 1, 30}, {300, 0, 30}, {300, 12, 25}, {0, 11, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(StepItemHeight(c.Height, c.Count), c.Expected) << c.Height << " / " << c.Count;
}

// Every leaf of the catalogue sets up its product with the page count and
// the name of its code.
TEST_F(WizzardTest, EveryLeafSetsUpItsProduct)
{
    // Listed in catalogue order, with the page count and the document name each code sets up.
    const struct {
        int Code;
        int Pages;
        const char* Name;
    } products[] = {
        {101, 25, "Photo-Buch 10x15"}, {31, 30, "Photo-Buch A5"},     {32, 30, "Photo-Buch A5"},
        {33, 30, "Photo-Buch A5"},     {44, 30, "Photo-Buch A5"},     {41, 30, "Photo-Buch A5"},
        {42, 30, "Photo-Buch A5"},     {43, 30, "Photo-Buch A5"},     {71, 12, "Photo-Tischkalender A5"},
        {72, 12, "Photo-Tischkalender A5"}, {73, 12, "Photo-Tischkalender A5"}, {61, 12, "Photo-Kalender A4"},
        {62, 12, "Photo-Kalender A4"}, {63, 12, "Photo-Kalender A4"}, {64, 12, "Photo-Kalender A4"},
        {81, 30, "DIN A4"},            {82, 30, "DIN A4"},            {21, 50, "10x15cm"},
        {22, 50, "13x18 cm"},          {102, 20, "A4 (10x15)"},       {103, 20, "A4 (9x13)"},
        {104, 20, "Flaschenetiketten"}, {150, 10, "Photo-Ballon rund"}, {151, 10, "Photo-Ballon Herz"},
    };
    TWizzardStep root;
    BuildSteps(root, Localizer(), 2026);
    std::vector<int> leafCodes;
    ForEachStep(root, [&](const TWizzardStep& s) {
        // The five year leaves of a layout follow one another with the same code. Only consecutive
        // repeats are skipped, so each layout is recorded once.
        if (!s.HasChildren() && !leafCodes.empty() && leafCodes.back() == s.ProductCode)
            return; // the other years of a layout
        if (!s.HasChildren())
            leafCodes.push_back(s.ProductCode);
    });
    // 24 products: every leaf code of the catalogue exactly once.
    ASSERT_EQ(leafCodes.size(), std::size(products));
    for (std::size_t i = 0; i < leafCodes.size(); ++i) {
        const auto& p = products[i];
        SCOPED_TRACE(p.Code);
        EXPECT_EQ(leafCodes[i], p.Code); // catalogue order
        EXPECT_EQ(ProductPageCount(p.Code), p.Pages);
        TFBDocument doc;
        // The prior state lets the test see that the set-up clears the file name.
        doc.Modified = true;
        doc.FileName = QStringLiteral("/tmp/alt.tpb");
        // The same year goes to every code; only the calendar codes have years to choose.
        ASSERT_TRUE(FinishWithProduct(doc, p.Code, QStringLiteral("2027")));
        EXPECT_EQ(doc.Pages.Count(), p.Pages);
        EXPECT_EQ(doc.Dokumentname, QString::fromUtf8(p.Name));
        EXPECT_TRUE(doc.FileName.isEmpty());
    }
}

// These are group code 0, codes just outside the offered ranges, -1, and calendar codes with an
// empty, non-numeric, zero or negative year. Each must return false without touching pages, name
// or Modified.
TEST_F(WizzardTest, UnofferedCodesAndBadYearsLeaveTheDocumentAlone)
{
    const struct {
        int Code;
        const char* Year;
    } cases[] = {{0, "2026"}, {45, "2026"}, {65, "2026"}, {74, "2026"}, {105, "2026"}, {-1, ""},
                 {72, ""},    {72, "abc"},  {61, "0"},    {64, "-3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        TFBDocument doc;
        // A three-page document of code 81 as the existing state that must survive.
        ApplyProductSetup(doc, 81, 3, 0);
        doc.Dokumentname = QStringLiteral("Urlaub");
        doc.Modified = true;
        EXPECT_FALSE(FinishWithProduct(doc, c.Code, QString::fromLatin1(c.Year)));
        EXPECT_EQ(doc.Pages.Count(), 3);
        EXPECT_EQ(doc.Dokumentname, QStringLiteral("Urlaub"));
        EXPECT_TRUE(doc.Modified);
    }
    TFBDocument doc;
    doc.Dokumentname = QStringLiteral("Urlaub");
    // An unknown code leaves the name as it was.
    SetProductName(doc, 99);
    EXPECT_EQ(doc.Dokumentname, QStringLiteral("Urlaub"));
}

TEST_F(WizzardTest, NavigationDescendsGoesBackAndFinishes)
{
    TDateiNeuWizzard wiz(Localizer(), 2026);
    TWizzardStep& root = wiz.Root();
    EXPECT_EQ(wiz.CurrentLevel(), &root);
    EXPECT_EQ(wiz.SelectedIndex(), 0);
    EXPECT_FALSE(wiz.CanGoBack());
    // Back on the root level fails and stays put.
    EXPECT_FALSE(wiz.Zurueck());
    EXPECT_EQ(wiz.CurrentLevel(), &root);
    // The caption follows the selected step: "OK" for a leaf, "Weiter >>" for a step with
    // children.
    EXPECT_EQ(wiz.WeiterCaption(Localizer()), QStringLiteral("OK")); // Photo-Buch 10x15 is a leaf

    wiz.SelectIndex(2);
    EXPECT_EQ(wiz.WeiterCaption(Localizer()), QStringLiteral("Weiter >>"));
    // An out-of-range index is ignored, and the selection stays at 2.
    wiz.SelectIndex(11); // out of range: unchanged
    EXPECT_EQ(wiz.SelectedIndex(), 2);

    TFBDocument doc;
    // Descending resets the selection to the first entry of the new level.
    EXPECT_EQ(wiz.Weiter(&doc), TDateiNeuWizzard::TWeiterResult::Descended);
    EXPECT_EQ(wiz.CurrentLevel()->Caption, QStringLiteral("Photo-Tischkalender A5"));
    EXPECT_EQ(wiz.SelectedIndex(), 0);
    EXPECT_TRUE(wiz.CanGoBack());
    wiz.SelectIndex(1);
    EXPECT_EQ(wiz.Weiter(&doc), TDateiNeuWizzard::TWeiterResult::Descended);
    EXPECT_EQ(wiz.CurrentLevel()->Caption, QStringLiteral("Layout 2"));
    EXPECT_EQ(doc.Pages.Count(), 0); // nothing set up while browsing

    // Back keeps the step that was left selected, on every level.
    EXPECT_TRUE(wiz.Zurueck());
    EXPECT_EQ(wiz.CurrentLevel()->Caption, QStringLiteral("Photo-Tischkalender A5"));
    EXPECT_EQ(wiz.SelectedIndex(), 1);
    EXPECT_TRUE(wiz.Zurueck());
    EXPECT_EQ(wiz.CurrentLevel(), &root);
    EXPECT_EQ(wiz.SelectedIndex(), 2);

    // Index 2 is still selected on the root, so this re-enters the desk calendar.
    EXPECT_EQ(wiz.Weiter(&doc), TDateiNeuWizzard::TWeiterResult::Descended);
    wiz.SelectIndex(1);
    EXPECT_EQ(wiz.Weiter(&doc), TDateiNeuWizzard::TWeiterResult::Descended);
    wiz.SelectIndex(2);
    ASSERT_EQ(wiz.SelectedStep()->Caption, QStringLiteral("2028"));
    EXPECT_EQ(wiz.WeiterCaption(Localizer()), QStringLiteral("OK"));
    // Without a document, a leaf cannot finish: Nothing is returned and the selection stays.
    EXPECT_EQ(wiz.Weiter(nullptr), TDateiNeuWizzard::TWeiterResult::Nothing);
    EXPECT_EQ(wiz.SelectedIndex(), 2);
    EXPECT_EQ(wiz.Weiter(&doc), TDateiNeuWizzard::TWeiterResult::Finished);

    EXPECT_EQ(doc.Dokumentname, QStringLiteral("Photo-Tischkalender A5"));
    EXPECT_EQ(doc.LayoutStil, 11); // desk calendar line, layout 2
    EXPECT_TRUE(doc.NurEinLayoutStil);
    ASSERT_EQ(doc.Pages.Count(), 12);
    // Each of the twelve pages holds one calendar element, for month p + 1 of 2028.
    for (int p = 0; p < 12; ++p) {
        const TFBPage* page = doc.Pages.Items(p);
        ASSERT_EQ(page->Kalenderlist.Count(), 1);
        const auto* k = static_cast<const TFBKalenderElement*>(page->Kalenderlist.Items(0));
        EXPECT_EQ(k->KalenderData().Jahr(), 2028);
        EXPECT_EQ(k->KalenderData().Monat(), p + 1);
    }
}

TEST(WizzardPictures, NamesAreCaseFreeAndAMissingOneIsAnError)
{
    TWizzardStep step;
    // A step without a picture name falls back to WIZ_START.
    EXPECT_EQ(step.EffectivePictureName(), QStringLiteral("WIZ_START"));
    step.PictureName = QStringLiteral("wiz_Quarn_a4");
    // Names are upper-cased, and the resource path is ":/images/wizard/<NAME>.jpg".
    EXPECT_EQ(step.EffectivePictureName(), QStringLiteral("WIZ_QUARN_A4"));
    EXPECT_EQ(WizzardPictureResource(QStringLiteral("wiz_quarn_a4")),
              QStringLiteral(":/images/wizard/WIZ_QUARN_A4.jpg"));
    // A name with no built-in resource throws instead of giving an empty image.
    EXPECT_THROW(LoadWizzardPicture(QStringLiteral("WIZ_NO_SUCH_PRODUCT")), Exception);
}

// The pictures are generated into the resources; every name the catalogue
// shows must be built in and decode to the display size.
TEST_F(WizzardTest, EveryCataloguePictureIsBuiltIn)
{
    TWizzardStep root;
    BuildSteps(root, Localizer(), 2026);
    // 28 names: WIZ_START plus the 27 distinct pictures of the catalogue. Pictures shared by
    // several steps, such as WIZ_QUARN_A4 or a layout's years, appear once.
    const QStringList names = WizzardPictureNames(root);
    EXPECT_EQ(names.first(), QStringLiteral("WIZ_START"));
    EXPECT_EQ(names.size(), 28);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QImage image;
        try {
            // Lower case also exercises the case-free lookup.
            image = LoadWizzardPicture(name.toLower());
        } catch (const Exception& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        // Every picture must be 400x300 and stored as JPEG.
        EXPECT_EQ(image.size(), QSize(400, 300));
        EXPECT_EQ(QImageReader(WizzardPictureResource(name)).format(), QByteArray("jpeg"));
    }
}

} // namespace
