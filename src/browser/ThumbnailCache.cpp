/*
 * Reads and writes entries of the shared desktop thumbnail folders. Each entry is a PNG under
 * normal, large or a per-program fail folder, named by the MD5 of the file's escaped URI. Its tEXt
 * chunks carry that URI, the file's modification time and optionally its byte size. Lookup parses
 * only the chunk headers with ReadPngText before decoding pixels, and checks the failure record
 * before the normal and large thumbnails. Writing encodes the image through Qt, splices the tEXt
 * chunks in after IHDR with a locally computed CRC, and saves through QSaveFile into owner-only
 * folders.
 */
#include "browser/ThumbnailCache.h"

#include "Version.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <cstring>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Built once on first use; a function-local static is initialised only once, even across threads.
const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Table-driven CRC-32 as PNG chunks carry it: the register starts at all ones and is inverted at
// the end.
std::uint32_t Crc32(const char* data, qsizetype size)
{
    std::uint32_t c = 0xFFFFFFFFu;
    const auto& table = CrcTable();
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t BigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

void AppendBigEndian32(QByteArray& out, std::uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// A chunk is the data length, the four-byte type, the data, then a CRC over type and data. That is
// why the CRC starts four bytes in, past the length.
QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    AppendBigEndian32(chunk, std::uint32_t(data.size()));
    chunk.append(type, 4).append(data);
    AppendBigEndian32(chunk, Crc32(chunk.constData() + 4, chunk.size() - 4));
    return chunk;
}

// For a zero byte strchr would find the string's own terminator, so zero is excluded explicitly
// and becomes %00.
bool IsUnescaped(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("-_.!~*'()/$&+,=:@", c) != nullptr && c != 0;
}

// Whole seconds since the epoch in decimal, the form written to and compared with Thumb::MTime.
QByteArray MTimeText(const QFileInfo& file)
{
    return QByteArray::number(file.lastModified().toSecsSinceEpoch());
}

// Failure records sit under a folder named for this program and its three version numbers, so a
// different release does not see an older release's failures.
QByteArray ProgramFailFolder()
{
    return "lumarbo-" + QByteArray::number(LUMARBO_VERSION_MAJOR) + '.' + QByteArray::number(LUMARBO_VERSION_MINOR) +
           '.' + QByteArray::number(LUMARBO_VERSION_RELEASE);
}

// An entry counts only while its URI and modification time match. The byte size is compared only
// when recorded, and the failure marks written here leave it out.
bool MatchesFile(const TPngText& png, const QByteArray& uri, const QFileInfo& file)
{
    if (png.Value("Thumb::URI") != uri || png.Value("Thumb::MTime") != MTimeText(file))
        return false;
    return !png.Has("Thumb::Size") || png.Value("Thumb::Size") == QByteArray::number(file.size());
}

// When the file is read, bytes keeps its contents so the caller can decode the pixels without a
// second read.
std::optional<TPngText> ReadThumbnailText(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxCachedThumbnailBytes)
        return std::nullopt;
    bytes = f.readAll();
    return ReadPngText(bytes);
}

// The folder is created if missing, then set to owner read, write and search even if it already
// existed.
bool MakePrivateFolder(const QString& folder)
{
    QDir dir;
    if (!dir.mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QByteArray ThumbnailUri(const QString& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out("file://");
    for (const char ch : absolutePath.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnescaped(c)) {
            out.append(char(c));
        } else {
            out.append('%').append(hex[c >> 4]).append(hex[c & 15]);
        }
    }
    return out;
}

QByteArray ThumbnailHash(const QByteArray& uri)
{
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
}

QString DefaultThumbnailCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

// Returns the first value stored under the key, or an empty array if the key is absent. Has
// separates an absent key from an empty value.
QByteArray TPngText::Value(const QByteArray& key) const
{
    for (const auto& kv : Text)
        if (kv.first == key)
            return kv.second;
    return QByteArray();
}

bool TPngText::Has(const QByteArray& key) const
{
    for (const auto& kv : Text)
        if (kv.first == key)
            return true;
    return false;
}

std::optional<TPngText> ReadPngText(const QByteArray& png)
{
    const qsizetype size = png.size();
    if (size < 8 || std::memcmp(png.constData(), kPngSignature, 8) != 0)
        return std::nullopt;
    TPngText out;
    qsizetype at = 8;
    bool first = true;
    // At most 4096 chunks are walked, which bounds the work on bytes that never reach IEND.
    for (int chunks = 0; chunks < 4096; ++chunks) {
        // Every chunk needs at least 12 bytes: length, type and CRC.
        if (size - at < 12)
            return std::nullopt;
        const std::uint32_t length = BigEndian32(png.constData() + at);
        // The fixed 12 bytes are subtracted first, and the check above keeps the remainder
        // non-negative. A huge length therefore fails the unsigned compare instead of wrapping.
        if (length > std::uint32_t(size - at - 12))
            return std::nullopt;
        const char* type = png.constData() + at + 4;
        const char* data = type + 4;
        if (BigEndian32(data + length) != Crc32(type, qsizetype(length) + 4))
            return std::nullopt;
        // The first chunk must be a 13-byte IHDR whose width and height are non-zero and fit an
        // int.
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return std::nullopt;
            const std::uint32_t w = BigEndian32(data), h = BigEndian32(data + 4);
            if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
                return std::nullopt;
            out.Size = QSize(int(w), int(h));
            first = false;
        } else if (std::memcmp(type, "tEXt", 4) == 0) {
            const char* nul = static_cast<const char*>(std::memchr(data, 0, length));
            // A keyword must be 1 to 79 bytes before its terminator; other tEXt chunks are
            // skipped, not rejected. Repeated keywords are all kept in order.
            if (nul && nul != data && nul - data <= 79)
                out.Text.push_back({QByteArray(data, nul - data), QByteArray(nul + 1, data + length - nul - 1)});
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Only reaching IEND gives a result; bytes that end before it give nothing.
            return out;
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

QByteArray InsertPngText(const QByteArray& png, const QList<QPair<QByteArray, QByteArray>>& text)
{
    // Signature and the IHDR chunk (8 + 4 + 4 + 13 + 4 bytes) come first.
    constexpr qsizetype headerEnd = 8 + 25;
    // Only the signature and the IHDR type are checked. Other bytes give the empty array that
    // WriteThumbnail treats as failure.
    if (png.size() < headerEnd || std::memcmp(png.constData(), kPngSignature, 8) != 0 ||
        std::memcmp(png.constData() + 12, "IHDR", 4) != 0)
        return QByteArray();
    QByteArray out = png.left(headerEnd);
    for (const auto& kv : text)
        out.append(Chunk("tEXt", kv.first + '\0' + kv.second));
    out.append(png.mid(headerEnd));
    return out;
}

TThumbnailCache::TThumbnailCache(QString root) : Root(std::move(root)) {}

QString TThumbnailCache::NormalPath(const QFileInfo& file) const
{
    return Root + QStringLiteral("/normal/") +
           QString::fromLatin1(ThumbnailHash(ThumbnailUri(file.absoluteFilePath()))) + QStringLiteral(".png");
}

QString TThumbnailCache::FailPath(const QFileInfo& file) const
{
    return Root + QStringLiteral("/fail/") + QString::fromLatin1(ProgramFailFolder()) + QLatin1Char('/') +
           QString::fromLatin1(ThumbnailHash(ThumbnailUri(file.absoluteFilePath()))) + QStringLiteral(".png");
}

TCacheHit TThumbnailCache::Lookup(const QFileInfo& file) const
{
    TCacheHit hit;
    if (Root.isEmpty())
        return hit;
    // The same URI both names the file through its hash and is compared with the text inside each
    // candidate.
    const QByteArray uri = ThumbnailUri(file.absoluteFilePath());
    const QString name = QString::fromLatin1(ThumbnailHash(uri)) + QStringLiteral(".png");
    QByteArray bytes;
    // A matching failure record wins over any thumbnail until the file's modification time
    // changes.
    if (auto failed = ReadThumbnailText(FailPath(file), bytes); failed && MatchesFile(*failed, uri, file)) {
        hit.Failed = true;
        return hit;
    }
    // The normal folder is tried before large. The first entry that matches and decodes is
    // returned, with the picture size when it is recorded.
    for (const char* size : {"normal", "large"}) {
        const auto png = ReadThumbnailText(Root + QLatin1Char('/') + QLatin1String(size) + QLatin1Char('/') + name,
                                           bytes);
        if (!png || !MatchesFile(*png, uri, file))
            continue;
        QImage image;
        if (!image.loadFromData(bytes, "png"))
            continue;
        bool okW = false, okH = false;
        const int w = png->Value("Thumb::Image::Width").toInt(&okW);
        const int h = png->Value("Thumb::Image::Height").toInt(&okH);
        if (okW && okH && w > 0 && h > 0)
            hit.ImageSize = QSize(w, h);
        hit.Image = std::move(image);
        return hit;
    }
    return hit;
}

bool TThumbnailCache::WriteThumbnail(const QString& path, const QImage& image,
                                     const QList<QPair<QByteArray, QByteArray>>& text) const
{
    if (Root.isEmpty())
        return false;
    // Every folder from the root down is the user's alone, as the other
    // programs sharing them expect.
    const QString folder = QFileInfo(path).absolutePath();
    // The root is made private first, then each folder below it on the way to path, so every level
    // gets the same permissions.
    if (!MakePrivateFolder(Root))
        return false;
    const QStringList parts = QDir(Root).relativeFilePath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = Root;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        if (!MakePrivateFolder(at))
            return false;
    }
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return false;
    }
    const QByteArray png = InsertPngText(encoded, text);
    if (png.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces path only on commit, so an early return
    // leaves no half-written thumbnail.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(png) != png.size())
        return false;
    return out.commit();
}

bool TThumbnailCache::Store(const QFileInfo& file, const QImage& image, QSize imageSize) const
{
    if (image.isNull())
        return false;
    // Thumb::Size lets Lookup reject an entry when the file changes size within the same second.
    QList<QPair<QByteArray, QByteArray>> text {
        {"Thumb::URI", ThumbnailUri(file.absoluteFilePath())},
        {"Thumb::MTime", MTimeText(file)},
        {"Thumb::Size", QByteArray::number(file.size())},
        {"Software", "Lumarbo"},
    };
    // The picture's size is recorded only when known, so Lookup can report it without reading the
    // source file.
    if (imageSize.isValid()) {
        text.push_back({"Thumb::Image::Width", QByteArray::number(imageSize.width())});
        text.push_back({"Thumb::Image::Height", QByteArray::number(imageSize.height())});
    }
    return WriteThumbnail(NormalPath(file), image, text);
}

bool TThumbnailCache::StoreFailure(const QFileInfo& file) const
{
    // A failure record is a 1 x 1 transparent PNG in which only the text matters. It has no
    // Thumb::Size, so MatchesFile checks the URI and the time alone.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return WriteThumbnail(FailPath(file), dot,
                          {{"Thumb::URI", ThumbnailUri(file.absoluteFilePath())},
                           {"Thumb::MTime", MTimeText(file)},
                           {"Software", "Lumarbo"}});
}
