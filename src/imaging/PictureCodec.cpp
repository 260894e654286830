/*
 * Decodes, scales, normalises and encodes pictures through Qt's image readers and writers, handing
 * HEIF content to the HEIF codec, and reads capture time and camera from Exif. DecodePicture is
 * the central path: it sniffs the content, lets JPEG scale while decoding, normalises to untagged
 * 32-bit bitmaps and scales to the wanted size. DecodePreview plans that size from
 * ReadPictureHeader. PictureCaptureInfo finds the Exif TIFF block of a JPEG or HEIF file and reads
 * it through TTiffReader.
 */
#include "imaging/PictureCodec.h"

#include "graphics/Transformation.h"
#include "imaging/HeifCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTimeZone>

#include <QtEndian>

#include <mutex>
#include <new>

namespace {

// Sets the reader allocation limit exactly once, even with concurrent first callers. Only
// DecodePicture calls this, so readers created before the first decode run with whatever limit Qt
// had.
void EnsureAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(PictureAllocationLimitMiB); });
}

bool IsDownscale(QSize from, QSize to)
{
    // True only for a reduction that grows neither side. 4000x3000 to 800x600 qualifies; equal
    // sizes and 800x3200 do not.
    return to.width() <= from.width() && to.height() <= from.height() && to != from;
}

// A null image, a failed open, a failed write and a failed allocation all give an empty array, so
// callers need only test isEmpty.
QByteArray Encode(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return QByteArray();
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's own default, which EncodePng relies on.
    if (quality >= 0)
        writer.setQuality(quality);
    try {
        if (!writer.write(image))
            return QByteArray();
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    buffer.close();
    return out;
}

} // namespace

// Qt reports a failed allocation like damaged data. A picture within the
// limit whose bitmap cannot be allocated now was refused for lack of memory;
// anything else is the picture's fault.
TPictureStatus DecodeFailureStatus(QSize needed)
{
    const std::int64_t bytes = PixelCount(needed) * 4;
    // A size above the limit would be refused by Qt anyway, so it counts as the picture's fault. A
    // size of zero or less cannot be probed.
    if (bytes <= 0 || bytes > std::int64_t(PictureAllocationLimitMiB) * 1024 * 1024)
        return TPictureStatus::Failed;
    // A fresh allocation of the same size decides. If it fails too, memory is short now; for
    // example 1000x1000 probes 4,000,000 bytes.
    const QImage probe(needed, QImage::Format_ARGB32);
    return probe.isNull() ? TPictureStatus::OutOfMemory : TPictureStatus::Failed;
}

std::int64_t PixelCount(QSize size)
{
    // Non-positive sides give 0, which callers treat as an unknown or unusable size.
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    // The product is widened before multiplying, so 70000x70000 gives 4.9e9 instead of overflowing
    // int.
    return std::int64_t(size.width()) * size.height();
}

TPictureHeader ReadPictureHeader(const QByteArray& bytes)
{
    TPictureHeader header;
    if (bytes.isEmpty())
        return header;
    // HEIF headers never set Oriented or Transposed, since their sizes are already upright.
    if (IsHeifContent(bytes))
        return ReadHeifHeader(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return header;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    header.Size = reader.size();
    header.Format = reader.format();
    header.Oriented = reader.transformation() != QImageIOHandler::TransformationNone;
    // True only for turns that swap width and height, which DecodePreview needs to fit a box.
    header.Transposed = reader.transformation() & QImageIOHandler::TransformationRotate90;
    return header;
}

TDecodedPicture DecodePicture(const QByteArray& bytes, const TDecodeOptions& options)
{
    EnsureAllocationLimit();
    TDecodedPicture result;
    if (bytes.isEmpty())
        return result;
    // Turned by the container itself, never by its Exif copy of the turn.
    if (IsHeifContent(bytes))
        return DecodeHeif(bytes, options.ScaledSize);

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return result;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // With ApplyOrientation false the bitmap stays in stored orientation and Turned stays false.
    reader.setAutoTransform(options.ApplyOrientation);

    // This is the stored size before any turn; a scaled size set on the reader is also meant in
    // stored orientation.
    const QSize stored = reader.size();
    // An empty ScaledSize becomes an invalid size, which turns off all scaling below.
    const QSize wanted = options.ScaledSize.isEmpty() ? QSize() : options.ScaledSize;
    // Only JPEG scales while decoding (in steps of 1/2, 1/4, 1/8, then
    // smoothly to the exact size); for the rest the reader would decode
    // whole and scale anyway, which ScalePicture does better for alpha.
    if (wanted.isValid() && stored.isValid() && reader.format() == "jpeg" && IsDownscale(stored, wanted))
        reader.setScaledSize(wanted);

    QImage image;
    bool ok = false;
    try {
        ok = reader.read(&image);
    } catch (const std::bad_alloc&) {
        result.Status = TPictureStatus::OutOfMemory;
        return result;
    }
    if (!ok || image.isNull()) {
        // The probe uses the size actually attempted: the reduced JPEG size when one was set, else
        // the stored size.
        result.Status = DecodeFailureStatus(reader.scaledSize().isValid() ? reader.scaledSize() : stored);
        return result;
    }

    const QImageIOHandler::Transformations turn =
        options.ApplyOrientation ? reader.transformation() : QImageIOHandler::TransformationNone;
    result.Turned = turn != QImageIOHandler::TransformationNone;

    image = NormalizePicture(std::move(image));
    if (image.isNull()) {
        result.Status = TPictureStatus::OutOfMemory;
        return result;
    }
    if (wanted.isValid()) {
        // The reader scales before it turns, so after a quarter turn the bitmap is wanted
        // transposed. With wanted 800x600 and Rotate90, 600x800 is expected.
        const QSize expected = (turn & QImageIOHandler::TransformationRotate90) ? wanted.transposed() : wanted;
        // Formats other than JPEG, and JPEG enlargements, arrive at full size and are scaled here.
        if (image.size() != expected) {
            image = ScalePicture(image, expected);
            if (image.isNull()) {
                result.Status = TPictureStatus::OutOfMemory;
                return result;
            }
        }
    }
    result.Image = std::move(image);
    result.Status = TPictureStatus::Ok;
    return result;
}

QImage NormalizePicture(QImage image)
{
    if (image.isNull())
        return QImage();
    // Every picture leaves as ARGB32 or RGB32, with alpha kept only when the source format has a
    // channel for it.
    const QImage::Format target = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != target) {
        image = image.convertToFormat(target);
        if (image.isNull())
            return QImage();
    }
    const QColorSpace space = image.colorSpace();
    // An invalid colour space means the picture is untagged; it is taken as sRGB and left alone.
    if (space.isValid()) {
        if (space != QColorSpace(QColorSpace::SRgb))
            image.convertToColorSpace(QColorSpace::SRgb);
        // Untagged means sRGB throughout the program; a tag would only end
        // up as an ICC profile in every picture encoded again.
        image.setColorSpace(QColorSpace());
    }
    return image;
}

QImage ScalePicture(const QImage& image, QSize size)
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    // At equal size the picture is only normalised, without resampling.
    if (image.size() == size)
        return NormalizePicture(image);
    QImage scaled;
    try {
        // The size is taken exactly; callers work out the aspect themselves.
        scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    return NormalizePicture(std::move(scaled));
}

bool EncodesAsPng(const QImage& image)
{
    // PNG is chosen whenever the format carries alpha, even when every pixel is opaque.
    return image.hasAlphaChannel();
}

QByteArray EncodePicture(const QImage& image)
{
    return EncodesAsPng(image) ? EncodePng(image) : EncodeJpeg(image, 90);
}

QByteArray EncodePng(const QImage& image)
{
    return Encode(image, "png", -1);
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    return Encode(image, "jpeg", quality);
}

QImage DecodePreview(const QByteArray& bytes, QSize box)
{
    const TPictureHeader header = ReadPictureHeader(bytes);
    TDecodeOptions options;
    options.ApplyOrientation = true;
    if (PixelCount(header.Size) > 0 && !box.isEmpty()) {
        // Fitted upright, asked for in the stored orientation.
        const QSize upright = header.Transposed ? header.Size.transposed() : header.Size;
        QSize fit = FitSize(upright, box);
        // Each side is raised to at least one pixel, so an extreme aspect never asks for an empty
        // size.
        fit = QSize(std::max(1, fit.width()), std::max(1, fit.height()));
        options.ScaledSize = header.Transposed ? fit.transposed() : fit;
    }
    TDecodedPicture decoded = DecodePicture(bytes, options);
    if (decoded.Status != TPictureStatus::Ok)
        return QImage();
    // This case only arises when the header gave no size, so decoding ran at full size.
    if (options.ScaledSize.isEmpty() && !box.isEmpty() && !decoded.Image.isNull()) {
        // The header could not tell the size: fit what was decoded.
        QSize fit = FitSize(decoded.Image.size(), box);
        fit = QSize(std::max(1, fit.width()), std::max(1, fit.height()));
        return ScalePicture(decoded.Image, fit);
    }
    return decoded.Image;
}

namespace {

// A bounds-checked reader of one Exif TIFF structure.
class TTiffReader {
public:
    explicit TTiffReader(const QByteArray& tiff)
        : Data(tiff)
        , Little(tiff.startsWith("II"))
    {
    }

    // Little-endian structures begin with "II*" and big-endian ones with "MM\0*"; at least the
    // 8-byte header must be there.
    bool Valid() const { return Data.size() >= 8 && (Data.startsWith("II*") || Data.startsWith("MM\0*")); }
    // The first IFD's offset sits at byte 4. Out of bounds it reads as 0, which Find rejects as
    // lying below 8.
    quint32 FirstIfd() const { return U32(4); }

    // The entry's value, or its offset for values longer than four bytes;
    // false when the IFD has no such tag or lies out of bounds.
    bool Find(quint32 ifd, quint16 tag, quint16& type, quint32& count, quint32& value) const
    {
        // Offsets below 8 would point into the header itself.
        if (ifd < 8 || qint64(ifd) + 2 > Data.size())
            return false;
        const int entries = U16(ifd);
        for (int i = 0; i < entries; ++i) {
            // Each entry is 12 bytes: tag, type, count, and then the value or its offset at byte
            // 8.
            const qint64 at = qint64(ifd) + 2 + qint64(i) * 12;
            if (at + 12 > Data.size())
                return false;
            if (U16(quint32(at)) != tag)
                continue;
            type = U16(quint32(at + 2));
            count = U32(quint32(at + 4));
            value = U32(quint32(at + 8));
            return true;
        }
        return false;
    }

    // An ASCII value of 20 bytes (a date), stored behind an offset.
    QByteArray Ascii20(quint32 ifd, quint16 tag) const
    {
        quint16 type = 0;
        quint32 count = 0, offset = 0;
        // Type 2 is ASCII. A date like "2020:01:31 12:00:00" is 19 characters, so only counts from
        // 19 to 64 are accepted and the first 19 bytes are taken.
        if (!Find(ifd, tag, type, count, offset) || type != 2 || count < 19 || count > 64)
            return QByteArray();
        if (qint64(offset) + 19 > Data.size())
            return QByteArray();
        return Data.mid(qsizetype(offset), 19);
    }

    // An ASCII value of up to maxCount bytes, in place or behind its
    // offset, without its terminating zero and trailing blanks.
    QByteArray Ascii(quint32 ifd, quint16 tag, quint32 maxCount) const
    {
        quint16 type = 0;
        quint32 count = 0, value = 0;
        if (!Find(ifd, tag, type, count, value) || type != 2 || count == 0 || count > maxCount)
            return QByteArray();
        QByteArray text;
        // A value of at most four bytes sits in the entry itself. Find returns it as a number in
        // the structure's byte order, so the raw field bytes are taken instead.
        if (count <= 4) {
            // The value field itself, in file order whatever the byte order.
            const qint64 at = ValueFieldOf(ifd, tag);
            if (at < 0)
                return QByteArray();
            text = Data.mid(qsizetype(at), qsizetype(count));
        } else {
            if (qint64(value) + count > Data.size())
                return QByteArray();
            text = Data.mid(qsizetype(value), qsizetype(count));
        }
        // Everything from the first zero on is cut off, so text padded with zeros ends there.
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        return text.trimmed();
    }

private:
    // This scan repeats Find's, because Find yields the field already decoded as a number. It is
    // only called after Find succeeded for the same ifd and tag.
    qint64 ValueFieldOf(quint32 ifd, quint16 tag) const
    {
        const int entries = U16(ifd);
        for (int i = 0; i < entries; ++i) {
            const qint64 at = qint64(ifd) + 2 + qint64(i) * 12;
            if (at + 12 > Data.size())
                return -1;
            if (U16(quint32(at)) == tag)
                return at + 8;
        }
        return -1;
    }

    // A read out of range yields 0 rather than failing, and the callers' later checks reject it.
    quint16 U16(quint32 at) const
    {
        if (qint64(at) + 2 > Data.size())
            return 0;
        const char* p = Data.constData() + at;
        return Little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 U32(quint32 at) const
    {
        if (qint64(at) + 4 > Data.size())
            return 0;
        const char* p = Data.constData() + at;
        return Little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    // Data is a reference, so the reader must not outlive the array it was built on; in
    // PictureCaptureInfo both are locals.
    const QByteArray& Data;
    bool Little;
};

QDateTime ExifDate(const QByteArray& text)
{
    // Text that does not match the pattern exactly gives an invalid date.
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? date : QDateTime();
}

// The TIFF part of a JPEG's Exif segment; empty when there is none before
// the image data.
QByteArray JpegExif(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return QByteArray();
    qsizetype at = 2;
    // The loop walks the marker segments after the start marker. It stops at the start of scan or
    // the end of image, since the Exif segment must come before them.
    while (at + 4 <= bytes.size() && quint8(bytes[at]) == 0xFF) {
        const quint8 marker = quint8(bytes[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The segment length counts its own two bytes but not the marker's.
        const qsizetype length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
        if (length < 2 || at + 2 + length > bytes.size())
            break;
        // For APP1 with the "Exif\0\0" header, the TIFF part starts 10 bytes in (marker 2, length
        // 2, header 6) and is length - 8 bytes long.
        if (marker == 0xE1 && length >= 8 && bytes.mid(at + 4, 6) == QByteArray("Exif\0\0", 6))
            return bytes.mid(at + 10, length - 8);
        at += 2 + length;
    }
    return QByteArray();
}

} // namespace

QDateTime PictureCaptureTime(const QByteArray& bytes)
{
    // The clock reading as the camera showed it, whatever its offset.
    const QDateTime time = PictureCaptureInfo(bytes).Time;
    // The time is rebuilt from its date and time alone, so any offset attached from 0x9011 is
    // dropped.
    return time.isValid() ? QDateTime(time.date(), time.time()) : QDateTime();
}

TCaptureInfo PictureCaptureInfo(const QByteArray& bytes)
{
    TCaptureInfo info;
    // Any other format yields an empty block, which fails Valid below.
    const QByteArray tiff = IsHeifContent(bytes) ? HeifExif(bytes) : JpegExif(bytes);
    const TTiffReader reader(tiff);
    if (!reader.Valid())
        return info;
    const quint32 ifd0 = reader.FirstIfd();
    const QByteArray make = reader.Ascii(ifd0, 0x010F, 256);
    const QByteArray model = reader.Ascii(ifd0, 0x0110, 256);
    // The two parts are joined by a blank only when both exist. Make "X" and model "Y 2" give "X Y
    // 2"; a lone make stays as it is.
    info.Camera = QString::fromLatin1(make + (make.isEmpty() || model.isEmpty() ? "" : " ") + model);
    quint16 type = 0;
    quint32 count = 0, exifIfd = 0;
    // The pointer to the Exif sub-IFD is only followed when typed as LONG (4) or IFD (13).
    if (reader.Find(ifd0, 0x8769, type, count, exifIfd) && (type == 4 || type == 13)) {
        const QDateTime original = ExifDate(reader.Ascii20(exifIfd, 0x9003));
        if (original.isValid()) {
            info.Time = original;
            // "+02:00": the clock's offset from UTC when the photo was taken.
            const QByteArray offset = reader.Ascii(exifIfd, 0x9011, 16);
            static const QRegularExpression kOffset(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
            const QRegularExpressionMatch m = kOffset.match(QString::fromLatin1(offset));
            if (m.hasMatch()) {
                // "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds.
                const int seconds = (m.captured(2).toInt() * 60 + m.captured(3).toInt()) * 60;
                // An offset beyond 14 hours is ignored, and the time keeps no offset.
                if (seconds <= 14 * 3600) {
                    QDateTime fixed(original.date(), original.time(),
                                    QTimeZone(m.captured(1) == QLatin1String("-") ? -seconds : seconds));
                    if (fixed.isValid())
                        info.Time = fixed;
                }
            }
            // A usable original time ends the search, so the IFD0 date is not consulted.
            return info;
        }
    }
    // Without a usable original time, IFD0's date under 0x0132 is taken; it may be invalid too.
    info.Time = ExifDate(reader.Ascii20(ifd0, 0x0132));
    return info;
}

QStringList PictureNameFilters()
{
    // The phone formats stand beside the classic ones; content decides the
    // reader, so a HEIC saved under .jpg reads all the same.
    return {QStringLiteral("*.bmp"),  QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"), QStringLiteral("*.tif"),
            QStringLiteral("*.gif"),  QStringLiteral("*.png"),  QStringLiteral("*.heic"), QStringLiteral("*.heif"),
            QStringLiteral("*.hif"),  QStringLiteral("*.avif")};
}

bool IsPictureFileName(const QString& fileName)
{
    // Only the part after the last slash counts, so a dot in a folder name is never taken as the
    // suffix.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // "photo.JPG" becomes "*.jpg" and matches, while a name ending in a dot gives "*." and does
    // not.
    const QString pattern = QLatin1Char('*') + name.mid(dot).toLower();
    return PictureNameFilters().contains(pattern);
}
