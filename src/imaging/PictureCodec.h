#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// Decoding and encoding of stored pictures on Qt's image readers and
// writers (JPEG, PNG, BMP, GIF, and TIFF and WebP through the image-format
// plugins), and of HEIC/HEIF and AVIF through imaging/HeifCodec. The
// format is always decided from the content, never from a file name.
//
// Every decoded picture is normalised the same way so that later steps can
// rely on it: sRGB (an embedded colour profile is applied, and the picture
// then carries no colour space tag), Format_ARGB32 with straight alpha when
// the picture has an alpha channel, Format_RGB32 otherwise. The format is
// what decides PNG against JPEG when a picture is encoded again.

// Qt's readers refuse any single allocation above this (QImageReader's
// process-wide limit, set at the first decode): room for a 60-megapixel
// photograph even at 16 bits per channel, but not for a forged header that
// claims gigapixels.
constexpr int PictureAllocationLimitMiB = 512;

enum class TPictureStatus {
    Ok = 0,
    // The picture is within the allocation limit but its memory could not
    // be had; worth trying again after memory was freed.
    OutOfMemory = 3,
    // Damaged, unknown or too large: trying again will not help.
    Failed = 1,
};

struct TPictureHeader {
    // As stored, before any orientation is applied; invalid when the reader
    // cannot tell without decoding. HEIF pictures turn themselves on every
    // decoding, so theirs is the upright size.
    QSize Size;
    // Qt's format name ("jpeg", "png", ...), or "heif" / "avif", decided
    // from the content.
    QByteArray Format;
    // The picture carries an orientation (EXIF) other than upright.
    bool Oriented = false;
    // That orientation includes a quarter turn (upright, width and height
    // trade places).
    bool Transposed = false;
};

struct TDecodeOptions {
    // Apply the picture's own orientation tag. Off for bytes that already
    // belong to a project: they have always been shown as stored.
    bool ApplyOrientation = false;
    // Decode to exactly this size, given in the stored orientation. This is
    // the way to previews and thumbnails: JPEG decodes at a reduced scale
    // first, HEIF takes its embedded thumbnail when that is large enough,
    // so no full-size bitmap is made; other formats are decoded whole and
    // scaled. Empty: the full size.
    QSize ScaledSize;
};

struct TDecodedPicture {
    TPictureStatus Status = TPictureStatus::Failed;
    QImage Image;
    // The orientation tag was applied and changed the picture.
    bool Turned = false;
};

// 64-bit pixel count; 0 for an empty or invalid size.
std::int64_t PixelCount(QSize size);

TPictureHeader ReadPictureHeader(const QByteArray& bytes);
TDecodedPicture DecodePicture(const QByteArray& bytes, const TDecodeOptions& options = {});
// A preview of the picture fitted into box (aspect kept, each side at
// least 1, small pictures enlarged as FitSize does), upright by its
// orientation tag: the size comes from the header, the decoding uses the
// cheapest source that gives that size. A null image on failure.
QImage DecodePreview(const QByteArray& bytes, QSize box);

// The status of a decoding that failed for want of memory: OutOfMemory when
// a bitmap of needed is within the allocation limit but cannot be had now,
// Failed when it is beyond the limit (or empty).
TPictureStatus DecodeFailureStatus(QSize needed);

// When the photograph was taken (Exif DateTimeOriginal, else DateTime), as
// local time; invalid when the picture carries no such date. Reads the
// Exif of JPEG (APP1) and of HEIF (its Exif item).
QDateTime PictureCaptureTime(const QByteArray& bytes);

// What orders photographs by when they were taken.
struct TCaptureInfo {
    // DateTimeOriginal, else DateTime; with its Exif offset as a fixed
    // offset from UTC when OffsetTimeOriginal names one, local time
    // otherwise. Invalid when the picture carries no date.
    QDateTime Time;
    // Make and Model joined by a blank; empty when neither is recorded.
    QString Camera;
};
TCaptureInfo PictureCaptureInfo(const QByteArray& bytes);

// The files offered as pictures in folder listings, file dialogs and
// drops: the name patterns ("*.jpg", "*.heic", ...) for QDir and file
// dialog filters, and the same test on one name (case-insensitive). Which
// reader decodes a file is still decided by its content.
QStringList PictureNameFilters();
bool IsPictureFileName(const QString& fileName);

// sRGB, ARGB32 (straight) or RGB32, no colour space tag. Null on failure.
QImage NormalizePicture(QImage image);
// High-quality resampling to exactly size, normalised. Null for an empty
// size or when memory runs out.
QImage ScalePicture(const QImage& image, QSize size);

// PNG when the picture has alpha (Format_ARGB32 after normalising), else
// JPEG at quality 90. Empty on failure.
QByteArray EncodePicture(const QImage& image);
QByteArray EncodePng(const QImage& image);
QByteArray EncodeJpeg(const QImage& image, int quality = 90);
// Whether EncodePicture chooses PNG.
bool EncodesAsPng(const QImage& image);
