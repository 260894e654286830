// Saving and opening projects: keys, defaults, version upgrades, hostile
// files and crash-safe saving.

#include "base/InfoAusgabe.h"
#include "calendar/Kalender.h"
#include "i18n/Localizer.h"
#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using TWriter = std::function<void(TCustomDataFile&)>;

// A project file's bytes made by a writer, held in memory.
QByteArray MakeFile(const TWriter& write)
{
    // QBuffer writes straight into bytes. The inner scope destroys the data file before bytes is
    // returned, so anything it writes when it is destroyed is already in the result.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    {
        TMemoryDataFile file(buffer);
        write(file);
    }
    return bytes;
}

// The bytes are taken by value because QBuffer needs a non-const array to point at. The caller's
// array stays untouched, and the buffer is opened read-only.
void Load(TFBDocument& doc, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMemoryDataFile file(buffer);
    // Loading from a data file rather than a path leaves FileName empty. The round-trip test
    // checks this, even when FileName held text before the load.
    doc.LoadFromFile(file);
}

// Uses the same in-memory writer as MakeFile, so two saves can be compared byte for byte. The
// round-trip test's last check relies on this.
QByteArray Save(const TFBDocument& doc)
{
    return MakeFile([&](TCustomDataFile& f) { doc.SaveToFile(f); });
}

// An unopenable file gives an empty array rather than an error. A missing golden file therefore
// shows up as the isEmpty assertion, which prints its path.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The start document of the program: a borderless A4 page filled by one
// frame.
void MakeDefaultEmptyDocument(TFBDocument& doc)
{
    // Clear first, so the result does not depend on anything Doc held before.
    doc.Clear();
    doc.PrintSetting = 10;
    doc.PrintBorderless = true;
    doc.Layouttypen = LayoutTypBit(ltDINA4Randlos);
    doc.SetShadows(false);
    TFBPage* page = AddPage(doc);
    // 105 and 148.5 are half of 210 and 297, so a frame centred there with that size covers the
    // whole A4 page.
    AddElement<TFBPictureElement>(page, 105, 148.5f, 210, 297);
}

QString GoldenFile()
{
    // LUMARBO_TESTS_DIR is a string literal joined to the relative path at compile time.
    return QStringLiteral(LUMARBO_TESTS_DIR "/model/data/DefaultEmpty.tpb");
}

// Collects progress texts in the order they arrive and ignores status texts. CloseProgress adds
// "<end>" as a marker, so a test can check that progress was closed after the last step.
class RecordingOutput : public IInfoOutput {
public:
    QStringList Texts;
    void SetStatusText(const QString&) override {}
    void ShowProgress(const QString& text) override { Texts << text; }
    void CloseProgress() override { Texts << QStringLiteral("<end>"); }
};

// Members are built in declaration order. Services therefore exists before Doc is built and is
// destroyed only after Doc.
class ProjectFileTest : public ::testing::Test {
protected:
    TTestServices Services;
    TFBDocument Doc;
};

} // namespace

TEST_F(ProjectFileTest, DefaultEmptyDocumentMatchesGoldenFile)
{
    // Golden-file test: the program's start document must save to exactly the stored bytes and
    // load back as one page holding one frame.
    MakeDefaultEmptyDocument(Doc);
    const QString name = Services.TempPath(QStringLiteral("default.tpb"));
    Doc.SaveToFile(name);
    const QByteArray written = ReadAll(name);
    // With LUMARBO_WRITE_GOLDEN set, this run's bytes overwrite the golden file before the
    // comparison. That run then compares the file against itself and always passes.
    if (qEnvironmentVariableIsSet("LUMARBO_WRITE_GOLDEN")) {
        QFile out(GoldenFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(written);
    }
    const QByteArray golden = ReadAll(GoldenFile());
    // ASSERT rather than EXPECT: comparing against an empty array would only hide that the golden
    // file is missing.
    ASSERT_FALSE(golden.isEmpty()) << GoldenFile().toStdString();
    EXPECT_EQ(written, golden);

    TFBDocument back;
    // Loading by path, unlike Load from bytes, records the name in FileName.
    back.LoadFromFile(name);
    EXPECT_EQ(back.Layouttypen, LayoutTypBit(ltDINA4Randlos));
    EXPECT_EQ(back.FileName, name);
    ASSERT_EQ(back.Pages.Count(), 1);
    EXPECT_EQ(back.Pages.Items(0)->Piclist.Count(), 1);
}

TEST_F(ProjectFileTest, RoundTripKeepsEveryField)
{
    // Every field gets a value different from its read default. A field the writer skips then
    // reads back as the default and fails its check.
    Doc.ScreenMode = 1;
    Doc.DocType = 1;
    Doc.PictureShadowsAllowed = false;
    Doc.PrintPaperName = QStringLiteral("13x18 cm");
    Doc.PrintPaperType = QStringLiteral("Matt \u2013 \u00fcberall"); // beyond Windows-1252 as well
    // Fractional values with several digits catch a float stored with too little precision, since
    // EXPECT_EQ demands exact equality after loading.
    Doc.PageWidth = 148.123f;
    Doc.PageHeight = 209.987f;
    Doc.Stegbreite = 2.345f;
    Doc.Umschlagbreite = 3.21f;
    // A negative paper size checks that signed integers survive the file.
    Doc.PrintPaperSize = -2;
    Doc.PrintPaperWidth = 130.1f;
    Doc.PrintPaperHeight = 180.7f;
    Doc.PrintSetting = 15;
    Doc.Dokumentname = QStringLiteral("Photo-Buch A5");
    Doc.PicturesHaveShadows = false;
    Doc.PrintBorderless = true;
    Doc.Layouttypen = LayoutTypBit(ltPhotoBook85) | LayoutTypBit(ltKalenderA6);
    Doc.LayoutSubTyp = QStringLiteral("Altivo R");
    Doc.LayoutStil = 7;
    Doc.ScreenQuerformatWinkel = -90.5f;
    Doc.NurEinLayoutStil = true;
    Doc.Feiertage.Add(QStringLiteral("Neujahr"), QStringLiteral(", "), QDate(2025, 1, 1));
    Doc.Geburtstage.Add(QStringLiteral("Anna"), QStringLiteral(", "), QDate(2025, 3, 7));

    TFBPage* p0 = AddPage(Doc);
    TFBPage* p1 = AddPage(Doc);
    TFBPage* p2 = AddPage(Doc);
    p1->Seitenausrichtung = 1;
    p1->Seitenfarbe = 0x123456;
    p1->CustomLayoutStil = 3;
    auto* a = AddElement<TFBPictureElement>(p1, 140.25f, 100.5f, 20.125f, 30.75f);
    a->Angle = 12.5f;
    a->RegionTyp = 2;
    a->SetSolidColor(0x00FF00);
    a->SetZoom(2.5f);
    a->SetOffsetX(0.25f);
    a->SetOffsetY(0.875f);
    a->SetBorderWidth(0.7f);
    a->SetBorderColor(0xABCDEF);
    // An empty frame must load back as a frame without a picture.
    AddElement<TFBPictureElement>(p1, 10, 10, 10, 10); // empty
    auto* b = AddElement<TFBPictureElement>(p2, 8, 100.5f, 20, 30.75f);
    // a and b are joined in one link, and a->Sync() is expected to make b show a's picture. After
    // loading, both frames hold a's index and the store counts 2 holders for it.
    TFBPictureLink* link = Doc.AddPictureLink();
    link->Add(a);
    link->Add(b);
    a->Sync();
    auto* cal = AddElement<TFBKalenderElement>(p0, 70, 160, 120, 80);
    cal->Angle = -3;
    cal->KalenderData().SetMonat(8);
    cal->KalenderData().SetJahr(2031);
    cal->KalenderData().Typ = kt2WochenVertical;
    cal->KalenderData().Color = 0x00AABB;
    auto* text = AddElement<TFBTextElement>(p2, 50, 60, 70, 20);
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Gr\u00fc\u00dfe} \u20ac}");
    text->SetRTF(rtf);
    text->SetHasShadow(true);
    text->SetHorzAlign(3);
    text->SetVertAlign(2);
    auto* clip = AddElement<TFBClipartElement>(p2, 20, 30, 40, 50);
    // After SetRefIndex the clip holds the bitmap, and DecRefCount drops the reference AddBitmap
    // returned. The clip is then the only holder, matching the loaded count of 1.
    const int clipRef = Doc.Bildmanager().AddBitmap(QImage(10, 10, QImage::Format_ARGB32));
    clip->SetRefIndex(clipRef);
    Doc.Bildmanager().DecRefCount(clipRef);
    // 5 is the version every load reports (see the header-only test). Saving back and Doc can then
    // give identical bytes.
    Doc.DocVersion = 5;

    const QByteArray saved = Save(Doc);
    // With LUMARBO_PROJECT_SEEDS set, the saved bytes are also written to every-element.tpb in
    // that folder for use outside this test.
    if (const QString seeds = qEnvironmentVariable("LUMARBO_PROJECT_SEEDS"); !seeds.isEmpty()) {
        QFile seed(QDir(seeds).filePath(QStringLiteral("every-element.tpb")));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(saved);
    }
    TFBDocument back;
    // A non-empty FileName before the load proves that loading from a data file clears it rather
    // than leaving it alone.
    back.FileName = QStringLiteral("stays empty");
    Load(back, saved);

    EXPECT_EQ(back.ScreenMode, 1);
    EXPECT_EQ(back.DocType, 1);
    EXPECT_FALSE(back.PictureShadowsAllowed);
    // A freshly loaded document counts as unmodified.
    EXPECT_FALSE(back.Modified);
    EXPECT_TRUE(back.FileName.isEmpty());
    EXPECT_EQ(back.PrintPaperName, Doc.PrintPaperName);
    EXPECT_EQ(back.PrintPaperType, Doc.PrintPaperType);
    EXPECT_EQ(back.PageWidth, Doc.PageWidth);
    EXPECT_EQ(back.PageHeight, Doc.PageHeight);
    EXPECT_EQ(back.Stegbreite, Doc.Stegbreite);
    EXPECT_EQ(back.Umschlagbreite, Doc.Umschlagbreite);
    EXPECT_EQ(back.PrintPaperSize, -2);
    EXPECT_EQ(back.PrintPaperWidth, Doc.PrintPaperWidth);
    EXPECT_EQ(back.PrintPaperHeight, Doc.PrintPaperHeight);
    EXPECT_EQ(back.PrintSetting, 15);
    EXPECT_EQ(back.Dokumentname, Doc.Dokumentname);
    EXPECT_FALSE(back.PicturesHaveShadows);
    EXPECT_TRUE(back.PrintBorderless);
    EXPECT_EQ(back.DocVersion, 5);
    EXPECT_EQ(back.Layouttypen, Doc.Layouttypen);
    EXPECT_EQ(back.LayoutSubTyp, Doc.LayoutSubTyp);
    EXPECT_EQ(back.LayoutStil, 7);
    EXPECT_EQ(back.ScreenQuerformatWinkel, Doc.ScreenQuerformatWinkel);
    EXPECT_TRUE(back.NurEinLayoutStil);
    ASSERT_EQ(back.Feiertage.Count(), 1);
    EXPECT_EQ(back.Feiertage.Items(0).Text, QStringLiteral("Neujahr"));
    ASSERT_EQ(back.Geburtstage.Count(), 1);
    EXPECT_EQ(back.Geburtstage.Items(0).Datum, QDate(2025, 3, 7));

    ASSERT_EQ(back.Pages.Count(), 3);
    const TFBPage* q1 = back.Pages.Items(1);
    EXPECT_EQ(q1->Seitenausrichtung, 1);
    EXPECT_EQ(q1->Seitenfarbe, 0x123456u);
    EXPECT_EQ(q1->CustomLayoutStil, 3);
    ASSERT_EQ(q1->Piclist.Count(), 2);
    const TFBPictureElement* a2 = Frame(q1, 0);
    EXPECT_EQ(a2->CenterX, a->CenterX);
    EXPECT_EQ(a2->CenterY, a->CenterY);
    EXPECT_EQ(a2->Width, a->Width);
    EXPECT_EQ(a2->Height, a->Height);
    EXPECT_EQ(a2->Angle, a->Angle);
    EXPECT_EQ(a2->RegionTyp, 2);
    EXPECT_FALSE(a2->CanZoomAndTrack);
    EXPECT_EQ(a2->Zoom(), 2.5f);
    EXPECT_EQ(a2->OffsetX(), 0.25f);
    EXPECT_EQ(a2->OffsetY(), 0.875f);
    EXPECT_EQ(a2->BorderWidth(), 0.7f);
    EXPECT_EQ(a2->BorderColor(), 0xABCDEFu);
    EXPECT_EQ(a2->RefIndex(), a->RefIndex());
    EXPECT_FALSE(Frame(q1, 1)->HasPicture());
    const TFBPage* q2 = back.Pages.Items(2);
    // Links are rebuilt as pointers into the loaded pages, not into Doc. Each member frame's Link
    // points back at its link object.
    ASSERT_EQ(back.PictureLinks.size(), 1u);
    ASSERT_EQ(back.PictureLinks[0]->List.size(), 2u);
    EXPECT_EQ(back.PictureLinks[0]->List[0], a2);
    EXPECT_EQ(back.PictureLinks[0]->List[1], Frame(q2, 0));
    EXPECT_EQ(Frame(q2, 0)->Link, back.PictureLinks[0].get());
    EXPECT_EQ(Frame(q2, 0)->RefIndex(), a->RefIndex());

    ASSERT_EQ(back.Pages.Items(0)->Kalenderlist.Count(), 1);
    auto* cal2 = static_cast<TFBKalenderElement*>(back.Pages.Items(0)->Kalenderlist.Items(0));
    EXPECT_EQ(cal2->Angle, -3.0f);
    EXPECT_EQ(cal2->KalenderData().Monat(), 8);
    EXPECT_EQ(cal2->KalenderData().Jahr(), 2031);
    EXPECT_EQ(cal2->KalenderData().Typ, kt2WochenVertical);
    EXPECT_EQ(cal2->KalenderData().Color, 0x00AABBu);

    // Free elements keep their saved order: the text element first, then the clip-art element.
    ASSERT_EQ(q2->Elementlist.Count(), 2);
    auto* text2 = dynamic_cast<TFBTextElement*>(q2->Elementlist.Items(0));
    ASSERT_NE(text2, nullptr);
    EXPECT_EQ(text2->RTF(), rtf);
    EXPECT_TRUE(text2->HasShadow());
    EXPECT_EQ(text2->HorzAlign(), 3);
    EXPECT_EQ(text2->VertAlign(), 2);
    auto* clip2 = dynamic_cast<TFBClipartElement*>(q2->Elementlist.Items(1));
    ASSERT_NE(clip2, nullptr);
    EXPECT_EQ(clip2->RefIndex(), clipRef);
    EXPECT_EQ(clip2->Width, 40.0f);

    ASSERT_NE(back.Bildmanager().Find(a->RefIndex()), nullptr);
    // Picture counts come out as the number of holders in the loaded document: 2 for the linked
    // pair, 1 for the clip art.
    EXPECT_EQ(back.Bildmanager().Find(a->RefIndex())->RefCount, 2);
    EXPECT_EQ(back.Bildmanager().Find(clipRef)->RefCount, 1);

    // Saved again, the file is the same.
    EXPECT_EQ(Save(back), Save(Doc));
}

TEST_F(ProjectFileTest, HeaderOnlyFileGivesOneEmptyPageWithReadDefaults)
{
    // An empty writer gives the smallest file the data file can make. Every value checked below is
    // therefore the reader's default.
    Load(Doc, MakeFile([](TCustomDataFile&) {}));
    ASSERT_EQ(Doc.Pages.Count(), 1);
    EXPECT_EQ(Doc.Pages.Items(0)->Seitenfarbe, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(Doc.PageWidth, 148.5f);
    EXPECT_FLOAT_EQ(Doc.PageHeight, 210);
    EXPECT_EQ(Doc.ScreenMode, 1);
    EXPECT_EQ(Doc.DocType, 1);
    EXPECT_EQ(Doc.PrintSetting, 0);
    // Without a Layouttypen key, every layout type is allowed.
    EXPECT_EQ(Doc.Layouttypen, AllLayoutTypen);
    EXPECT_EQ(Doc.PrintPaperName, QStringLiteral("ID_DINA4"));
    // The paper type stays a key, translated only where it is shown.
    EXPECT_EQ(Doc.PrintPaperType, QStringLiteral("ID_Photopapier_gl\u00e4nzend"));
    EXPECT_EQ(Doc.PrintPaperTypeText(), QStringLiteral("Photopapier gl\u00e4nzend"));
    EXPECT_TRUE(Doc.PicturesHaveShadows);
    EXPECT_FLOAT_EQ(Doc.ScreenQuerformatWinkel, 90);
    // No DocVersion was stored, yet the loaded document reports 5.
    EXPECT_EQ(Doc.DocVersion, 5);
    EXPECT_TRUE(Doc.PictureLinks.empty());

    // A missed lookup that an earlier version wrote is not carried on.
    Load(Doc, MakeFile([](TCustomDataFile& f) {
        // The value written is TLocalizer::NoDefault itself. The reader must replace it with the
        // default paper-type key instead of keeping it.
        f.WriteString(QStringLiteral("Doc"), QStringLiteral("PrintPaperType"),
                      QString::fromLatin1(TLocalizer::NoDefault));
    }));
    EXPECT_EQ(Doc.PrintPaperType, QStringLiteral("ID_Photopapier_gl\u00e4nzend"));

    // Without "Doc/Pages" the one page still reads record 0.
    Load(Doc, MakeFile([](TCustomDataFile& f) {
        // Only page and frame records are written. A frame record with just a class name gets the
        // frame defaults checked below; a RefIndex of -1 means the frame shows no picture.
        f.WriteInteger(QStringLiteral("Doc/Pages/Page0"), QStringLiteral("Seitenfarbe"), 0x00FF00);
        f.WriteInteger(QStringLiteral("Doc/Pages/Page0/Piclist"), QStringLiteral("Anzahl"), 1);
        f.WriteString(QStringLiteral("Doc/Pages/Page0/Piclist/Pic0"), QStringLiteral("Classname"),
                      QStringLiteral("TFBPictureElement"));
    }));
    ASSERT_EQ(Doc.Pages.Count(), 1);
    EXPECT_EQ(Doc.Pages.Items(0)->Seitenfarbe, 0x00FF00u);
    ASSERT_EQ(Doc.Pages.Items(0)->Piclist.Count(), 1);
    const TFBPictureElement* f = Frame(Doc.Pages.Items(0), 0);
    EXPECT_FLOAT_EQ(f->CenterX, 10);
    EXPECT_FLOAT_EQ(f->Width, 10);
    EXPECT_TRUE(f->CanZoomAndTrack);
    EXPECT_FLOAT_EQ(f->Zoom(), 1);
    EXPECT_EQ(f->RefIndex(), -1);
}

TEST_F(ProjectFileTest, LayouttypenKey)
{
    // Table of stored Layouttypen values and the bits they must load as.
    struct Case {
        const char* Stored; // nullptr: key absent
        TFBLayoutTypen Expected;
    };
    // Absent and empty both mean all types, and "[]" means none. Names match regardless of case.
    // Reading stops at the first unknown name: ltKalenderA5, which comes after ltWhatever, is
    // lost, and only ltKalenderA4 remains.
    const Case cases[] = {
        {nullptr, AllLayoutTypen},
        {"", AllLayoutTypen},
        {"[]", 0},
        {"[ltdina4randlos]", LayoutTypBit(ltDINA4Randlos)},
        {"[ltKalenderA4, ltWhatever, ltKalenderA5]", LayoutTypBit(ltKalenderA4)},
    };
    for (const Case& c : cases) {
        Load(Doc, MakeFile([&](TCustomDataFile& f) {
            // The key is written only when Stored is non-null, so the first case really has no
            // key.
            if (c.Stored)
                f.WriteString(QStringLiteral("Doc"), QStringLiteral("Layouttypen"), QString::fromLatin1(c.Stored));
        }));
        EXPECT_EQ(Doc.Layouttypen, c.Expected) << (c.Stored ? c.Stored : "(absent)");
    }
}

TEST_F(ProjectFileTest, OldVersionsAreBroughtUpToDate)
{
    // Each row is a stored file (version, document name, sub-type, stored print setting and style,
    // whether page 0 has a calendar) and the values it must load as.
    struct Case {
        int Version;
        const char* Dokumentname;
        const char* LayoutSubTyp;
        int StoredPrintSetting, StoredLayoutStil;
        bool CalendarOnFirstPage;
        int PrintSetting, LayoutStil;
        bool NurEinLayoutStil;
    };
    // Version 1 changes a stored print setting of 9 according to a case-sensitive match in the
    // document name: the first three names give 2, 3 and 1, while "photobook" keeps 9. Version 2
    // changes the style by sub-type: "Ornata R" turns 0 into 1, "Layout 2" turns 3 into 11, and
    // other sub-types keep their style. Version 3 changes neither. Only a version-4 file with a
    // calendar on its first page gets NurEinLayoutStil true.
    const Case cases[] = {
        {1, "Photobook 8:5", "", 9, 0, false, 2, 0, false},
        {1, "10x15 Singles", "", 9, 0, false, 3, 0, false},
        {1, "Miravel A5", "", 9, 0, false, 1, 0, false},
        {1, "photobook", "", 9, 0, false, 9, 0, false}, // containment is case-sensitive
        {2, "Photobook", "Ornata R", 4, 0, false, 4, 1, false},
        {2, "", "Layout 2", 0, 3, false, 0, 11, false},
        {2, "", "Sonstwas", 0, 6, false, 0, 6, false},
        {3, "", "Ornata", 0, 4, false, 0, 4, false},
        {4, "", "", 7, 0, true, 7, 0, true},
        {5, "", "", 7, 0, true, 7, 0, false},
        {4, "", "", 7, 0, false, 7, 0, false},
    };
    for (const Case& c : cases) {
        Load(Doc, MakeFile([&](TCustomDataFile& f) {
            const QString doc = QStringLiteral("Doc");
            f.WriteInteger(doc, QStringLiteral("DocVersion"), c.Version);
            f.WriteString(doc, QStringLiteral("Dokumentname"), QString::fromLatin1(c.Dokumentname));
            f.WriteInteger(doc, QStringLiteral("PrintSetting"), c.StoredPrintSetting);
            f.WriteString(doc, QStringLiteral("LayoutSubTyp"), QString::fromLatin1(c.LayoutSubTyp));
            f.WriteInteger(doc, QStringLiteral("LayoutStil"), c.StoredLayoutStil);
            f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 1);
            // The calendar record is written only for rows that ask for it, since the version-4
            // rule depends on it.
            if (c.CalendarOnFirstPage) {
                f.WriteInteger(QStringLiteral("Doc/Pages/Page0/Kalenderlist"), QStringLiteral("Anzahl"), 1);
                f.WriteString(QStringLiteral("Doc/Pages/Page0/Kalenderlist/Kalender0"), QStringLiteral("Classname"),
                              QStringLiteral("TFBKalenderElement"));
            }
        }));
        // The trace names the row, because the loop's checks alone would not show which case
        // failed.
        SCOPED_TRACE(testing::Message() << "version " << c.Version << " " << c.Dokumentname << " / "
                                        << c.LayoutSubTyp);
        EXPECT_EQ(Doc.PrintSetting, c.PrintSetting);
        EXPECT_EQ(Doc.LayoutStil, c.LayoutStil);
        EXPECT_EQ(Doc.NurEinLayoutStil, c.NurEinLayoutStil);
        EXPECT_EQ(Doc.DocVersion, 5);
        // The flag set by the version-4 rule must survive being saved as version 5, a version to
        // which that rule no longer applies.
        TFBDocument again;
        Load(again, Save(Doc));
        EXPECT_EQ(again.DocVersion, 5);
        EXPECT_EQ(again.NurEinLayoutStil, c.NurEinLayoutStil);
    }
}

TEST_F(ProjectFileTest, LinkMembersMustNameAFreeFrame)
{
    // Two pages with one frame each, and two links whose member records point at frames by page
    // and frame index.
    Load(Doc, MakeFile([](TCustomDataFile& f) {
        f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 2);
        for (int p = 0; p < 2; ++p) {
            const QString list = QStringLiteral("Doc/Pages/Page%1/Piclist").arg(p);
            f.WriteInteger(list, QStringLiteral("Anzahl"), 1);
            f.WriteString(list + QStringLiteral("/Pic0"), QStringLiteral("Classname"),
                          QStringLiteral("TFBPictureElement"));
        }
        f.WriteInteger(QStringLiteral("Doc/PictureLinkList"), QStringLiteral("Anzahl"), 2);
        // Walking the members of link 0: {3,0} names a page that does not exist, so it is dropped;
        // {0,0} is taken; {1,5} has no such frame; the repeated {0,0} is already linked; {-1,0}
        // and {1,-1} are negative; {1,0} is taken. Two members remain, in file order.
        const int members[][2] = {{3, 0}, {0, 0}, {1, 5}, {0, 0}, {-1, 0}, {1, -1}, {1, 0}};
        const QString l0 = QStringLiteral("Doc/PictureLinkList/Link0/List");
        f.WriteInteger(l0, QStringLiteral("Anzahl"), int(std::size(members)));
        for (std::size_t j = 0; j < std::size(members); ++j) {
            f.WriteInteger(l0 + QStringLiteral("/Pic%1").arg(j), QStringLiteral("PageIndex"), members[j][0]);
            f.WriteInteger(l0 + QStringLiteral("/Pic%1").arg(j), QStringLiteral("PicIndex"), members[j][1]);
        }
        const QString l1 = QStringLiteral("Doc/PictureLinkList/Link1/List");
        f.WriteInteger(l1, QStringLiteral("Anzahl"), 1);
        // Link 1's only member is frame 0 of page 0, which link 0 already holds, so link 1 ends up
        // empty but still exists.
        f.WriteInteger(l1 + QStringLiteral("/Pic0"), QStringLiteral("PageIndex"), 0);
        f.WriteInteger(l1 + QStringLiteral("/Pic0"), QStringLiteral("PicIndex"), 0);
    }));
    ASSERT_EQ(Doc.PictureLinks.size(), 2u);
    const auto& first = Doc.PictureLinks[0]->List;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], Frame(Doc.Pages.Items(0), 0));
    EXPECT_EQ(first[1], Frame(Doc.Pages.Items(1), 0));
    EXPECT_TRUE(Doc.PictureLinks[1]->List.empty()); // its only member is already linked
}

TEST_F(ProjectFileTest, HostileValuesFallBackToDefaults)
{
    // Each value written below is out of range or unreadable, and the checks after loading expect
    // its read default in its place.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Load(Doc, MakeFile([&](TCustomDataFile& f) {
        const QString doc = QStringLiteral("Doc");
        f.WriteFloat(doc, QStringLiteral("PageWidth"), nan);
        // A finite but huge 1e30 is refused just like NaN and infinity.
        f.WriteFloat(doc, QStringLiteral("PageHeight"), 1e30);
        f.WriteFloat(doc, QStringLiteral("Stegbreite"), -inf);
        f.WriteFloat(doc, QStringLiteral("ScreenQuerformatWinkel"), inf);
        f.WriteInteger(doc, QStringLiteral("ScreenMode"), 7);
        f.WriteInteger(doc, QStringLiteral("DocType"), 300);
        f.WriteInteger(doc, QStringLiteral("PrintSetting"), 18);
        f.WriteInteger(doc, QStringLiteral("LayoutStil"), -1);
        f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 1);
        const QString p = QStringLiteral("Doc/Pages/Page0");
        f.WriteInteger(p, QStringLiteral("Seitenausrichtung"), 256);
        // Out-of-range page values: the orientation falls back to 0 and the custom style to 0.
        f.WriteInteger(p, QStringLiteral("CustomLayoutStil"), 15);
        // Frames: one hostile, one text record in the frame list.
        f.WriteInteger(p + QStringLiteral("/Piclist"), QStringLiteral("Anzahl"), 2);
        const QString e0 = p + QStringLiteral("/Piclist/Pic0");
        f.WriteString(e0, QStringLiteral("Classname"), QStringLiteral("TFBPictureElement"));
        f.WriteFloat(e0, QStringLiteral("CenterX"), inf);
        f.WriteFloat(e0, QStringLiteral("Width"), -5);
        f.WriteFloat(e0, QStringLiteral("Zoom"), nan);
        f.WriteFloat(e0, QStringLiteral("OffsetX"), 7);
        f.WriteInteger(e0, QStringLiteral("RegionTyp"), 3);
        f.WriteInteger(e0, QStringLiteral("RefIndex"), 42); // no such picture
        f.WriteString(p + QStringLiteral("/Piclist/Pic1"), QStringLiteral("Classname"),
                      QStringLiteral("TFBTextElement"));
        // Free elements: a bare element, a frame, a text with broken RTF, an
        // unknown class.
        f.WriteInteger(p + QStringLiteral("/Elementlist"), QStringLiteral("Anzahl"), 4);
        // Of these four element records, only the text element is kept. The bare element, the
        // picture frame placed in the element list and the unknown class are all dropped.
        const char* classes[] = {"TFBElement", "TFBPictureElement", "TFBTextElement", "TFBFoo"};
        for (int j = 0; j < 4; ++j)
            f.WriteString(p + QStringLiteral("/Elementlist/Element%1").arg(j), QStringLiteral("Classname"),
                          QString::fromLatin1(classes[j]));
        f.WriteString(p + QStringLiteral("/Elementlist/Element2"), QStringLiteral("RTF"),
                      QStringLiteral("{\\rtf1 {\\b offen \\'"));
        f.WriteInteger(p + QStringLiteral("/Elementlist/Element2"), QStringLiteral("HorzAlign"), 9);
        // A negative calendar count gives no calendars and no error, unlike the impossible counts
        // in the next test.
        f.WriteInteger(p + QStringLiteral("/Kalenderlist"), QStringLiteral("Anzahl"), -4);
    }));
    EXPECT_FLOAT_EQ(Doc.PageWidth, 148.5f);
    EXPECT_FLOAT_EQ(Doc.PageHeight, 210);
    EXPECT_FLOAT_EQ(Doc.Stegbreite, 2);
    EXPECT_FLOAT_EQ(Doc.ScreenQuerformatWinkel, 90);
    EXPECT_EQ(Doc.ScreenMode, 1);
    EXPECT_EQ(Doc.DocType, 1);
    EXPECT_EQ(Doc.PrintSetting, 0);
    EXPECT_EQ(Doc.LayoutStil, 0);
    ASSERT_EQ(Doc.Pages.Count(), 1);
    const TFBPage* page = Doc.Pages.Items(0);
    EXPECT_EQ(page->Seitenausrichtung, 0);
    EXPECT_EQ(page->CustomLayoutStil, 0);
    ASSERT_EQ(page->Piclist.Count(), 1);
    const TFBPictureElement* f = Frame(page, 0);
    EXPECT_FLOAT_EQ(f->CenterX, 10);
    EXPECT_FLOAT_EQ(f->Width, 10);
    EXPECT_FLOAT_EQ(f->Zoom(), 1);
    EXPECT_FLOAT_EQ(f->OffsetX(), 1);
    EXPECT_EQ(f->RegionTyp, 0);
    EXPECT_EQ(f->RefIndex(), -1);
    EXPECT_EQ(page->Kalenderlist.Count(), 0);
    ASSERT_EQ(page->Elementlist.Count(), 1);
    auto* text = dynamic_cast<TFBTextElement*>(page->Elementlist.Items(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->HorzAlign(), 0);

    // The unreadable text goes back out unchanged.
    TFBDocument again;
    Load(again, Save(Doc));
    EXPECT_EQ(static_cast<TFBTextElement*>(again.Pages.Items(0)->Elementlist.Items(0))->RTF(),
              QStringLiteral("{\\rtf1 {\\b offen \\'"));
}

TEST_F(ProjectFileTest, ImpossibleCountsFailAndResetTheDocument)
{
    // Each case puts an impossible count at one path. The load must fail with "Invalid file
    // format." and leave an empty, unmodified document.
    struct Case {
        const char* Path;
        qint32 Count;
    };
    const Case cases[] = {
        {"Doc/Pages", 1000000000},
        {"Doc/Pages/Page0/Piclist", 500},
        {"Doc/PictureLinkList", std::numeric_limits<qint32>::max()},
        {"Doc/PictureLinkList/Link0/List", 100},
    };
    for (const Case& c : cases) {
        Doc.Clear();
        // Name, file name, modified flag and a page are set beforehand, so the checks prove that
        // the failed load reset them rather than leaving them.
        Doc.Dokumentname = QStringLiteral("Vorher");
        Doc.FileName = QStringLiteral("/tmp/vorher.tpb");
        Doc.Modified = true;
        AddPage(Doc);
        const QByteArray bytes = MakeFile([&](TCustomDataFile& f) {
            // Readers see the first entry of a key, so the damaged count goes first.
            f.WriteInteger(QString::fromLatin1(c.Path), QStringLiteral("Anzahl"), c.Count);
            // The later page and link counts of 1 let the reader reach the nested lists in the
            // last three cases. The name "Halb" shows that values read before the failure are not
            // kept either.
            f.WriteString(QStringLiteral("Doc"), QStringLiteral("Dokumentname"), QStringLiteral("Halb"));
            f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 1);
            f.WriteInteger(QStringLiteral("Doc/PictureLinkList"), QStringLiteral("Anzahl"), 1);
        });
        // If the load does not throw, the case fails, but the reset checks still run.
        try {
            Load(Doc, bytes);
            ADD_FAILURE() << c.Path << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format.")) << c.Path;
        }
        EXPECT_EQ(Doc.Pages.Count(), 0) << c.Path;
        EXPECT_TRUE(Doc.Dokumentname.isEmpty()) << c.Path;
        EXPECT_TRUE(Doc.FileName.isEmpty()) << c.Path;
        EXPECT_FALSE(Doc.Modified) << c.Path;
        EXPECT_TRUE(Doc.PictureLinks.empty()) << c.Path;
    }
}

TEST_F(ProjectFileTest, StoredCountsNeverFreeAShownPicture)
{
    // The store's record says one holder; three frames hold the picture.
    TBildmanager other;
    // The picture comes from a separate store, so the record saved with it carries that store's
    // own count rather than one matching the three frames.
    const int ref = other.AddBitmap(QImage(8, 8, QImage::Format_RGB32));
    const QByteArray bytes = MakeFile([&](TCustomDataFile& f) {
        f.WriteInteger(QStringLiteral("Doc/Pages"), QStringLiteral("Anzahl"), 1);
        const QString list = QStringLiteral("Doc/Pages/Page0/Piclist");
        f.WriteInteger(list, QStringLiteral("Anzahl"), 3);
        for (int j = 0; j < 3; ++j) {
            f.WriteString(list + QStringLiteral("/Pic%1").arg(j), QStringLiteral("Classname"),
                          QStringLiteral("TFBPictureElement"));
            f.WriteInteger(list + QStringLiteral("/Pic%1").arg(j), QStringLiteral("RefIndex"), ref);
        }
        // The store is written under the section name the document loads pictures from. The load
        // finds it there and recounts holders, giving 3.
        other.SaveToDataFile(f, QStringLiteral("BildManager"));
    });
    Load(Doc, bytes);
    ASSERT_NE(Doc.Bildmanager().Find(ref), nullptr);
    EXPECT_EQ(Doc.Bildmanager().Find(ref)->RefCount, 3);
    TFBPage* page = Doc.Pages.Items(0);
    // Each Delete(0) removes the current first frame. After two deletions one frame still holds
    // the picture, and the third deletion frees it.
    page->Piclist.Delete(0);
    page->Piclist.Delete(0);
    EXPECT_NE(Doc.Bildmanager().Find(ref), nullptr);
    page->Piclist.Delete(0);
    EXPECT_EQ(Doc.Bildmanager().Find(ref), nullptr);
}

TEST_F(ProjectFileTest, SavingReplacesTheFileOnlyWhenComplete)
{
    // First save: the modified flag is cleared and the document adopts the path.
    AddPage(Doc);
    Doc.Dokumentname = QStringLiteral("Erste");
    const QString name = Services.TempPath(QStringLiteral("projekt.tpb"));
    Doc.Modified = true;
    Doc.SaveToFile(name);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_EQ(Doc.FileName, name);
    const QByteArray first = ReadAll(name);

    // A write-protected target: nothing is written, the change stays unsaved.
    Doc.Dokumentname = QStringLiteral("Zweite");
    Doc.Modified = true;
    // With the file read-only the save must throw. The flag stays set and the file keeps the first
    // save's bytes.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadUser);
    EXPECT_THROW(Doc.SaveToFile(name), Exception);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(ReadAll(name), first);
    // Write access is restored so that the later save to the same path can succeed.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A folder that does not exist.
    const QString nowhere = Services.TempPath(QStringLiteral("fehlt/projekt.tpb"));
    // A failed save to a new path does not adopt that path: FileName still names the last good
    // file.
    EXPECT_THROW(Doc.SaveToFile(nowhere), Exception);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Doc.FileName, name);

    Doc.SaveToFile(name);
    EXPECT_FALSE(Doc.Modified);
    TFBDocument back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.Dokumentname, QStringLiteral("Zweite"));

    // A foreign file is refused before the document is touched.
    const QString foreign = Services.TempPath(QStringLiteral("fremd.tpb"));
    QFile out(foreign);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("kein Projekt, nur Text");
    out.close();
    // A file that is not a project throws before anything changes. The name and path stay those of
    // the last good load, unlike the reset after an impossible count.
    EXPECT_THROW(back.LoadFromFile(foreign), Exception);
    EXPECT_EQ(back.Dokumentname, QStringLiteral("Zweite"));
    EXPECT_EQ(back.FileName, name);
}

TEST_F(ProjectFileTest, ProgressTexts)
{
    RecordingOutput rec;
    // All progress output goes to rec until it is reset to nullptr at the end, which keeps the
    // program from holding on to a local object.
    InfoAusgabe().SetOutput(&rec);
    AddPage(Doc);
    AddPage(Doc);
    const QByteArray bytes = Save(Doc);
    // The lookup uses the text itself as the fallback, so the expected strings match whether or
    // not a translation exists.
    auto tr = [](const char* s) {
        return Localizer().Lookup(QStringLiteral("TFBDocument"), QString::fromUtf8(s), QString::fromUtf8(s));
    };
    // Saving shows one text per page numbered from 1, then links, then pictures. Only the leading
    // texts are compared, and the last entry must be the close marker.
    const QStringList saving = {tr("Dokument wird gespeichert"), QStringLiteral("Seite 1 wird gespeichert"),
                                QStringLiteral("Seite 2 wird gespeichert"),
                                QStringLiteral("Picturelinks werden gespeichert"),
                                tr("Bilder werden gespeichert")};
    EXPECT_EQ(rec.Texts.mid(0, saving.size()), saving);
    EXPECT_EQ(rec.Texts.last(), QStringLiteral("<end>"));

    rec.Texts.clear();
    TFBDocument back;
    Load(back, bytes);
    // Page texts while loading come from a %d format filled with the page number from 1. The check
    // after the comparison pins what the format yields here.
    const QStringList loading = {tr("Dokument wird geladen"),
                                 Localizer().TranslateFmt(QStringLiteral("TFBDocument"),
                                                          QStringLiteral("Seitenlayout %d wird geladen"), {1}),
                                 Localizer().TranslateFmt(QStringLiteral("TFBDocument"),
                                                          QStringLiteral("Seitenlayout %d wird geladen"), {2}),
                                 QStringLiteral("Picturelinks werden geladen"), tr("Bilder werden geladen")};
    EXPECT_EQ(rec.Texts.mid(0, loading.size()), loading);
    EXPECT_EQ(rec.Texts.last(), QStringLiteral("<end>"));
    EXPECT_EQ(loading[1], QStringLiteral("Seitenlayout 1 wird geladen"));
    InfoAusgabe().SetOutput(nullptr);
}
