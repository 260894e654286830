#include "imaging/HeifCodec.h"

#include <QColorSpace>
#include <QImage>
#include <QPointF>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The largest picture we decode: what Qt's readers are allowed for one
// 32-bit bitmap. Checked against the primary image's declared size before
// anything is decoded, so a forged header costs nothing.
constexpr std::int64_t MaxHeifPixels = std::int64_t(PictureAllocationLimitMiB) * 1024 * 1024 / 4;
// libheif refuses longer sides of any image item, and of the size a grid
// claims for itself, which nothing else bounds before the pixels are
// allocated: a forged grid may cost up to this squared before it is
// refused for disagreeing with its declared size. Long enough for a
// phone's panorama.
constexpr int MaxHeifSide = 16384;
// A thumbnail list longer than this is not a camera's; only the first are
// looked at.
constexpr int MaxThumbnails = 16;
// Exif items of cameras are a few tens of KiB; anything far beyond is not
// worth holding for a date.
constexpr std::size_t MaxExifBytes = 4 * 1024 * 1024;

constexpr std::array<const char*, 10> kImageBrands = {"heic", "heix", "heim", "heis", "hevc",
                                                     "hevx", "mif1", "msf1", "avif", "avis"};

void EnsureHeifInit()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

struct TContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THandleFree {
    void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TImageFree {
    void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct TOptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct TNclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};
using TContext = std::unique_ptr<heif_context, TContextFree>;
using THandle = std::unique_ptr<heif_image_handle, THandleFree>;
using THeifImage = std::unique_ptr<heif_image, TImageFree>;

// The brands of the leading ftyp box (major first); empty when there is
// none or it is cut short.
std::vector<QByteArray> FtypBrands(const QByteArray& bytes)
{
    std::vector<QByteArray> brands;
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp")
        return brands;
    const quint32 size = qFromBigEndian<quint32>(bytes.constData());
    if (size < 16 || size > quint32(bytes.size()) || size > 4096)
        return brands;
    brands.push_back(bytes.mid(8, 4));
    for (quint32 at = 16; at + 4 <= size; at += 4)
        brands.push_back(bytes.mid(qsizetype(at), 4));
    return brands;
}

bool IsAvif(const std::vector<QByteArray>& brands)
{
    return !brands.empty() && (brands.front() == "avif" || brands.front() == "avis");
}

// The parsed container with its primary image, or nothing.
struct TOpened {
    TContext Context;
    THandle Primary;
    QSize Size;
};

bool Opened(const QByteArray& bytes, TOpened& out)
{
    if (!IsHeifContent(bytes))
        return false;
    EnsureHeifInit();
    out.Context.reset(heif_context_alloc());
    if (!out.Context)
        return false;
    heif_context_set_maximum_image_size_limit(out.Context.get(), MaxHeifSide);
    // The bytes outlive the context: every caller keeps them until it returns.
    heif_error err = heif_context_read_from_memory_without_copy(out.Context.get(), bytes.constData(),
                                                                std::size_t(bytes.size()), nullptr);
    if (err.code != heif_error_Ok)
        return false;
    heif_image_handle* primary = nullptr;
    err = heif_context_get_primary_image_handle(out.Context.get(), &primary);
    if (err.code != heif_error_Ok || !primary)
        return false;
    out.Primary.reset(primary);
    out.Size = QSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
    const std::int64_t pixels = PixelCount(out.Size);
    return pixels > 0 && pixels <= MaxHeifPixels;
}

QPointF Point(float x, float y)
{
    return QPointF(double(x), double(y));
}

// The colour space described by an nclx box; invalid for sRGB itself (no
// conversion needed) and for what Qt cannot describe. Transfer curves Qt
// has no model for are taken as sRGB's: the BT.709 family is close to it,
// and HDR curves (PQ, HLG) are clipped to 8 bits anyway.
QColorSpace NclxSpace(const heif_color_profile_nclx& nclx)
{
    QColorSpace::TransferFunction transfer = QColorSpace::TransferFunction::SRgb;
    float gamma = 0.0f;
    switch (int(nclx.transfer_characteristics)) {
    case heif_transfer_characteristic_linear:
        transfer = QColorSpace::TransferFunction::Linear;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    default:
        break;
    }
    const int primaries = int(nclx.color_primaries);
    const bool srgbPrimaries = primaries == heif_color_primaries_ITU_R_BT_709_5
                               || primaries == heif_color_primaries_unspecified || primaries == 0;
    if (srgbPrimaries && transfer == QColorSpace::TransferFunction::SRgb)
        return QColorSpace();
    if (srgbPrimaries)
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    if (primaries == heif_color_primaries_SMPTE_EG_432_1)
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    // libheif fills in the chromaticities of every primaries code it knows.
    if (nclx.color_primary_white_x <= 0 || nclx.color_primary_red_x <= 0)
        return QColorSpace();
    return QColorSpace(Point(nclx.color_primary_white_x, nclx.color_primary_white_y),
                       Point(nclx.color_primary_red_x, nclx.color_primary_red_y),
                       Point(nclx.color_primary_green_x, nclx.color_primary_green_y),
                       Point(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer, gamma);
}

// The colour space of the primary image; an ICC profile wins over nclx as
// in the container's own rules. Invalid means sRGB.
QColorSpace HeifColorSpace(const heif_image_handle* handle, const heif_image* image)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size <= 4 * 1024 * 1024) {
            QByteArray icc(qsizetype(size), Qt::Uninitialized);
            if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
                const QColorSpace space = QColorSpace::fromIccProfile(icc);
                if (space.isValid())
                    return space;
            }
        }
    }
    // The nclx of the coded stream (AV1 carries one) comes with the decoded
    // image; a colr box of the item overrides it.
    // libheif may hand out a profile along with an error (unknown codes in
    // it): it is ours to free either way, and not to be trusted.
    using TNclx = std::unique_ptr<heif_color_profile_nclx, TNclxFree>;
    heif_color_profile_nclx* raw = nullptr;
    bool ok = heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok;
    TNclx nclx(raw);
    if ((!ok || !nclx) && image) {
        raw = nullptr;
        ok = heif_image_get_nclx_color_profile(image, &raw).code == heif_error_Ok;
        nclx.reset(raw);
    }
    if (!ok || !nclx)
        return QColorSpace();
    return NclxSpace(*nclx);
}

// 8-bit interleaved RGB(A) of libheif into the program's bitmap formats;
// null unless the pixels have the size the file declared. A file whose
// pixels disagree with it is damaged or forged (a grid can claim any size
// of its own), and callers plan with the declared size.
QImage ToQImage(const heif_image* image, QSize declared, bool alpha, bool premultiplied)
{
    const int w = heif_image_get_primary_width(image);
    const int h = heif_image_get_primary_height(image);
    if (QSize(w, h) != declared)
        return QImage();
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0 || stride < w * (alpha ? 4 : 3))
        return QImage();
    const QImage::Format format = !alpha ? QImage::Format_RGB32
                                  : premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_ARGB32;
    QImage out(w, h, format);
    if (out.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = plane + std::ptrdiff_t(y) * stride;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (alpha) {
            for (int x = 0; x < w; ++x, src += 4)
                dst[x] = qRgba(src[0], src[1], src[2], src[3]);
        } else {
            for (int x = 0; x < w; ++x, src += 3)
                dst[x] = qRgb(src[0], src[1], src[2]);
        }
    }
    return out;
}

// Decodes one image item (primary or thumbnail) with its own transforms;
// the colour space is the primary's, since thumbnails repeat it.
TDecodedPicture DecodeItem(const heif_image_handle* item, const heif_image_handle* primary)
{
    TDecodedPicture result;
    const QSize size(heif_image_handle_get_width(item), heif_image_handle_get_height(item));
    if (PixelCount(size) <= 0 || PixelCount(size) > MaxHeifPixels)
        return result;
    const bool alpha = heif_image_handle_has_alpha_channel(item) != 0;
    const std::unique_ptr<heif_decoding_options, TOptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        throw std::bad_alloc();
    // Deeper pictures (10-bit HDR) are clipped to 8 bits here; the program
    // works in 8 bits throughout.
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error err = heif_decode_image(item, &raw, heif_colorspace_RGB,
                                             alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                             options.get());
    const THeifImage image(raw);
    if (err.code != heif_error_Ok || !image) {
        result.Status = err.code == heif_error_Memory_allocation_error ? DecodeFailureStatus(size)
                                                                       : TPictureStatus::Failed;
        return result;
    }
    QImage out = ToQImage(image.get(), size, alpha, heif_image_handle_is_premultiplied_alpha(item) != 0);
    if (out.isNull())
        return result;
    const QColorSpace space = HeifColorSpace(primary, item == primary ? image.get() : nullptr);
    if (space.isValid())
        out.setColorSpace(space);
    out = NormalizePicture(std::move(out));
    if (out.isNull())
        throw std::bad_alloc();
    result.Image = std::move(out);
    result.Status = TPictureStatus::Ok;
    return result;
}

// Whether the thumbnail can stand for the picture at wanted: large enough
// and of the same aspect, its shorter side within a pixel of the exact
// proportion.
bool ThumbnailServes(QSize thumb, QSize full, QSize wanted)
{
    if (thumb.width() < wanted.width() || thumb.height() < wanted.height())
        return false;
    const std::int64_t cross = std::int64_t(thumb.width()) * full.height() - std::int64_t(thumb.height()) * full.width();
    const std::int64_t diff = cross < 0 ? -cross : cross;
    return diff <= std::max(full.width(), full.height());
}

// The smallest embedded thumbnail that serves, or none.
THandle ServingThumbnail(const heif_image_handle* primary, QSize full, QSize wanted)
{
    const int count = std::min(heif_image_handle_get_number_of_thumbnails(primary), MaxThumbnails);
    if (count <= 0)
        return THandle();
    std::vector<heif_item_id> ids(std::size_t(count), 0);
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    THandle best;
    for (int i = 0; i < listed && i < count; ++i) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[std::size_t(i)], &thumb).code != heif_error_Ok || !thumb)
            continue;
        THandle owned(thumb);
        const QSize size(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
        if (!ThumbnailServes(size, full, wanted))
            continue;
        if (!best || PixelCount(size) < PixelCount(QSize(heif_image_handle_get_width(best.get()),
                                                         heif_image_handle_get_height(best.get()))))
            best = std::move(owned);
    }
    return best;
}

} // namespace

bool IsHeifContent(const QByteArray& bytes)
{
    for (const QByteArray& brand : FtypBrands(bytes))
        for (const char* known : kImageBrands)
            if (brand == known)
                return true;
    return false;
}

bool IsHeifFileName(const QString& fileName)
{
    for (const char* suffix : {".heic", ".heif", ".hif", ".avif"})
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

TPictureHeader ReadHeifHeader(const QByteArray& bytes)
{
    TPictureHeader header;
    TOpened opened;
    try {
        if (!Opened(bytes, opened))
            return header;
    } catch (const std::bad_alloc&) {
        return header;
    }
    header.Size = opened.Size;
    header.Format = IsAvif(FtypBrands(bytes)) ? QByteArrayLiteral("avif") : QByteArrayLiteral("heif");
    return header;
}

TDecodedPicture DecodeHeif(const QByteArray& bytes, QSize scaledSize)
{
    TDecodedPicture result;
    try {
        TOpened opened;
        if (!Opened(bytes, opened))
            return result;
        const bool scaled = scaledSize.isValid() && !scaledSize.isEmpty() && scaledSize != opened.Size;
        THandle thumb;
        if (scaled)
            thumb = ServingThumbnail(opened.Primary.get(), opened.Size, scaledSize);
        if (thumb)
            result = DecodeItem(thumb.get(), opened.Primary.get());
        // A thumbnail that does not decode is no reason to give up on the
        // picture itself.
        if (!thumb || result.Status != TPictureStatus::Ok)
            result = DecodeItem(opened.Primary.get(), opened.Primary.get());
        if (result.Status == TPictureStatus::Ok && scaled && result.Image.size() != scaledSize) {
            result.Image = ScalePicture(result.Image, scaledSize);
            if (result.Image.isNull())
                result.Status = TPictureStatus::OutOfMemory;
        }
    } catch (const std::bad_alloc&) {
        result = TDecodedPicture();
        result.Status = TPictureStatus::OutOfMemory;
    }
    return result;
}

QByteArray HeifExif(const QByteArray& bytes)
{
    try {
        TOpened opened;
        if (!Opened(bytes, opened))
            return QByteArray();
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(opened.Primary.get(), "Exif", &id, 1) != 1)
            return QByteArray();
        const std::size_t size = heif_image_handle_get_metadata_size(opened.Primary.get(), id);
        if (size < 4 || size > MaxExifBytes)
            return QByteArray();
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(opened.Primary.get(), id, block.data()).code != heif_error_Ok)
            return QByteArray();
        // The item starts with the offset of the TIFF header behind it.
        const quint32 offset = qFromBigEndian<quint32>(block.constData());
        if (offset > quint32(block.size()) - 4)
            return QByteArray();
        QByteArray tiff = block.mid(qsizetype(4 + offset));
        // Some writers put the JPEG segment's "Exif\0\0" before the TIFF part.
        if (tiff.startsWith(QByteArray("Exif\0\0", 6)))
            tiff.remove(0, 6);
        if (!tiff.startsWith("II") && !tiff.startsWith("MM"))
            return QByteArray();
        return tiff;
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}

