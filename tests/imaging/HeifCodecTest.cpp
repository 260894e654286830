// HEIC/HEIF and AVIF through the picture codec: recognition, orientation,
// colour, alpha, previews from embedded thumbnails and hostile files.
#include "browser/ExifThumbnail.h"
#include "imaging/HeifCodec.h"
#include "imaging/HeifTestUtil.h"
#include "imaging/PictureCodec.h"
#include "model/PictureTestUtil.h"

#include <QColorSpace>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace heiftest;
using namespace picturetest;

namespace {

// Decodes with the codec's options: an invalid scaled size means full size, and upright asks the
// decoder to apply the orientation.
TDecodedPicture Decode(const QByteArray& bytes, QSize scaled = QSize(), bool upright = false)
{
    TDecodeOptions options;
    options.ScaledSize = scaled;
    options.ApplyOrientation = upright;
    return DecodePicture(bytes, options);
}

// Every ispe box of the file claims width x height.
QByteArray WithDeclaredSize(QByteArray bytes, quint32 width, quint32 height)
{
    // In an ispe box the 4-byte type is followed by version and flags, then width and height as
    // big-endian 32-bit values, hence the offsets at + 8 and at + 12. A hit with fewer than 16
    // bytes left ends the loop, and the search resumes 4 bytes past each hit.
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        if (at + 16 > bytes.size())
            break;
        qToBigEndian(width, bytes.data() + at + 8);
        qToBigEndian(height, bytes.data() + at + 12);
    }
    return bytes;
}

// The file with the brands of its ftyp box replaced, the box keeping its
// length (the picture data is found by absolute offsets).
QByteArray WithFtyp(QByteArray bytes, const QByteArray& major, const QByteArray& compatible)
{
    // Takes ftyp to be the first box: its big-endian size opens the file, the major brand sits at
    // 8 and the compatible brands run from 16 to the box end in 4-byte steps. The first compatible
    // brand becomes compatible and all later ones become XXXX, so only that one stays meaningful
    // and no offset moves.
    const quint32 size = qFromBigEndian<quint32>(bytes.constData());
    bytes.replace(8, 4, major);
    for (quint32 at = 16; at + 4 <= size; at += 4)
        bytes.replace(at, 4, at == 16 ? compatible : QByteArray("XXXX"));
    return bytes;
}

} // namespace

TEST(HeifCodecTest, RecognisedByTheirBrandsNotByName)
{
    // The video case names only MP4 brands; the last two cases either cut the ftyp box short or
    // declare a box that ends past the bytes present, and both must give no format at all.
    struct {
        const char* Name;
        QByteArray Bytes;
        bool Heif;
        const char* Format;
    } const cases[] = {
        {"heic", ReadFixture("quadrants.heic"), true, "heif"},
        {"avif", ReadFixture("quadrants.avif"), true, "avif"},
        // Only a compatible brand names the family.
        {"mif1 compatible", WithFtyp(ReadFixture("quadrants.heic"), "XXXX", "mif1"), true, "heif"},
        {"jpeg", ReadFixture("quadrants.jpg"), false, "jpeg"},
        {"video ftyp", QByteArray("\0\0\0\x14" "ftypisom\0\0\0\0mp41", 20), false, ""},
        {"ftyp cut short", ReadFixture("quadrants.heic").left(12), false, ""},
        {"ftyp longer than the file", QByteArray("\0\0\x10\0" "ftypheic\0\0\0\0", 16), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Bytes.isEmpty());
        EXPECT_EQ(IsHeifContent(c.Bytes), c.Heif);
        EXPECT_EQ(ReadPictureHeader(c.Bytes).Format, QByteArray(c.Format));
    }
}

TEST(HeifCodecTest, ContainerTurnsAreAppliedOnceAndExifNever)
{
    // Stored 64 x 48; orientation 6 shows it a quarter turn clockwise, so
    // the stored top-left (red) ends up top-right.
    const QByteArray irot = EncodeHeif({.Picture = Quadrants(64, 48), .Orientation = 6});
    ASSERT_FALSE(irot.isEmpty());
    // For irot the stored 64 x 48 becomes 48 x 64: the red top-left goes to the top right, blue
    // comes to the top left and yellow to the bottom left.
    struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        QColor TopLeft, TopRight, BottomLeft;
    } const cases[] = {
        {"irot", irot, QSize(48, 64), Blue(), Red(), Yellow()},
        // heif-enc carried a JPEG's Exif orientation 6 along but wrote no
        // irot: the pixels are upright as they are.
        {"exif only", ReadFixture("exif6.heic"), QSize(64, 48), Red(), Green(), Blue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPictureHeader header = ReadPictureHeader(c.Bytes);
        EXPECT_EQ(header.Size, c.Size);
        // Oriented stays false in both cases: the irot turn is already in the header size, and the
        // Exif orientation is not reported.
        EXPECT_FALSE(header.Oriented);
        // Both values of upright give the same pixels and Turned stays false: the container turn
        // is applied by decoding itself, and the Exif orientation is never applied.
        for (bool upright : {false, true}) {
            const TDecodedPicture d = Decode(c.Bytes, QSize(), upright);
            ASSERT_EQ(d.Status, TPictureStatus::Ok);
            EXPECT_FALSE(d.Turned);
            EXPECT_EQ(d.Image.size(), c.Size);
            EXPECT_TRUE(Near(CornerColor(d.Image, TopLeft), c.TopLeft)) << upright;
            EXPECT_TRUE(Near(CornerColor(d.Image, TopRight), c.TopRight)) << upright;
            EXPECT_TRUE(Near(CornerColor(d.Image, BottomLeft), c.BottomLeft)) << upright;
        }
        const QImage preview = DecodePreview(c.Bytes, QSize(32, 32));
        // The preview keeps the displayed aspect: 48 x 64 in a 32 x 32 box gives 24 x 32, and 64 x
        // 48 gives 32 x 24. A tolerance of 20 covers the scaling.
        EXPECT_EQ(preview.size(), c.Size.scaled(32, 32, Qt::KeepAspectRatio));
        EXPECT_TRUE(Near(CornerColor(preview, TopRight), c.TopRight, 20));
    }
}

TEST(HeifCodecTest, WideGamutBecomesSRgb)
{
    // sRGB red written in Display P3 is about (234, 51, 35); read as if it
    // were sRGB it would stay that.
    QImage p3(16, 16, QImage::Format_RGB32);
    p3.fill(QColor(234, 51, 35));
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(icc.isEmpty());
    // One case signals the gamut through nclx primaries in a lossless AVIF, the other through an
    // embedded ICC profile in a lossy HEIC with a looser tolerance.
    struct {
        const char* Name;
        QByteArray Bytes;
        int Tolerance;
    } const cases[] = {
        {"nclx, lossless", EncodeHeif({.Picture = p3, .Avif = true, .Lossless = true, .NclxPrimaries = 12}), 2},
        // Lossy HEVC moves a few levels by itself.
        {"ICC profile", EncodeHeif({.Picture = p3, .Icc = icc}), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecodedPicture d = Decode(c.Bytes);
        ASSERT_EQ(d.Status, TPictureStatus::Ok);
        EXPECT_EQ(d.Image.format(), QImage::Format_RGB32);
        // After conversion to sRGB the image carries no valid colour space of its own.
        EXPECT_FALSE(d.Image.colorSpace().isValid());
        const QColor got = d.Image.pixelColor(8, 8);
        EXPECT_TRUE(Near(got, QColor(255, 0, 0), c.Tolerance)) << qPrintable(got.name());
    }
}

TEST(HeifCodecTest, EightBitsOutAlphaKept)
{
    struct {
        const char* Name;
        const char* Fixture;
        QImage::Format Format;
        QPoint At;
        QColor Expected;
    } const cases[] = {
        {"avif alpha, opaque half", "alpha.avif", QImage::Format_ARGB32, {4, 16}, Red()},
        {"avif alpha, clear half", "alpha.avif", QImage::Format_ARGB32, {28, 16}, QColor(0, 0, 0, 0)},
        {"avif without alpha", "quadrants.avif", QImage::Format_RGB32, {8, 8}, Red()},
        // 76 %, 30 %, 15 % in ten bits.
        {"ten bits", "deep.heic", QImage::Format_RGB32, {8, 8}, QColor(194, 77, 38)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecodedPicture d = Decode(ReadFixture(c.Fixture));
        ASSERT_EQ(d.Status, TPictureStatus::Ok);
        EXPECT_EQ(d.Image.format(), c.Format);
        // For the ten-bit fixture, 76, 30 and 15 % of 255 are 193.8, 76.5 and 38.25, expected as
        // 194, 77 and 38 within the tolerance of 2.
        QColor got = d.Image.pixelColor(c.At);
        if (got.alpha() == 0)
            got = QColor(0, 0, 0, 0); // the colour under full transparency is nobody's business
        EXPECT_TRUE(Near(got, c.Expected, 2)) << qPrintable(got.name(QColor::HexArgb));
        // EncodesAsPng is expected true exactly for the ARGB32 results.
        EXPECT_EQ(EncodesAsPng(d.Image), c.Format == QImage::Format_ARGB32);
    }
}

TEST(HeifCodecTest, PreviewsUseTheEmbeddedThumbnailOnlyWhenItServes)
{
    // The thumbnail is painted another colour than the picture, so the
    // decoded colour tells which of the two was used.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Red());
    // The thumbnail is made from source reduced to fit 320 x 320.
    const auto withThumb = [&](QSize source) {
        QImage thumb(source, QImage::Format_RGB32);
        thumb.fill(Blue());
        return EncodeHeif({.Picture = picture, .Thumbnail = thumb, .ThumbnailBox = 320});
    };
    // From a 640 x 480 source the thumbnail fits the 320 box as 320 x 240, the same aspect as the
    // picture.
    const QByteArray thumb320 = withThumb(QSize(640, 480));
    struct {
        const char* Name;
        QByteArray Bytes;
        QSize Wanted;
        QColor Expected;
    } const cases[] = {
        {"smaller than the thumbnail", thumb320, QSize(160, 120), Blue()},
        {"exactly the thumbnail", thumb320, QSize(320, 240), Blue()},
        {"larger than the thumbnail", thumb320, QSize(400, 300), Red()},
        {"a pixel off the aspect", withThumb(QSize(640, 482)), QSize(160, 120), Blue()},
        {"another aspect", withThumb(QSize(640, 400)), QSize(160, 120), Red()},
        {"turned thumbnail", withThumb(QSize(480, 640)), QSize(160, 120), Red()},
        {"full size", thumb320, QSize(), Red()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecodedPicture d = Decode(c.Bytes, c.Wanted);
        ASSERT_EQ(d.Status, TPictureStatus::Ok);
        // The thumbnail serves only when the wanted size is at most its own and its aspect matches
        // the picture's within a pixel of rounding, as 640 x 482 does. Otherwise, and for full
        // size, the picture itself is decoded and scaled.
        EXPECT_EQ(d.Image.size(), c.Wanted.isValid() ? c.Wanted : QSize(640, 480));
        EXPECT_TRUE(Near(d.Image.pixelColor(d.Image.width() / 2, d.Image.height() / 2), c.Expected));
    }
    // The entry point of previews picks the thumbnail too.
    EXPECT_TRUE(Near(DecodePreview(thumb320, QSize(92, 92)).pixelColor(46, 30), Blue()));
}

TEST(HeifCodecTest, HostileFilesFailCleanly)
{
    const QByteArray good = ReadFixture("quadrants.heic");
    ASSERT_FALSE(good.isEmpty());
    // The ftyp-only case cuts 4 bytes before the meta tag, where that box's size field starts. The
    // size variants are rewritten through WithDeclaredSize, and 20000 x 20000 comes to 400 million
    // pixels.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"ftyp only", good.left(good.indexOf("meta") - 4)},
        {"truncated in the boxes", good.left(good.size() / 3)},
        {"truncated in the picture data", good.left(good.size() - 40)},
        {"zero size", WithDeclaredSize(good, 0, 0)},
        {"declared size off the pixels", WithDeclaredSize(good, 66, 48)},
        // Within libheif's own limit per side, beyond ours in pixels.
        {"huge declared size", WithDeclaredSize(good, 20000, 20000)},
        {"beyond any side limit", WithDeclaredSize(good, 0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (QSize scaled : {QSize(), QSize(16, 12)}) {
            const TDecodedPicture d = Decode(c.Bytes, scaled);
            // Each case must end with a non-Ok status and a null image, both at full size and
            // scaled.
            EXPECT_NE(d.Status, TPictureStatus::Ok);
            EXPECT_TRUE(d.Image.isNull());
        }
        EXPECT_TRUE(DecodePreview(c.Bytes, QSize(92, 92)).isNull());
    }
}

TEST(HeifCodecTest, CaptureTimeFromTheExifItem)
{
    const QImage picture = Quadrants(32, 32);
    // The jpeg case splices an APP1 segment in after the 2-byte SOI. It holds the FF E1 marker,
    // then a big-endian length that counts itself and the 6-byte Exif header (hence size + 8),
    // then the Exif data, followed by the rest of the file.
    struct {
        const char* Name;
        QByteArray Bytes;
        QDateTime Expected;
    } const cases[] = {
        {"original wins", EncodeHeif({.Picture = picture, .Exif = ExifWithDates("2021:02:03 04:05:06", "2020:07:14 18:30:00")}),
         QDateTime(QDate(2020, 7, 14), QTime(18, 30))},
        {"date of IFD0", EncodeHeif({.Picture = picture, .Exif = ExifWithDates("2021:02:03 04:05:06", {})}),
         QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6))},
        {"no date", ReadFixture("exif6.heic"), QDateTime()},
        {"no Exif", ReadFixture("quadrants.heic"), QDateTime()},
        {"jpeg", ReadFixture("quadrants.jpg").left(2) + QByteArray("\xFF\xE1", 2)
                     + QByteArray(1, char((ExifWithDates({}, "2019:12:24 20:00:00").size() + 8) >> 8))
                     + QByteArray(1, char((ExifWithDates({}, "2019:12:24 20:00:00").size() + 8) & 0xFF))
                     + QByteArray("Exif\0\0", 6) + ExifWithDates({}, "2019:12:24 20:00:00")
                     + ReadFixture("quadrants.jpg").mid(2),
         QDateTime(QDate(2019, 12, 24), QTime(20, 0))},
        {"truncated Exif", EncodeHeif({.Picture = picture, .Exif = ExifWithDates({}, "2019:12:24 20:00:00").left(30)}),
         QDateTime()},
        // The clock as the camera showed it, whatever offset it names.
        {"with offset", InsertExifCapture(ReadFixture("quadrants.jpg"), QDateTime(QDate(2019, 12, 24), QTime(20, 0)),
                                          QStringLiteral("-05:00"), QStringLiteral("Cam"), 1),
         QDateTime(QDate(2019, 12, 24), QTime(20, 0))},
    };
    // When both dates are present the original date is taken over the IFD0 date. Missing or
    // truncated Exif gives a null QDateTime, and the clock time is kept as written without
    // applying its offset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PictureCaptureTime(c.Bytes), c.Expected);
    }
}

TEST(PictureFileNames, PhoneFormatsAreListedBesideTheClassicOnes)
{
    struct {
        const char* Name;
        bool Picture;
    } const cases[] = {
        {"/photos/IMG_0001.HEIC", true}, {"a.heif", true},  {"a.hif", true},      {"a.Avif", true},
        {"a.jpg", true},                 {"a.JPEG", true},  {"a.tif", true},      {"a.txt", false},
        {"heic", false},                 {"a.heic.txt", false}, {"/dir.heic/readme", false},
    };
    // Matching looks only at the last suffix and ignores case, so a.heic.txt, a bare heic and a
    // directory named dir.heic are not pictures.
    for (const auto& c : cases)
        EXPECT_EQ(IsPictureFileName(QString::fromLatin1(c.Name)), c.Picture) << c.Name;
    EXPECT_TRUE(PictureNameFilters().contains(QStringLiteral("*.heic")));
}
