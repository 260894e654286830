// HEIC and AVIF photographs in the picture store: kept as the user had
// them, upright, reduced like any other when too large, refused when they
// cannot be read.
#include "base/Errors.h"
#include "imaging/HeifCodec.h"
#include "imaging/HeifTestUtil.h"
#include "model/BildManager.h"
#include "model/PictureTestUtil.h"
#include "support/TestSupport.h"

#include <QtEndian>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace heiftest;
using namespace picturetest;
using ::testing::HasSubstr;

namespace {

class HeifStoreTest : public ::testing::Test {
protected:
    TTestServices Services;
    TBildmanager Store;

    QString FileWith(const QString& name, const QByteArray& bytes)
    {
        const QString path = Services.TempPath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    const TBildManagerListItem& At(int refIndex)
    {
        const TBildManagerListItem* item = Store.Find(refIndex);
        EXPECT_NE(item, nullptr);
        static const TBildManagerListItem none;
        return item ? *item : none;
    }
};

QByteArray WithDeclaredSize(QByteArray bytes, quint32 width, quint32 height)
{
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0 && at + 16 <= bytes.size(); at = bytes.indexOf("ispe", at + 4)) {
        qToBigEndian(width, bytes.data() + at + 8);
        qToBigEndian(height, bytes.data() + at + 12);
    }
    return bytes;
}

} // namespace

TEST_F(HeifStoreTest, PhonePicturesAreStoredAsTheyCame)
{
    struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        QColor TopLeft;
    } const cases[] = {
        {"photo.heic", ReadFixture("quadrants.heic"), QSize(64, 48), Red()},
        {"photo.avif", ReadFixture("quadrants.avif"), QSize(64, 48), Red()},
        // Turned by its irot: shown upright without new bytes being made.
        {"portrait.HEIC", EncodeHeif({.Picture = Quadrants(64, 48), .Orientation = 6}), QSize(48, 64), Blue()},
        // The Exif turn heif-enc carried along is not applied on top.
        {"exif.heic", ReadFixture("exif6.heic"), QSize(64, 48), Red()},
        // Exported under the wrong name: the content decides.
        {"renamed.jpg", ReadFixture("quadrants.heic"), QSize(64, 48), Red()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Bytes.isEmpty());
        const QString path = FileWith(QString::fromLatin1(c.Name), c.Bytes);
        const int r = Store.AddFile(path);
        EXPECT_EQ(At(r).File, c.Bytes);
        EXPECT_EQ(At(r).FileName, path);
        EXPECT_EQ(QSize(At(r).PicWidth, At(r).PicHeight), c.Size);
        const QImage bitmap = Store.GetBitmap(r);
        EXPECT_EQ(bitmap.size(), c.Size);
        EXPECT_TRUE(Near(CornerColor(bitmap, TopLeft), c.TopLeft));
        const QImage thumb = Store.GetThumbnail(r);
        EXPECT_EQ(thumb.size(), TBildmanager::ThumbnailSize(c.Size, TBildmanager::ThumbnailLimit));
        EXPECT_TRUE(Near(CornerColor(thumb, TopLeft), c.TopLeft, 20));
    }
}

TEST_F(HeifStoreTest, LargePicturesAreReducedLikeAnyOther)
{
    const QByteArray big = EncodeHeif({.Picture = Quadrants(2400, 1700)});
    ASSERT_FALSE(big.isEmpty());
    const int r = Store.AddFile(FileWith(QStringLiteral("big.heic"), big));
    EXPECT_EQ(QSize(At(r).PicWidth, At(r).PicHeight), TBildmanager::ReducedSize(QSize(2400, 1700)));
    EXPECT_TRUE(IsJpeg(At(r).File));
    EXPECT_TRUE(Near(CornerColor(Store.GetBitmap(r), BottomRight), Yellow()));
}

TEST_F(HeifStoreTest, UnreadablePhonePicturesAreRefused)
{
    const QByteArray good = ReadFixture("quadrants.heic");
    ASSERT_FALSE(good.isEmpty());
    struct {
        const char* Name;
        QByteArray Bytes;
    } const cases[] = {
        {"truncated.heic", good.left(good.size() / 2)},
        {"zero.heic", WithDeclaredSize(good, 0, 0)},
        {"huge.heic", WithDeclaredSize(good, 30000, 30000)},
        {"empty.heic", QByteArray()},
        {"text.avif", QByteArray("not a picture at all")},
        // Named like anything else, still a HEIF by its content.
        {"cut.jpg", good.left(good.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = FileWith(QString::fromLatin1(c.Name), c.Bytes);
        try {
            Store.AddFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        }
        EXPECT_EQ(Store.Count(), 0);
    }
    // A file that is not there at all stays what it always was: an empty
    // picture, not an error.
    EXPECT_GE(Store.AddFile(Services.TempPath(QStringLiteral("missing.heic"))), 0);
}
