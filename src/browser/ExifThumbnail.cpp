/*
 * Reads the thumbnail JPEG out of a JPEG's EXIF data and builds EXIF blocks to put into one.
 * ExtractExifThumbnail walks the JPEG segments to an APP1 "Exif" segment and hands its TIFF body
 * to ThumbnailFromExif. That function follows IFD0 to IFD1 and reads the thumbnail's offset and
 * length through the bounds-checked TTiffView. InsertExifBlock and InsertExifCapture lay out a
 * TIFF structure byte by byte with offsets computed in advance, and WithExifSegment places it
 * right after the start marker. Malformed input gives an empty array throughout.
 */
#include "browser/ExifThumbnail.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A read-only view of the TIFF structure inside the APP1 segment.
class TTiffView {
public:
    TTiffView(const char* data, std::int64_t size, bool bigEndian) : Data(data), Size(size), Big(bigEndian) {}

    bool U16(std::int64_t at, std::uint32_t& value) const
    {
        // Every read is checked against Size, so offsets taken from the file cannot leave the
        // segment; 64-bit arithmetic keeps at+2 from overflowing for 32-bit offsets.
        if (at < 0 || at + 2 > Size)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(Data + at);
        value = Big ? (std::uint32_t(p[0]) << 8 | p[1]) : (std::uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    bool U32(std::int64_t at, std::uint32_t& value) const
    {
        if (at < 0 || at + 4 > Size)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(Data + at);
        value = Big ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                    : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    // A SHORT or LONG value of a directory entry, stored in the entry.
    bool EntryValue(std::int64_t entry, std::uint32_t& value) const
    {
        std::uint32_t type = 0, count = 0;
        // Only single values are taken, which sit in the 4-byte field at entry+8. A SHORT occupies
        // the field's first two bytes in either byte order.
        if (!U16(entry + 2, type) || !U32(entry + 4, count) || count != 1)
            return false;
        if (type == 3)
            return U16(entry + 8, value);
        if (type == 4)
            return U32(entry + 8, value);
        return false;
    }
    std::int64_t Length() const { return Size; }

private:
    const char* Data;
    std::int64_t Size;
    bool Big;
};

QByteArray ThumbnailFromExif(const char* data, std::int64_t size)
{
    if (size < 8)
        return QByteArray();
    bool big;
    if (data[0] == 'I' && data[1] == 'I')
        big = false;
    else if (data[0] == 'M' && data[1] == 'M')
        big = true;
    else
        return QByteArray();
    const TTiffView tiff(data, size, big);
    std::uint32_t magic = 0, ifd0 = 0;
    // The TIFF header holds the byte order, 42, and IFD0's offset counted from the TIFF start.
    if (!tiff.U16(2, magic) || magic != 42 || !tiff.U32(4, ifd0))
        return QByteArray();
    std::uint32_t count0 = 0;
    if (!tiff.U16(ifd0, count0))
        return QByteArray();
    std::uint32_t ifd1 = 0;
    // The next-IFD offset follows the 2-byte count and 12 bytes per entry: IFD0 at 8 with one
    // entry puts it at 22. Zero means there is no IFD1, and an IFD1 pointing back at IFD0 is
    // refused.
    if (!tiff.U32(std::int64_t(ifd0) + 2 + 12 * std::int64_t(count0), ifd1) || ifd1 == 0 || ifd1 == ifd0)
        return QByteArray();
    std::uint32_t count1 = 0;
    if (!tiff.U16(ifd1, count1))
        return QByteArray();
    std::uint32_t offset = 0, length = 0;
    bool haveOffset = false, haveLength = false;
    for (std::uint32_t i = 0; i < count1; ++i) {
        const std::int64_t entry = std::int64_t(ifd1) + 2 + 12 * std::int64_t(i);
        std::uint32_t tag = 0;
        if (!tiff.U16(entry, tag))
            return QByteArray();
        // These are the TIFF tags for the thumbnail's JPEG offset and length; when a tag repeats,
        // the later entry overwrites the earlier one.
        if (tag == 0x0201)
            haveOffset = tiff.EntryValue(entry, offset);
        else if (tag == 0x0202)
            haveLength = tiff.EntryValue(entry, length);
    }
    // The range must fit inside the TIFF data. A length of at least 4 makes the two start-marker
    // bytes below readable.
    if (!haveOffset || !haveLength || length < 4 || std::int64_t(offset) + std::int64_t(length) > tiff.Length())
        return QByteArray();
    const char* jpeg = data + offset;
    if (static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return QByteArray();
    return QByteArray(jpeg, qsizetype(length));
}

} // namespace

QByteArray ExtractExifThumbnail(const QByteArray& jpeg)
{
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const std::int64_t size = jpeg.size();
    // The data must start with the JPEG start-of-image marker.
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return QByteArray();
    std::int64_t at = 2;
    // A real file has a handful of segments before the image data; a
    // forged one gets no more than this many looks.
    for (int segments = 0; segments < 64; ++segments) {
        // Markers may be padded with any number of 0xFF bytes.
        while (at < size && p[at] == 0xFF && at + 1 < size && p[at + 1] == 0xFF)
            ++at;
        // After the fill loop, at points at the last 0xFF before the marker code.
        if (at + 4 > size || p[at] != 0xFF)
            return QByteArray();
        const unsigned marker = p[at + 1];
        if (marker == 0xDA || marker == 0xD9) // image data or end: no EXIF before it
            return QByteArray();
        // TEM and RST0–RST7 are standalone markers with no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker. A length of 16 gives
        // a 14-byte body at at+4, and the next marker sits at at+18.
        const std::int64_t length = std::int64_t(p[at + 2]) << 8 | p[at + 3];
        if (length < 2 || at + 2 + length > size)
            return QByteArray();
        const std::int64_t body = at + 4;
        const std::int64_t bodySize = length - 2;
        // The TIFF data starts after the 6-byte "Exif\0\0" header. An EXIF segment without a
        // thumbnail does not end the walk.
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(p + body, "Exif\0\0", 6) == 0) {
            QByteArray thumb = ThumbnailFromExif(jpeg.constData() + body + 6, bodySize - 6);
            if (!thumb.isEmpty())
                return thumb;
        }
        at += 2 + length;
    }
    return QByteArray();
}

namespace {

// The JPEG with an APP1 segment holding the TIFF structure right after its
// start marker; empty when the structure is too large for one segment.
QByteArray WithExifSegment(const QByteArray& jpeg, const QByteArray& tiff)
{
    // The 16-bit segment length counts its own 2 bytes, the 6-byte header and the TIFF data, so
    // the TIFF data can be at most 65527 bytes.
    const qsizetype length = 2 + 6 + tiff.size();
    if (length > 0xFFFF)
        return QByteArray();
    // The new segment goes right after the start marker, and every segment already in the file
    // follows it unchanged.
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    out.append("Exif\0\0", 6).append(tiff).append(jpeg.mid(2));
    return out;
}

} // namespace

QByteArray InsertExifBlock(const QByteArray& jpeg, const QByteArray& preview, bool big, int orientation)
{
    if (jpeg.size() < 2 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return QByteArray();
    QByteArray tiff;
    auto u16 = [&](std::uint32_t v) {
        if (big)
            tiff.append(char(v >> 8)).append(char(v));
        else
            tiff.append(char(v)).append(char(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        if (big)
            tiff.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        else
            tiff.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
    };
    // Writes the header: byte order, 42, and IFD0 at offset 8, right after the header.
    tiff.append(big ? "MM" : "II", 2);
    u16(42);
    u32(8);
    // IFD0: the orientation, then the offset of IFD1 (or 0).
    const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
    // IFD0 has one entry, orientation (0x0112) as a single SHORT padded with zeros. IFD1 follows
    // at 8+2+12+4 = 26.
    u16(1);
    u16(0x0112);
    u16(3);
    u32(1);
    u16(std::uint32_t(orientation));
    u16(0);
    u32(preview.isEmpty() ? 0 : ifd1);
    if (!preview.isEmpty()) {
        // IFD1 has three entries, so the preview bytes start at 26+2+36+4 = 68.
        const std::uint32_t data = ifd1 + 2 + 3 * 12 + 4;
        u16(3);
        u16(0x0103); // compression: JPEG
        u16(3);
        u32(1);
        u16(6);
        u16(0);
        u16(0x0201);
        u16(4);
        u32(1);
        u32(data);
        u16(0x0202);
        u16(4);
        u32(1);
        u32(std::uint32_t(preview.size()));
        // IFD1 is the last IFD.
        u32(0);
        tiff.append(preview);
    }
    return WithExifSegment(jpeg, tiff);
}

QByteArray InsertExifCapture(const QByteArray& jpeg, const QDateTime& taken, const QString& offset,
                             const QString& camera, int orientation)
{
    if (jpeg.size() < 2 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return QByteArray();
    struct TTag {
        std::uint16_t Tag, Type;
        QByteArray Value; // ASCII with its zero, or the raw 16/32-bit value
    };
    auto ascii = [](const QString& text) { return text.toLatin1().append('\0'); };
    // Values are always little-endian, matching the "II*\0" header written below.
    auto le = [](std::uint32_t v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char(v >> (8 * i)));
        return b;
    };
    std::vector<TTag> ifd0{{0x0112, 3, le(std::uint32_t(orientation), 2)}};
    // The camera model (0x0110) goes first so that the tags stay in ascending order: 0x0110,
    // 0x0112, 0x8769.
    if (!camera.isEmpty())
        ifd0.insert(ifd0.begin(), {0x0110, 2, ascii(camera)});
    // A placeholder pointer to the Exif IFD, filled in once its offset is known.
    ifd0.push_back({0x8769, 4, le(0, 4)});
    // The capture time as text in "yyyy:MM:dd HH:mm:ss" form: 19 characters plus the zero, too
    // long for the field.
    std::vector<TTag> exif{{0x9003, 2, ascii(taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")))}};
    if (!offset.isEmpty())
        exif.push_back({0x9011, 2, ascii(offset)});

    // Layout: header, IFD0, Exif IFD, then the values too long for a field.
    const std::uint32_t ifd0At = 8;
    // With a camera and an offset, IFD0 has 3 entries, giving exifAt = 8+2+36+4 = 50; the Exif IFD
    // has 2, giving dataAt = 50+2+24+4 = 80.
    const std::uint32_t exifAt = ifd0At + 2 + std::uint32_t(ifd0.size()) * 12 + 4;
    std::uint32_t dataAt = exifAt + 2 + std::uint32_t(exif.size()) * 12 + 4;
    ifd0.back().Value = le(exifAt, 4);
    // '*' is 42 as a little-endian 16-bit value, so this is the whole fixed header before IFD0's
    // offset.
    QByteArray tiff("II*\0", 4);
    tiff.append(le(ifd0At, 4));
    QByteArray data;
    auto writeIfd = [&](const std::vector<TTag>& tags) {
        tiff.append(le(std::uint32_t(tags.size()), 2));
        for (const TTag& t : tags) {
            const bool ascii = t.Type == 2;
            const std::uint32_t count = ascii ? std::uint32_t(t.Value.size()) : 1;
            tiff.append(le(t.Tag, 2)).append(le(t.Type, 2)).append(le(count, 4));
            // Values of at most four bytes sit in the field padded with zeros. A longer value gets
            // an offset into the data area, dataAt plus what was already appended, so the first
            // long value lands at dataAt.
            if (t.Value.size() <= 4) {
                tiff.append(t.Value.leftJustified(4, '\0'));
            } else {
                tiff.append(le(dataAt + std::uint32_t(data.size()), 4));
                data.append(t.Value);
            }
        }
        // A next-IFD offset of 0 ends the chain, so this block has no IFD1 thumbnail.
        tiff.append(le(0, 4));
    };
    writeIfd(ifd0);
    writeIfd(exif);
    // The data area follows both IFDs, exactly where dataAt was computed to be.
    tiff.append(data);
    return WithExifSegment(jpeg, tiff);
}
