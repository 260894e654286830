/*
 * Makes upright thumbnails of picture files in one of two ways: from a JPEG's embedded camera
 * preview when its size and shape suit the target, or by decoding the whole picture at a reduced
 * size. MakeThumbnail wraps MakeThumbnailFromBytes with the shared thumbnail cache. It first looks
 * for an earlier thumbnail or a recorded failure, and after decoding it stores a normal-size copy
 * or a failure mark. Sizes move between the upright frame callers see and the stored frame the
 * codec and the preview use. Upright converts in both directions, since swapping width and height
 * twice restores them.
 */
#include "browser/ThumbMaker.h"

#include "browser/ExifThumbnail.h"
#include "browser/ThumbGrid.h"
#include "browser/ThumbnailCache.h"
#include "imaging/PictureCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace {

// The stored, unturned size, the turn that makes it upright, and the codec's format name. Turn
// stays TransformationNone unless the codec reports the picture as oriented.
struct THeader {
    QSize Stored;
    QImageIOHandler::Transformations Turn = QImageIOHandler::TransformationNone;
    QByteArray Format;
};

THeader ReadHeader(const QByteArray& bytes)
{
    THeader header;
    // The codec knows every format we read, phone pictures included; those
    // come upright from their container, so only the others need their turn.
    const TPictureHeader picture = ReadPictureHeader(bytes);
    header.Stored = picture.Size;
    header.Format = picture.Format;
    // A QImageReader is run over the bytes to learn the turn only when the codec flags
    // orientation; otherwise the stored size is taken as already upright.
    if (picture.Oriented) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (buffer.open(QIODevice::ReadOnly)) {
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            header.Turn = reader.transformation();
        }
    }
    return header;
}

// Any turn carrying the Rotate90 bit swaps width and height, Rotate270 included: stored 4000 x
// 3000 with Rotate90 gives 3000 x 4000. The same call maps an upright target back to stored
// orientation.
QSize Upright(QSize stored, QImageIOHandler::Transformations turn)
{
    return (turn & QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

// Returns null when the preview is missing, cannot be decoded as JPEG, or fails PreviewFits. The
// fit is checked in stored orientation before any turn or scaling.
QImage FromPreview(const QByteArray& bytes, const THeader& header, QSize target)
{
    const QByteArray preview = ExtractExifThumbnail(bytes);
    if (preview.isEmpty())
        return QImage();
    QImage image;
    if (!image.loadFromData(preview, "jpeg"))
        return QImage();
    const QSize storedTarget = Upright(target, header.Turn);
    if (!PreviewFits(image.size(), header.Stored, storedTarget))
        return QImage();
    image = ApplyOrientation(image, header.Turn);
    return ScalePicture(image, target);
}

// Used when a cached thumbnail does not carry the picture's size; QImageReader reads only the
// header here.
QSize UprightSizeOfFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return Upright(reader.size(), reader.transformation());
}

} // namespace

TThumbOptions DefaultThumbOptions()
{
    TThumbOptions options;
    options.SharedCacheRoot = DefaultThumbnailCacheRoot();
    return options;
}

QImage ApplyOrientation(const QImage& image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage out = image.mirrored(turn & QImageIOHandler::TransformationMirror,
                                turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

bool PreviewFits(QSize preview, QSize picture, QSize target)
{
    if (preview.isEmpty() || picture.isEmpty() || target.isEmpty())
        return false;
    if (preview.width() < target.width() || preview.height() < target.height())
        return false;
    // The preview's height for the picture's shape at the preview's width.
    const std::int64_t shaped = (std::int64_t(preview.width()) * picture.height() * 2 + picture.width()) /
                                (std::int64_t(picture.width()) * 2);
    return std::llabs(shaped - preview.height()) <= 1;
}

TThumbResult MakeThumbnailFromBytes(const QByteArray& bytes, int maxSize, bool useExifThumbnail)
{
    TThumbResult result;
    const THeader header = ReadHeader(bytes);
    const QSize upright = Upright(header.Stored, header.Turn);
    // An unreadable header gives an invalid size, reported as an empty QSize.
    result.ImageSize = upright.isValid() ? upright : QSize();
    const QSize target = ThumbnailTargetSize(upright, maxSize);
    if (target.isEmpty())
        return result;
    // Only JPEG bytes are searched for a preview; when it is absent or refused, the full decode
    // below runs.
    if (useExifThumbnail && header.Format == "jpeg") {
        QImage image = FromPreview(bytes, header, target);
        if (!image.isNull()) {
            result.Thumbnail = std::move(image);
            result.Status = TThumbStatus::Ok;
            return result;
        }
    }
    TDecodeOptions options;
    options.ApplyOrientation = true;
    // The decoder takes the size in the picture's stored orientation.
    options.ScaledSize = Upright(target, header.Turn);
    TDecodedPicture decoded = DecodePicture(bytes, options);
    if (decoded.Status != TPictureStatus::Ok || decoded.Image.isNull())
        return result;
    // The decoder may miss the target, so its image is scaled once more unless the sizes already
    // agree.
    result.Thumbnail = decoded.Image.size() == target ? std::move(decoded.Image) : ScalePicture(decoded.Image, target);
    result.Status = result.Thumbnail.isNull() ? TThumbStatus::Failed : TThumbStatus::Ok;
    return result;
}

TThumbResult MakeThumbnail(const QString& path, int maxSize, const TThumbOptions& options)
{
    const QFileInfo info(path);
    std::unique_ptr<TThumbnailCache> cache;
    // Thumbnails of the thumbnails themselves would only fill the folder.
    if (!options.SharedCacheRoot.isEmpty() &&
        !info.absoluteFilePath().startsWith(QDir::cleanPath(options.SharedCacheRoot) + QLatin1Char('/')))
        cache = std::make_unique<TThumbnailCache>(options.SharedCacheRoot);
    if (cache) {
        TCacheHit hit = cache->Lookup(info);
        // A matching failure record ends the attempt without reading the file; the result carries
        // no size.
        if (hit.Failed)
            return TThumbResult();
        if (!hit.Image.isNull()) {
            TThumbResult result;
            // The size comes from the cached text, else from the file header; the target falls
            // back to the thumbnail's own size.
            result.ImageSize = hit.ImageSize.isValid() ? hit.ImageSize : UprightSizeOfFile(path);
            const QSize target =
                ThumbnailTargetSize(result.ImageSize.isValid() ? result.ImageSize : hit.Image.size(), maxSize);
            // A cached thumbnail smaller than the one wanted would only be
            // blown up.
            if (!target.isEmpty() && hit.Image.width() >= target.width() && hit.Image.height() >= target.height()) {
                result.Thumbnail = ScalePicture(hit.Image, target);
                if (!result.Thumbnail.isNull()) {
                    result.Status = TThumbStatus::Ok;
                    return result;
                }
            }
        }
    }
    TThumbResult result;
    // Oversized or unopenable files give the default result, with no thumbnail and no size.
    if (info.size() > MaxThumbSourceBytes)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    file.close();
    if (!cache)
        return MakeThumbnailFromBytes(bytes, maxSize, options.UseExifThumbnail);

    // With the shared cache the thumbnail is made at the cache's size first,
    // so that other programs get a full-size one.
    const int cacheSize = std::max(maxSize, NormalThumbnailSize);
    result = MakeThumbnailFromBytes(bytes, cacheSize, options.UseExifThumbnail);
    // The failure is recorded so later lookups stop early until the file's modification time
    // changes.
    if (result.Status != TThumbStatus::Ok) {
        cache->StoreFailure(info);
        return result;
    }
    // The normal folder holds at most 128 pixels a side, whatever was asked.
    const QSize normal = ThumbnailTargetSize(result.ImageSize, NormalThumbnailSize);
    cache->Store(info, result.Thumbnail.size() == normal ? result.Thumbnail : ScalePicture(result.Thumbnail, normal),
                 result.ImageSize);
    const QSize target = ThumbnailTargetSize(result.ImageSize, maxSize);
    if (result.Thumbnail.size() != target)
        result.Thumbnail = ScalePicture(result.Thumbnail, target);
    if (result.Thumbnail.isNull())
        result.Status = TThumbStatus::Failed;
    return result;
}
