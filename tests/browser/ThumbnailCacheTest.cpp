// The thumbnail folders shared with the desktop: the key must match what
// the desktop's library computes byte for byte, and a thumbnail counts only
// for the file state it was made from.

#include "browser/ThumbMaker.h"
#include "browser/ThumbnailCache.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Encodes an image as PNG bytes in memory; the tests use these bytes both as picture files and as
// thumbnails whose chunks they edit by byte offset.
QByteArray Png(const QImage& image)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(image);
    return out;
}

// RGB32 has no alpha, so a pixel read back equals the fill colour exactly, which the colour checks
// rely on to tell which thumbnail was used.
QImage Filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// ASSERT_TRUE inside this void helper ends only the helper, not the calling test, so a failed open
// is reported while the test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ThumbnailKey, UriAndHashAsTheDesktopComputesThem)
{
    // URIs as `gio info` reports them for these names.
    struct Case {
        const char* Path;
        const char* Uri;
    };
    const Case cases[] = {
        {"/tmp/u24/a b.jpg", "file:///tmp/u24/a%20b.jpg"},
        {"/tmp/u24/Grüße.jpg", "file:///tmp/u24/Gr%C3%BC%C3%9Fe.jpg"},
        {"/tmp/u24/x#1.jpg", "file:///tmp/u24/x%231.jpg"},
        {"/tmp/u24/y%2.jpg", "file:///tmp/u24/y%252.jpg"},
        {"/tmp/u24/[z].jpg", "file:///tmp/u24/%5Bz%5D.jpg"},
        {"/tmp/u24/p;q.jpg", "file:///tmp/u24/p%3Bq.jpg"},
        {"/tmp/u24/it's (1)+2,=&@$!~*.jpg", "file:///tmp/u24/it's%20(1)+2,=&@$!~*.jpg"},
    };
    // Space, '#', '%', '[', ']' and ';' must be escaped and non-ASCII letters sent as escaped
    // UTF-8, while the characters of the last case stay as they are; any difference gives another
    // hash and so a file name the desktop never looks for.
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailUri(QString::fromUtf8(c.Path)), QByteArray(c.Uri)) << c.Path;
    // md5sum of the URI text.
    EXPECT_EQ(ThumbnailHash("file:///home/jens/photos/me.png"), QByteArray("c6ee772d9e49320e97ec29a7eb5b1697"));
}

TEST(PngText, WrittenBeforeTheImageDataAndReadBack)
{
    const QByteArray plain = Png(Filled({8, 6}, Qt::red));
    const QByteArray longValue(200, 'x');
    // One value is 200 bytes long, so the reader must handle values far longer than a key; the
    // checks require the text chunks ahead of the first IDAT chunk and never written as compressed
    // zTXt.
    const QByteArray png = InsertPngText(plain, {{"Thumb::URI", "file:///a%20b.jpg"}, {"Long", longValue}});
    ASSERT_FALSE(png.isEmpty());
    EXPECT_LT(png.indexOf("tEXtThumb::URI"), png.indexOf("IDAT"));
    EXPECT_EQ(png.indexOf("zTXt"), -1);
    const auto text = ReadPngText(png);
    ASSERT_TRUE(text);
    // ReadPngText also reports the picture's pixel size, 8 by 6 here, besides the text values.
    EXPECT_EQ(text->Size, QSize(8, 6));
    EXPECT_EQ(text->Value("Thumb::URI"), QByteArray("file:///a%20b.jpg"));
    EXPECT_EQ(text->Value("Long"), longValue);
    QImage back;
    EXPECT_TRUE(back.loadFromData(png, "png")) << "still a valid PNG";

    // Four bytes past the start of the chunk type is the first byte of the first text chunk's
    // data, so plus six changes a letter of its key while the stored CRC stays as it was, which
    // must make the whole read fail.
    QByteArray badCrc = png;
    badCrc[png.indexOf("tEXt") + 6] = 'X';
    QByteArray hugeChunk = png;
    // Offset 33 is the 8-byte PNG signature plus the 25-byte IHDR chunk, so these four bytes
    // replace the length field of the first chunk after the header with a length far beyond the
    // data.
    hugeChunk.replace(33, 4, QByteArray("\x7F\xFF\xFF\xF0", 4));
    for (const QByteArray& bad : {badCrc, hugeChunk, png.left(40), QByteArray("\x89PNG"), plain.mid(8)})
        EXPECT_FALSE(ReadPngText(bad));
    // Input that is not a PNG yields an empty result rather than the input unchanged.
    EXPECT_TRUE(InsertPngText("no png", {}).isEmpty());
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The space and brackets in the name must be escaped in the URI, so the stored file's name
        // checks the escaping end to end. Root lies under folders that do not exist yet, so the
        // permission checks see folders the cache created itself.
        Photo = Dir.filePath(QStringLiteral("Urlaub [1].png"));
        WriteFile(Photo, Png(Filled({400, 300}, Qt::blue)));
        Root = Dir.filePath(QStringLiteral("cache/thumbnails"));
    }
    QTemporaryDir Dir;
    QString Photo;
    QString Root;
};

TEST_F(ThumbnailCacheTest, WrittenPrivatelyAndUsedUntilTheFileChanges)
{
    const TThumbOptions options {false, Root};
    const TThumbResult first = MakeThumbnail(Photo, 92, options);
    ASSERT_EQ(first.Status, TThumbStatus::Ok);
    // 400 by 300 scaled to a 92-pixel cell gives 92 by 69, as 300 × 92 / 400 = 69.
    EXPECT_EQ(first.Thumbnail.size(), QSize(92, 69));

    const TThumbnailCache cache(Root);
    const QString stored = cache.NormalPath(QFileInfo(Photo));
    ASSERT_TRUE(QFile::exists(stored));
    EXPECT_EQ(QFileInfo(stored).fileName(),
              QString::fromLatin1(ThumbnailHash(ThumbnailUri(Photo))) + QStringLiteral(".png"));
    // The mask 0x7077 keeps the owner, group and other bits of QFileDevice::Permissions and drops
    // the ...User bits; the file must be read-write for its owner only, and both folders
    // owner-only with search access.
    EXPECT_EQ(QFile::permissions(stored) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& folder : {Root, Root + QStringLiteral("/normal")})
        EXPECT_EQ(QFile::permissions(folder) & 0x7077,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto text = ReadPngText(f.readAll());
    ASSERT_TRUE(text);
    // The stored copy has the normal folder's 128 pixels whatever was requested: 300 × 128 / 400 =
    // 96.
    EXPECT_EQ(text->Size, QSize(128, 96));
    EXPECT_EQ(text->Value("Thumb::URI"), ThumbnailUri(Photo));
    // The modification time is kept in whole seconds and the size in bytes, both as decimal text.
    EXPECT_EQ(text->Value("Thumb::MTime"), QByteArray::number(QFileInfo(Photo).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(text->Value("Thumb::Size"), QByteArray::number(QFileInfo(Photo).size()));
    EXPECT_EQ(text->Value("Thumb::Image::Width"), QByteArray("400"));

    // Mark the stored one so that its use shows.
    ASSERT_TRUE(cache.Store(QFileInfo(Photo), Filled({128, 96}, Qt::green), {400, 300}));
    EXPECT_EQ(MakeThumbnail(Photo, 92, options).Thumbnail.pixelColor(5, 5), QColor(Qt::green));

    QFile photo(Photo);
    ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
    // setFileTime needs an open file; an hour back makes the time differ from the stored one in
    // whole seconds.
    ASSERT_TRUE(photo.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    photo.close();
    EXPECT_EQ(MakeThumbnail(Photo, 92, options).Thumbnail.pixelColor(5, 5), QColor(Qt::blue))
        << "a new modification time makes the stored thumbnail stale";
}

TEST_F(ThumbnailCacheTest, LargerThumbnailsStillStoreTheNormalSize)
{
    // A high-density screen asks for twice the cell.
    const TThumbResult r = MakeThumbnail(Photo, 184, TThumbOptions {false, Root});
    ASSERT_EQ(r.Status, TThumbStatus::Ok);
    // 184 × 300 / 400 = 138.
    EXPECT_EQ(r.Thumbnail.size(), QSize(184, 138));
    // Even a request above 128 pixels leaves its copy in the normal folder at 128 by 96.
    QFile f(TThumbnailCache(Root).NormalPath(QFileInfo(Photo)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto text = ReadPngText(f.readAll());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Size, QSize(128, 96));
    // Too small to stand in for 184 pixels: made again, not blown up.
    EXPECT_EQ(MakeThumbnail(Photo, 184, TThumbOptions {false, Root}).Thumbnail.size(), QSize(184, 138));
}

TEST_F(ThumbnailCacheTest, OneWrittenByAnotherProgramIsUsed)
{
    // Another program's large thumbnail: text after the image data, no size
    // value, other keys besides.
    const QFileInfo info(Photo);
    QByteArray png = Png(Filled({256, 192}, Qt::yellow));
    // The last 12 bytes are the empty IEND chunk: a zero length, its type and its CRC.
    const qsizetype iend = png.size() - 12;
    const QByteArray withText = InsertPngText(png, {{"Software", "elsewhere"},
                                                    {"Thumb::MTime", QByteArray::number(info.lastModified().toSecsSinceEpoch())},
                                                    {"Thumb::URI", ThumbnailUri(Photo)}});
    // Move the text chunks behind the image data.
    const qsizetype textStart = 33, textEnd = withText.size() - png.size() + 33;
    // InsertPngText placed its chunks right after IHDR at offset 33, so they span from 33 to 33
    // plus the growth in size; the new array is header, image chunks, text chunks, then IEND.
    QByteArray moved = withText.left(textStart) + png.mid(33, iend - 33) + withText.mid(textStart, textEnd - textStart) +
                       png.mid(iend);
    ASSERT_TRUE(ReadPngText(moved));
    ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("/large")));
    // Only the large folder holds a copy, under the same hash name; the normal folder is empty.
    WriteFile(Root + QStringLiteral("/large/") + QString::fromLatin1(ThumbnailHash(ThumbnailUri(Photo))) +
                  QStringLiteral(".png"),
              moved);
    const TThumbResult r = MakeThumbnail(Photo, 92, TThumbOptions {false, Root});
    ASSERT_EQ(r.Status, TThumbStatus::Ok);
    // Yellow shows the large thumbnail was found, accepted without a size value and despite the
    // extra Software key, and scaled to the 92-pixel cell.
    EXPECT_EQ(r.Thumbnail.pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_EQ(r.ImageSize, QSize(400, 300)) << "read from the picture when the thumbnail does not tell";
}

TEST_F(ThumbnailCacheTest, AFailureIsNotedAndNotTriedAgain)
{
    const QString broken = Dir.filePath(QStringLiteral("kaputt.jpg"));
    // Bytes that cannot be decoded as a picture, under a .jpg name.
    WriteFile(broken, "\xFF\xD8\xFF not a picture");
    const TThumbOptions options {false, Root};
    EXPECT_EQ(MakeThumbnail(broken, 92, options).Status, TThumbStatus::Failed);
    const TThumbnailCache cache(Root);
    const QString marker = cache.FailPath(QFileInfo(broken));
    EXPECT_TRUE(marker.contains(QStringLiteral("/fail/lumarbo-")));
    ASSERT_TRUE(QFile::exists(marker));
    // Lookup sees the marker, so the failure is known without decoding the file again.
    EXPECT_TRUE(cache.Lookup(QFileInfo(broken)).Failed);
    // Repaired under the same name: the marker no longer matches.
    WriteFile(broken, Png(Filled({40, 30}, Qt::red)));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A minute ahead, so the new modification time differs in whole seconds from the one recorded
    // with the marker even if both writes fall within one second.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(MakeThumbnail(broken, 92, options).Status, TThumbStatus::Ok);
}

} // namespace
