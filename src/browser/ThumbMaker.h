#pragma once

#include "browser/ThumbLoader.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

struct TThumbOptions {
    // Use the small preview a camera stores in a JPEG when it is good
    // enough for the size asked for.
    bool UseExifThumbnail = true;
    // Read and write the shared thumbnail folders of the desktop; empty
    // means no shared cache.
    QString SharedCacheRoot;
};

// EXIF preview on, shared cache in the desktop's usual place.
TThumbOptions DefaultThumbOptions();

// Files larger than this are not read for a thumbnail.
constexpr qint64 MaxThumbSourceBytes = 512LL * 1024 * 1024;

// The thumbnail of a picture file, upright, at ThumbnailTargetSize of its
// upright size. The failure result still carries the picture's size when
// its header could be read.
TThumbResult MakeThumbnail(const QString& path, int maxSize, const TThumbOptions& options);

// The same on bytes already read (the benchmark and tests); the shared
// cache is not consulted.
TThumbResult MakeThumbnailFromBytes(const QByteArray& bytes, int maxSize, bool useExifThumbnail);

// Applies a picture's orientation the way Qt's readers do.
QImage ApplyOrientation(const QImage& image, QImageIOHandler::Transformations turn);

// Whether a camera preview of previewSize may stand for a picture of
// pictureSize (both stored orientation) in a thumbnail of target: at least
// as large as the target and of the same shape within a pixel, so that
// letterboxed previews (a 3:2 photo padded into 160 x 120) are refused.
bool PreviewFits(QSize previewSize, QSize pictureSize, QSize target);
