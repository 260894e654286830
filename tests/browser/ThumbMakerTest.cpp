// Making one thumbnail from a real file: sizes, orientation, and when the
// camera's own preview may stand in for decoding the photograph.

#include "browser/ExifThumbnail.h"
#include "browser/ThumbMaker.h"
#include "imaging/HeifTestUtil.h"
#include "imaging/PictureCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    w.write(image);
    return out;
}

// Left half red, right half blue, so that turning shows.
QImage Halves(QSize size, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    return image;
}

bool Near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
}

TEST(MakeThumbnail, SizesOfRealPictures)
{
    struct Case {
        QSize Picture;
        const char* Format;
        int Orientation; // EXIF, JPEG only
        QSize Thumb;
        QSize Reported;
    };
    const Case cases[] = {
        {{4000, 3000}, "jpeg", 1, {92, 69}, {4000, 3000}},
        {{60, 80}, "png", 0, {60, 80}, {60, 80}},
        {{1, 10000}, "png", 0, {1, 92}, {1, 10000}},
        // Stored 400 x 300, shown turned by 90 degrees.
        {{400, 300}, "jpeg", 6, {69, 92}, {300, 400}},
        {{400, 300}, "jpeg", 8, {69, 92}, {300, 400}},
    };
    for (const Case& c : cases) {
        QByteArray bytes = Encode(Halves(c.Picture), c.Format);
        if (c.Orientation)
            bytes = InsertExifBlock(bytes, QByteArray(), false, c.Orientation);
        const TThumbResult r = MakeThumbnailFromBytes(bytes, 92, true);
        ASSERT_EQ(r.Status, TThumbStatus::Ok) << c.Picture.width();
        EXPECT_EQ(r.Thumbnail.size(), c.Thumb) << c.Picture.width() << " " << c.Orientation;
        EXPECT_EQ(r.ImageSize, c.Reported);
    }
    // Orientation 6 turns clockwise: the left (red) half ends up on top.
    const TThumbResult turned =
        MakeThumbnailFromBytes(InsertExifBlock(Encode(Halves({400, 300}), "jpeg"), {}, true, 6), 92, false);
    EXPECT_TRUE(Near(turned.Thumbnail.pixel(34, 5), Qt::red));
    EXPECT_TRUE(Near(turned.Thumbnail.pixel(34, 86), Qt::blue));
}

// Phone pictures come upright from their container: an Exif turn inside
// one must not turn the thumbnail a second time.
TEST(MakeThumbnail, PhonePicturesAsTheyAreShown)
{
    for (const char* name : {"quadrants.heic", "quadrants.avif", "exif6.heic"}) {
        const TThumbResult r = MakeThumbnailFromBytes(heiftest::ReadFixture(name), 32, true);
        ASSERT_EQ(r.Status, TThumbStatus::Ok) << name;
        EXPECT_EQ(r.ImageSize, QSize(64, 48)) << name;
        EXPECT_EQ(r.Thumbnail.size(), QSize(32, 24)) << name;
        // Red in the top left quadrant, blue in the bottom left.
        EXPECT_TRUE(Near(r.Thumbnail.pixel(4, 4), QColor(220, 30, 30))) << name;
        EXPECT_TRUE(Near(r.Thumbnail.pixel(4, 20), QColor(30, 30, 220))) << name;
    }
}

TEST(MakeThumbnail, BrokenOrEmptyPicturesFail)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xFF\xD8\xFF\xE0 junk"), QByteArray("BM\0\0\0\0", 6),
                                    Encode(Halves({40, 30}), "png").left(60)}) {
        const TThumbResult r = MakeThumbnailFromBytes(bytes, 92, true);
        EXPECT_EQ(r.Status, TThumbStatus::Failed);
        EXPECT_TRUE(r.Thumbnail.isNull());
    }
}

// A photograph whose camera preview is green while the photograph is red
// and blue tells which of the two made the thumbnail.
TEST(MakeThumbnail, CameraPreviewUsedOnlyWhenItHasThePicturesShape)
{
    const QByteArray photo = Encode(Halves({1200, 900}), "jpeg");
    const QByteArray photo32 = Encode(Halves({1200, 800}), "jpeg");
    const QImage green = Halves({160, 120}, Qt::green, Qt::green);
    struct Case {
        const char* What;
        QByteArray Photo;
        QImage Preview;
        bool BigEndian;
        bool Used;
    };
    const Case cases[] = {
        {"same shape, Intel order", photo, green, false, true},
        {"same shape, Motorola order", photo, green, true, true},
        {"3:2 photo padded into 160 x 120", photo32, green, false, false},
        {"smaller than the thumbnail", photo, Halves({80, 60}, Qt::green, Qt::green), false, false},
    };
    for (const Case& c : cases) {
        const QByteArray file = InsertExifBlock(c.Photo, Encode(c.Preview, "jpeg"), c.BigEndian, 1);
        ASSERT_FALSE(ExtractExifThumbnail(file).isEmpty()) << c.What;
        const TThumbResult r = MakeThumbnailFromBytes(file, 92, true);
        ASSERT_EQ(r.Status, TThumbStatus::Ok) << c.What;
        EXPECT_EQ(Near(r.Thumbnail.pixel(10, 10), Qt::green), c.Used) << c.What;
        const TThumbResult off = MakeThumbnailFromBytes(file, 92, false);
        EXPECT_TRUE(Near(off.Thumbnail.pixel(10, 10), Qt::red)) << c.What;
    }
}

TEST(PreviewFits, WithinOnePixelOfThePicturesShape)
{
    EXPECT_TRUE(PreviewFits({160, 120}, {4000, 3000}, {92, 69}));
    EXPECT_TRUE(PreviewFits({160, 107}, {6000, 4000}, {92, 61}));
    EXPECT_FALSE(PreviewFits({160, 120}, {6000, 4000}, {92, 61}));
    EXPECT_FALSE(PreviewFits({91, 68}, {4000, 3000}, {92, 69}));
    EXPECT_FALSE(PreviewFits({0, 0}, {4000, 3000}, {92, 69}));
}

// Hostile EXIF blocks: the reader refuses them without reading outside.
TEST(ExifThumbnail, RefusesBlocksThatDoNotAddUp)
{
    const QByteArray preview = Encode(Halves({16, 12}), "jpeg");
    const QByteArray good = InsertExifBlock(Encode(Halves({40, 30}), "jpeg"), preview, false, 1);
    ASSERT_EQ(ExtractExifThumbnail(good), preview);
    // Offsets inside the file: segment at 2, TIFF at 2 + 4 + 6 = 12; IFD1 at
    // TIFF + 26, its entries at + 2; the offset value of entry 2 (0x0201)
    // at + 2 + 12 + 8, the length of entry 3 at + 2 + 24 + 8.
    const int tiff = 12, ifd1 = tiff + 26;
    auto patched = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* What;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"offset past the block", patched(ifd1 + 2 + 12 + 8, QByteArray("\xF0\xFF\x00\x00", 4))},
        {"length past the block", patched(ifd1 + 2 + 24 + 8, QByteArray("\xFF\xFF\xFF\x7F", 4))},
        {"huge entry count", patched(ifd1, QByteArray("\xFF\xFF", 2))},
        {"IFD1 pointing at IFD0", patched(tiff + 8 + 2 + 12, QByteArray("\x08\x00\x00\x00", 4))},
        {"IFD1 past the end", patched(tiff + 8 + 2 + 12, QByteArray("\xFF\xFF\xFF\xFF", 4))},
        {"bad byte order", patched(tiff, "XX")},
        {"segment longer than the file", patched(4, QByteArray("\xFF\xFF", 2))},
        {"cut short", good.left(good.size() / 2 > 60 ? 60 : good.size() / 2)},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n")},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ExtractExifThumbnail(c.Bytes).isEmpty()) << c.What;
}

} // namespace
