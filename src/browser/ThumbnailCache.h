#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <optional>

// The thumbnail folders that desktop programs share
// ($XDG_CACHE_HOME/thumbnails): a thumbnail is a PNG named after the MD5 of
// the file's URI and carries that URI and the file's modification time in
// tEXt chunks; it counts only while both still match.

constexpr int NormalThumbnailSize = 128;
constexpr int LargeThumbnailSize = 256;
// Thumbnail files larger than this are not read.
constexpr qint64 MaxCachedThumbnailBytes = 4 * 1024 * 1024;

// The file URI of an absolute path exactly as the desktop's own library
// escapes it (the cache key depends on every byte): UTF-8, with everything
// but letters, digits and - _ . ! ~ * ' ( ) / $ & + , = : @ written as %XX.
QByteArray ThumbnailUri(const QString& absolutePath);
// Lower-case hex MD5 of the URI.
QByteArray ThumbnailHash(const QByteArray& uri);
QString DefaultThumbnailCacheRoot();

// What a PNG says about itself before its pixels are decoded.
struct TPngText {
    QSize Size;
    QList<QPair<QByteArray, QByteArray>> Text; // tEXt keyword and value
    QByteArray Value(const QByteArray& key) const;
    bool Has(const QByteArray& key) const;
};
// Walks the chunks of untrusted PNG bytes: a bad signature, a chunk that
// runs past the end, a wrong CRC, a missing or malformed IHDR give nothing.
std::optional<TPngText> ReadPngText(const QByteArray& png);
// The PNG with tEXt chunks put right after IHDR, where every reader looks
// (Qt compresses long values into zTXt, which other readers skip). Empty
// for bytes that are not a PNG.
QByteArray InsertPngText(const QByteArray& png, const QList<QPair<QByteArray, QByteArray>>& text);

struct TCacheHit {
    QImage Image;    // null: nothing usable
    QSize ImageSize; // the picture's size when the thumbnail tells it
    bool Failed = false; // an earlier attempt of this program failed
};

class TThumbnailCache {
public:
    explicit TThumbnailCache(QString root);

    TCacheHit Lookup(const QFileInfo& file) const;
    // Writes the normal-size thumbnail (image at most 128 pixels a side).
    bool Store(const QFileInfo& file, const QImage& image, QSize imageSize) const;
    // Notes that the file could not be read, in this program's own folder
    // for failures.
    bool StoreFailure(const QFileInfo& file) const;

    QString NormalPath(const QFileInfo& file) const;
    QString FailPath(const QFileInfo& file) const;

private:
    bool WriteThumbnail(const QString& path, const QImage& image,
                        const QList<QPair<QByteArray, QByteArray>>& text) const;
    QString Root;
};
