/*
 * Tests automatic photo filling: ordering photos by natural name or by capture time (honouring an
 * EXIF offset, falling back to the file time), choosing a page template and assigning photos to
 * its frames, grouping photos into pages by pauses, bursts and room, cropping around a salient
 * spot, and filling a whole document. The document tests check that a fill is one undo step, that
 * cancelling restores the saved bytes and the redo state, that unreadable files are reported, that
 * the output does not depend on input order, and that the forecast matches the result. Helpers
 * write textured JPEGs with EXIF capture data, serialise documents for byte comparison and check
 * that picture reference counts match the frames holding them.
 */
#include "editor/AutoFill.h"

#include "browser/ExifThumbnail.h"
#include "imaging/PictureCodec.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

namespace {

// A small photo with some texture, so that it encodes like one.
QByteArray PhotoBytes(int w, int h, int seed)
{
    // The pattern mixes coordinates and seed, so different seeds give different pictures.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed * 40) & 255, (y * 5 + seed * 13) & 255, ((x + y) * 3) & 255));
    // Quality 85 JPEG.
    return EncodeJpeg(img, 85);
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Returns the path so that calls can be nested.
    return path;
}

QByteArray SavedBytes(const TFBDocument& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // Serialises into memory; tests compare these bytes to prove a document is unchanged.
    TMemoryDataFile file(buffer);
    doc.SaveToFile(file);
    return bytes;
}

// Every stored picture is held by exactly as many frames as its count says.
void ExpectCountsEqualHolders(const TFBDocument& doc)
{
    // Frames per stored picture index, counting only frames that hold a picture.
    std::map<int, int> holders;
    for (int p = 0; p < doc.Pages.Count(); ++p) {
        const TFBPage* page = doc.Pages.Items(p);
        for (int i = 0; i < page->Piclist.Count(); ++i) {
            const auto* frame = static_cast<const TFBPictureElement*>(page->Piclist.Items(i));
            if (frame->HasPicture())
                ++holders[frame->RefIndex()];
        }
    }
    const TBildmanager& store = doc.Bildmanager();
    // As many store entries as distinct held pictures: no entry may be left without a frame.
    EXPECT_EQ(store.Count(), int(holders.size()));
    for (int i = 0; i < store.Count(); ++i)
        EXPECT_EQ(store.Item(i).RefCount, holders[store.Item(i).RefIndex]) << store.Item(i).FileName.toStdString();
}

// Which picture every frame shows, and how.
QStringList Placement(const TFBDocument& doc)
{
    QStringList out;
    for (int p = 0; p < doc.Pages.Count(); ++p) {
        const TFBPage* page = doc.Pages.Items(p);
        for (int i = 0; i < page->Piclist.Count(); ++i) {
            const auto* f = static_cast<const TFBPictureElement*>(page->Piclist.Items(i));
            const TBildManagerListItem* item = doc.Bildmanager().Find(f->RefIndex());
            // One line per frame: page/frame, size, file name, zoom and offsets; the file name
            // instead of the index lets the list survive renumbering in the store. A frame whose
            // index is not found gets an empty name.
            out << QStringLiteral("%1/%2 %3x%4 %5 %6 %7 %8")
                       .arg(p)
                       .arg(i)
                       .arg(f->Width)
                       .arg(f->Height)
                       .arg(item ? item->FileName : QString())
                       .arg(f->Zoom())
                       .arg(f->OffsetX())
                       .arg(f->OffsetY());
        }
    }
    return out;
}

TAutoFillPhoto At(qint64 secs, const QString& camera = QString())
{
    TAutoFillPhoto p;
    // All photos share one UTC base time, so cases differ only in secs and camera.
    p.Time = QDateTime::fromSecsSinceEpoch(1714550400 + secs, QTimeZone::utc());
    p.Camera = camera;
    p.Size = QSize(30, 20);
    return p;
}

} // namespace

TEST(AutoFillOrder, NaturalNamesCompareDigitRunsByValue)
{
    struct Case {
        const char* A;
        const char* B;
        int Sign;
    };
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg", -1},
        {"img_10.jpg", "IMG_9.jpg", 1},
        {"DSC0099", "DSC100", -1},
        {"a.jpg", "B.jpg", -1},
        {"x", "x1", -1},
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        const int r = CompareNatural(QString::fromLatin1(c.A), QString::fromLatin1(c.B));
        // Only the sign of the result is compared; the reverse call must give the opposite sign.
        EXPECT_EQ((r > 0) - (r < 0), c.Sign) << c.A << " / " << c.B;
        const int back = CompareNatural(QString::fromLatin1(c.B), QString::fromLatin1(c.A));
        EXPECT_EQ((back > 0) - (back < 0), -c.Sign) << c.B << " / " << c.A;
    }
}

TEST(AutoFillOrder, CaptureTimeWithOffsetElseFileTimeThenNaturalName)
{
    TTestServices svc;
    const QString dir = svc.TempPath(QStringLiteral("order"));
    QDir().mkpath(dir);
    const QDateTime local(QDate(2024, 5, 1), QTime(10, 0));
    const QByteArray jpeg = PhotoBytes(40, 30, 1);
    // Taken an hour before the others, on a camera clock five hours ahead
    // of UTC: read without its offset it would come out of order here.
    const QDateTime earlier = local.addSecs(-3600).toOffsetFromUtc(5 * 3600);
    // The camera's wall clock without the offset, as written into EXIF.
    const QDateTime earlierClock(earlier.date(), earlier.time());
    WriteFile(dir + "/a_offset.jpg", InsertExifCapture(jpeg, earlierClock, QStringLiteral("+05:00"), {}, 1));
    WriteFile(dir + "/IMG_10.jpg", InsertExifCapture(jpeg, local, {}, QStringLiteral("Cam"), 1));
    // Same time and camera as IMG_10; natural order puts IMG_2 first.
    WriteFile(dir + "/IMG_2.jpg", InsertExifCapture(jpeg, local, {}, QStringLiteral("Cam"), 1));
    WriteFile(dir + "/d_late.jpg", InsertExifCapture(jpeg, local.addSecs(7200), {}, {}, 1));
    {
        QFile plain(WriteFile(dir + "/c_noexif.jpg", jpeg));
        ASSERT_TRUE(plain.open(QIODevice::ReadWrite));
        // No EXIF, so its file time, half an hour after local, decides its place.
        ASSERT_TRUE(plain.setFileTime(local.addSecs(1800), QFileDevice::FileModificationTime));
    }

    std::vector<TAutoFillPhoto> photos;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
        TAutoFillPhoto p;
        QString why;
        ASSERT_TRUE(ExamineAutoFillPhoto(dir + "/" + name, p, why)) << name.toStdString();
        photos.push_back(p);
    }
    auto names = [&] {
        QStringList out;
        for (const auto& p : photos)
            out << QFileInfo(p.Path).fileName();
        return out.join(' ');
    };
    SortAutoFillPhotos(photos, TAutoFillOrder::CaptureTime);
    // Capture order with the offset honoured; the EXIF-less file sits between 10:00 and the photo
    // two hours later.
    EXPECT_EQ(names(), "a_offset.jpg IMG_2.jpg IMG_10.jpg c_noexif.jpg d_late.jpg");
    EXPECT_EQ(photos[1].Camera, "Cam");
    SortAutoFillPhotos(photos, TAutoFillOrder::FileName);
    // Name order is natural and case-insensitive, so IMG_ names come after d_late.
    EXPECT_EQ(names(), "a_offset.jpg c_noexif.jpg d_late.jpg IMG_2.jpg IMG_10.jpg");
}

TEST(AutoFillOrder, TurnedPhotosCountUpright)
{
    TTestServices svc;
    const QString path = WriteFile(svc.TempPath(QStringLiteral("turned.jpg")),
                                   InsertExifCapture(PhotoBytes(60, 40, 2), QDateTime(QDate(2024, 1, 1), QTime(8, 0)),
                                                     {}, {}, 6));
    TAutoFillPhoto p;
    QString why;
    ASSERT_TRUE(ExamineAutoFillPhoto(path, p, why));
    // The 60x40 picture counts as 40x60 upright.
    EXPECT_EQ(p.Size, QSize(40, 60));
    const QString broken = WriteFile(svc.TempPath(QStringLiteral("broken.jpg")), "not a picture");
    EXPECT_FALSE(ExamineAutoFillPhoto(broken, p, why));
    // A failed file comes with a reason.
    EXPECT_FALSE(why.isEmpty());
}

TEST(AutoFillLayout, TemplateAndAssignmentFollowThePhotosShapes)
{
    // Frame shapes as aspect ratios: landscape 1.5, portrait 2/3.
    const double land = 1.5, port = 2.0 / 3.0;
    const std::vector<std::vector<double>> templates = {{land, land}, {port, land}, {port, port}, {land}};
    struct Case {
        const char* Name;
        std::vector<double> Photos;
        int Template;
        std::vector<int> PhotoOfFrame;
    };
    const Case cases[] = {
        {"two portraits", {0.75, 0.7}, 2, {0, 1}},
        {"landscape swapped into the landscape frame", {1.4, 0.7}, 1, {1, 0}},
        {"two landscapes", {1.3, 1.6}, 0, {0, 1}},
        {"no template of that size", {1, 1, 1}, -1, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> assignment;
        EXPECT_EQ(ChooseTemplate(templates, c.Photos, assignment), c.Template) << c.Name;
        if (c.Template >= 0) {
            EXPECT_EQ(assignment, c.PhotoOfFrame) << c.Name;
        }
    }
}

TEST(AutoFillLayout, GroupsFollowPausesBurstsAndRoom)
{
    const qint64 minute = 60, day = 86400;
    struct Case {
        const char* Name;
        std::vector<TAutoFillPhoto> Photos;
        int Pages;
        bool UseGaps;
        std::vector<int> Groups;
    };
    const Case cases[] = {
        {"even without a pause", {At(0), At(minute), At(2 * minute), At(3 * minute)}, 2, true, {2, 2}},
        {"a day's pause starts a page", {At(0), At(minute), At(2 * minute), At(day)}, 2, true, {3, 1}},
        {"pauses ignored in name order", {At(0), At(minute), At(2 * minute), At(day)}, 2, false, {2, 2}},
        {"one page takes pauses", {At(0), At(day), At(2 * day), At(3 * day)}, 1, true, {4}},
        {"a burst stays together",
         {At(0), At(10 * minute, "X"), At(10 * minute, "X"), At(20 * minute)}, 2, true, {1, 3}},
        {"same second, other cameras may part",
         {At(0), At(10 * minute, "X"), At(10 * minute, "Y"), At(20 * minute)}, 2, true, {2, 2}},
        {"more photos than room", std::vector<TAutoFillPhoto>(10, At(0)), 2, true, {4, 4}},
        {"fewer photos than pages", {At(0), At(minute)}, 5, true, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupAutoFillPhotos(c.Photos, c.Pages, {1, 2, 3, 4}, 6 * 3600, c.UseGaps), c.Groups) << c.Name;
}

TEST(AutoFillCrop, KeepsASmallBrightSubjectACentredCropWouldCut)
{
    TTestServices svc;
    // A face-sized skin-coloured blob a third into a quiet landscape
    // picture.
    QImage img(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Noise between -3 and +3 keeps the background quiet.
            const int n = ((x * 31 + y * 17) % 7) - 3;
            img.setPixel(x, y, qRgb(60 + n, 70 + n, 65 + n));
        }
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 180, 150));
        // A disc of radius 60 at (300, 300) covers the subject rectangle 240..360.
        p.drawEllipse(QPoint(300, 300), 60, 60);
    }
    const QString path = WriteFile(svc.TempPath(QStringLiteral("subject.jpg")), EncodeJpeg(img, 92));

    TFBDocument doc;
    doc.Pages.Add(std::make_unique<TFBPage>(&doc));
    auto* frame = static_cast<TFBPictureElement*>(doc.Pages.Items(0)->Piclist.Add(
        std::make_unique<TFBPictureElement>(doc.Pages.Items(0))));
    frame->CenterX = 100;
    frame->CenterY = 100;
    // At 2:3 the frame shows 400 of 900 pixels; centred, that spans 250..650 and cuts the disc's
    // left edge at 240.
    frame->Width = 40; // a portrait frame shows 400 of the 900 pixels
    frame->Height = 60;
    frame->LoadPicture(path);
    const QRect subject(240, 240, 120, 120);
    auto shown = [&] {
        const TRect r = frame->SourceRect(0);
        // The source rectangle's Right and Bottom are exclusive, QRect's corners inclusive, hence
        // the -1.
        return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    };
    EXPECT_FALSE(shown().contains(subject)) << "the centred crop already shows it";
    // The salient centre is found on the store's thumbnail, and the crop moves to it.
    CropAround(*frame, SalientCentre(doc.Bildmanager().GetThumbnail(frame->RefIndex())));
    EXPECT_TRUE(shown().contains(subject));
    EXPECT_GE(shown().left(), 0);
    // The moved crop still stays inside the 900-pixel picture.
    EXPECT_LE(shown().right(), 899);
}

namespace {

// Counts structure notes and progress calls; Progress returns false at index CancelAt, which
// cancels the fill.
class TScriptedHost : public IAutoFillHost {
public:
    int CancelAt = -1;
    int StructureNotes = 0;
    int Shown = 0;
    void BeforeStructureChange() override { ++StructureNotes; }
    bool Progress(int index, int) override
    {
        ++Shown;
        return index != CancelAt;
    }
};

class AutoFillDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The undo manager is global, so each test starts with an empty history.
        GetUndoManager().Clear();
        ASSERT_TRUE(ApplyProductSetup(Doc, 31, 10, 0));
        Dir = Svc.TempPath(QStringLiteral("photos"));
        QDir().mkpath(Dir);
    }

    // count photos, every third one portrait, an hour apart; names in
    // reverse of their time so that the order has something to do.
    QStringList MakePhotos(int count)
    {
        QStringList files;
        const QDateTime start(QDate(2024, 7, 1), QTime(9, 0));
        for (int i = 0; i < count; ++i) {
            // Every third photo, starting at index 1, is portrait.
            const bool portrait = i % 3 == 1;
            const QByteArray jpeg = PhotoBytes(portrait ? 40 : 60, portrait ? 60 : 40, i);
            // Names count down while times count up, so the time order is the reverse of the name
            // order.
            const QString name = Dir + QStringLiteral("/P%1.jpg").arg(count - i);
            files << WriteFile(name, InsertExifCapture(jpeg, start.addSecs(3600 * i), {}, QStringLiteral("Cam"), 1));
        }
        return files;
    }

    TAutoFillOptions Options() const
    {
        TAutoFillOptions o;
        o.WholeProduct = true;
        // At most four photos per page.
        o.MaxPerPage = 4;
        return o;
    }

    TTestServices Svc;
    TFBDocument Doc;
    QString Dir;
};

} // namespace

TEST_F(AutoFillDocumentTest, FillsFreePagesAsOneUndoStepKeepingPagesWithPictures)
{
    const QStringList files = MakePhotos(12);
    TFBPage* kept = Doc.Pages.Items(3);
    auto* keptFrame = static_cast<TFBPictureElement*>(kept->Piclist.Items(0));
    // Page 3 already holds a picture, so the fill must leave that page alone.
    keptFrame->LoadPicture(files.last());
    const int keptIndex = keptFrame->RefIndex();
    const int titleFrames = Doc.Pages.Items(0)->Piclist.Count();
    const int keptFrames = kept->Piclist.Count();
    const QByteArray before = SavedBytes(Doc);
    const int records = GetUndoManager().Count();

    TScriptedHost host;
    const TAutoFillResult r = AutoFillDocument(Doc, files, Options(), host);
    EXPECT_EQ(r.Placed, 12);
    EXPECT_TRUE(r.Failures.isEmpty());
    EXPECT_EQ(host.StructureNotes, 1);
    EXPECT_EQ(host.Shown, 12);
    // The whole fill adds exactly one undo record.
    EXPECT_EQ(GetUndoManager().Count(), records + 1);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(keptFrame->RefIndex(), keptIndex);
    EXPECT_EQ(kept->Piclist.Count(), keptFrames);
    EXPECT_EQ(Doc.Pages.Items(0)->Piclist.Count(), titleFrames);
    // The title page's first frame stays empty.
    EXPECT_FALSE(static_cast<TFBPictureElement*>(Doc.Pages.Items(0)->Piclist.Items(0))->HasPicture());
    int filled = 0;
    for (int p = 1; p < Doc.Pages.Count(); ++p) {
        const TFBPage* page = Doc.Pages.Items(p);
        for (int i = 0; i < page->Piclist.Count(); ++i)
            filled += static_cast<TFBPictureElement*>(page->Piclist.Items(i))->HasPicture() ? 1 : 0;
    }
    // The 12 placed photos plus the picture kept on page 3; page 0 is not counted.
    EXPECT_EQ(filled, 13);
    ExpectCountsEqualHolders(Doc);
    const QStringList after = Placement(Doc);

    GetUndoManager().Undo(Doc);
    // Undo restores the saved bytes exactly.
    EXPECT_EQ(SavedBytes(Doc), before);
    ExpectCountsEqualHolders(Doc);
    GetUndoManager().Redo(Doc);
    // The store may number and order its pictures differently now.
    EXPECT_EQ(Placement(Doc), after);
    ExpectCountsEqualHolders(Doc);
}

TEST_F(AutoFillDocumentTest, CancelAfterTenOfFiftyLeavesTheDocumentAsItWas)
{
    const QStringList files = MakePhotos(50);
    // An earlier step that was undone stays redoable.
    auto* frame = static_cast<TFBPictureElement*>(Doc.Pages.Items(2)->Piclist.Items(0));
    GetUndoManager().AddBildEinfuegen(*frame);
    frame->LoadPicture(files.first());
    GetUndoManager().Undo(Doc);
    ASSERT_TRUE(GetUndoManager().CanRedo());
    // Reset so that the cancelled fill can be shown not to set Modified.
    Doc.Modified = false;
    const QByteArray before = SavedBytes(Doc);
    const int pages = Doc.Pages.Count();
    TScriptedHost host;
    host.CancelAt = 10;
    TAutoFillOptions o = Options();
    o.AddPages = true;
    const TAutoFillResult r = AutoFillDocument(Doc, files, o, host);
    EXPECT_TRUE(r.Cancelled);
    // Progress is called for indexes 0..10, the last one returning false.
    EXPECT_EQ(host.Shown, 11);
    // Pages added during the fill are removed again by the cancel.
    EXPECT_EQ(Doc.Pages.Count(), pages);
    EXPECT_EQ(SavedBytes(Doc), before);
    EXPECT_FALSE(Doc.Modified);
    // The cancelled fill leaves no undo record.
    EXPECT_FALSE(GetUndoManager().CanUndo());
    EXPECT_TRUE(GetUndoManager().CanRedo());
    ExpectCountsEqualHolders(Doc);
}

TEST_F(AutoFillDocumentTest, SameInputGivesTheSameBytes)
{
    const QStringList files = MakePhotos(9);
    QStringList shuffled = files;
    // Reversed input order must give the same document, since the photos are sorted first.
    std::reverse(shuffled.begin(), shuffled.end());
    TScriptedHost host;
    AutoFillDocument(Doc, files, Options(), host);
    TFBDocument other;
    ASSERT_TRUE(ApplyProductSetup(other, 31, 10, 0));
    AutoFillDocument(other, shuffled, Options(), host);
    EXPECT_EQ(SavedBytes(Doc), SavedBytes(other));
}

TEST_F(AutoFillDocumentTest, UnreadableFilesAreNamedAndTheRestPlaced)
{
    QStringList files = MakePhotos(5);
    const QString broken = WriteFile(Dir + "/broken.jpg", "no picture here");
    // The broken file sits among the good ones, and a file that does not exist comes last.
    files.insert(2, broken);
    files << Dir + "/missing.jpg";
    TScriptedHost host;
    const TAutoFillResult r = AutoFillDocument(Doc, files, Options(), host);
    EXPECT_EQ(r.Placed, 5);
    ASSERT_EQ(r.Failures.size(), 2);
    // Failures are listed in input order, each starting with its path.
    EXPECT_TRUE(r.Failures[0].startsWith(broken));
    EXPECT_TRUE(r.Failures[1].startsWith(Dir + "/missing.jpg"));
}

TEST_F(AutoFillDocumentTest, PagesAreAddedOrPhotosLeftOutAsForecast)
{
    const QStringList files = MakePhotos(50);
    for (bool add : {true, false}) {
        TFBDocument doc;
        ASSERT_TRUE(ApplyProductSetup(doc, 31, 6, 0));
        TAutoFillOptions o = Options();
        o.AddPages = add;
        // The forecast is made before the fill, then compared with the result.
        const TAutoFillForecast f = ForecastAutoFill(doc, int(files.size()), o);
        const int pages = doc.Pages.Count();
        TScriptedHost host;
        const TAutoFillResult r = AutoFillDocument(doc, files, o, host);
        EXPECT_EQ(r.PagesAdded, f.PagesAdded) << add;
        EXPECT_EQ(doc.Pages.Count(), pages + f.PagesAdded) << add;
        EXPECT_EQ(r.LeftOut, f.LeftOut) << add;
        EXPECT_EQ(r.Placed + r.LeftOut, 50) << add;
        // With AddPages pages are added and nothing is left out; without it photos are left out.
        EXPECT_EQ(add, f.PagesAdded > 0);
        EXPECT_EQ(add, f.LeftOut == 0);
        ExpectCountsEqualHolders(doc);
        // Undoing the fill removes the added pages again.
        GetUndoManager().Undo(doc);
        EXPECT_EQ(doc.Pages.Count(), pages) << add;
        ExpectCountsEqualHolders(doc);
    }
}
