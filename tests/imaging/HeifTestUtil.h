#pragma once

// HEIF pictures for the tests. The plain ones come from heif-enc at build
// time (heif/make-fixtures.sh); what the heif-enc of this libheif cannot
// write (irot/imir, an nclx box of our choice, an ICC profile, an Exif
// item of our own, a thumbnail that differs from the picture) is encoded
// here through libheif's own encoder.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace heiftest {

inline QString Fixture(const char* name)
{
    return QStringLiteral(LUMARBO_HEIF_FIXTURES "/") + QString::fromLatin1(name);
}

inline QByteArray ReadFixture(const char* name)
{
    QFile f(Fixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct THeifSpec {
    QImage Picture {};
    // EXIF numbering: 6 shows the stored pixels turned a quarter clockwise.
    int Orientation = 1;
    QByteArray Icc {};
    // The TIFF structure ("MM..." or "II...").
    QByteArray Exif {};
    // Reduced by libheif to fit ThumbnailBox x ThumbnailBox and assigned as
    // the picture's thumbnail (with the same orientation). It may differ
    // from the picture, so that a test sees which of the two was decoded.
    QImage Thumbnail {};
    int ThumbnailBox = 0;
    bool Avif = false;
    // Lossless, 4:4:4 in RGB: only the colour conversion moves values.
    bool Lossless = false;
    // An nclx box with these colour primaries and the sRGB curve; 0: none.
    int NclxPrimaries = 0;
};

namespace detail {

inline heif_image* ToHeifImage(const QImage& picture)
{
    const bool alpha = picture.hasAlphaChannel();
    const QImage src = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(src.width(), src.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, src.width(), src.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int rowBytes = src.width() * (alpha ? 4 : 3);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(plane + std::ptrdiff_t(y) * stride, src.constScanLine(y), std::size_t(rowBytes));
    return image;
}

inline heif_error WriteTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error {heif_error_Ok, heif_suberror_Unspecified, ""};
}

} // namespace detail

// Empty when libheif has no encoder for the format.
inline QByteArray EncodeHeif(const THeifSpec& wanted)
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx, wanted.Avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder)
            .code
        != heif_error_Ok) {
        heif_context_free(ctx);
        return QByteArray();
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(wanted.Orientation);
    heif_color_profile_nclx* nclx = nullptr;
    if (wanted.Lossless || wanted.NclxPrimaries) {
        nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(wanted.NclxPrimaries ? wanted.NclxPrimaries : 1));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, heif_transfer_characteristic_IEC_61966_2_1);
        heif_nclx_color_profile_set_matrix_coefficients(
            nclx, wanted.Lossless ? heif_matrix_coefficients_RGB_GBR : heif_matrix_coefficients_ITU_R_BT_601_6);
        nclx->full_range_flag = 1;
        options->output_nclx_profile = nclx;
    }
    if (wanted.Lossless) {
        heif_encoder_set_lossless(encoder, 1);
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
    }

    heif_image* image = detail::ToHeifImage(wanted.Picture);
    // The colr box is taken from the image, the coded stream's from the
    // options.
    if (nclx)
        heif_image_set_nclx_color_profile(image, nclx);
    if (!wanted.Icc.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", wanted.Icc.constData(), std::size_t(wanted.Icc.size()));
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(ctx, image, encoder, options, &handle);
    heif_image_release(image);

    if (!wanted.Thumbnail.isNull()) {
        heif_image* thumb = detail::ToHeifImage(wanted.Thumbnail);
        heif_image_handle* thumbHandle = nullptr;
        heif_context_encode_thumbnail(ctx, thumb, handle, encoder, options, wanted.ThumbnailBox, &thumbHandle);
        if (thumbHandle)
            heif_image_handle_release(thumbHandle);
        heif_image_release(thumb);
    }
    if (!wanted.Exif.isEmpty()) {
        // The item's own framing: the offset of the TIFF header behind it.
        const QByteArray item = QByteArray(4, '\0') + wanted.Exif;
        heif_context_add_exif_metadata(ctx, handle, item.constData(), int(item.size()));
    }
    heif_image_handle_release(handle);

    QByteArray out;
    heif_writer writer {1, &detail::WriteTo};
    heif_context_write(ctx, &writer, &out);
    heif_encoding_options_free(options);
    if (nclx)
        heif_nclx_color_profile_free(nclx);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

// A big-endian Exif TIFF structure holding the given DateTime in IFD0 and
// DateTimeOriginal in an Exif IFD (either may be empty).
inline QByteArray ExifWithDates(const QByteArray& dateTime, const QByteArray& original)
{
    auto u16 = [](int v) {
        const char b[] = {char(v >> 8), char(v & 0xFF)};
        return QByteArray(b, 2);
    };
    auto u32 = [](quint32 v) {
        const char b[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    const int ifd0Entries = (dateTime.isEmpty() ? 0 : 1) + (original.isEmpty() ? 0 : 1);
    const quint32 ifd0 = 8;
    const quint32 ifd0End = ifd0 + 2 + quint32(ifd0Entries) * 12 + 4;
    const quint32 exifIfd = ifd0End;
    const quint32 exifEnd = original.isEmpty() ? exifIfd : exifIfd + 2 + 12 + 4;
    const quint32 dateAt = exifEnd;
    const quint32 originalAt = dateAt + (dateTime.isEmpty() ? 0 : 20);

    QByteArray t = QByteArray("MM\0\x2A", 4) + u32(ifd0) + u16(ifd0Entries);
    if (!dateTime.isEmpty())
        t += u16(0x0132) + u16(2) + u32(20) + u32(dateAt);
    if (!original.isEmpty())
        t += u16(0x8769) + u16(4) + u32(1) + u32(exifIfd);
    t += u32(0);
    if (!original.isEmpty())
        t += u16(1) + u16(0x9003) + u16(2) + u32(20) + u32(originalAt) + u32(0);
    if (!dateTime.isEmpty())
        t += dateTime.leftJustified(19, ' ', true) + QByteArray(1, '\0');
    if (!original.isEmpty())
        t += original.leftJustified(19, ' ', true) + QByteArray(1, '\0');
    return t;
}

} // namespace heiftest
