#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The preview JPEG a camera stores in the EXIF block of a JPEG file (the
// second image directory's JPEGInterchangeFormat and its length), in either
// byte order. The bytes come straight from the user's files: every offset
// and count is checked against the block, and anything inconsistent gives
// nothing rather than a guess. Only the segments before the image data are
// looked at.
QByteArray ExtractExifThumbnail(const QByteArray& jpeg);

// The JPEG with an EXIF block put right after its start marker: an
// orientation tag (1 = upright) and, when given, a preview. Test pictures
// and the benchmark's photographs are made with it. Empty when jpeg is not
// a JPEG or the block would not fit into one segment.
QByteArray InsertExifBlock(const QByteArray& jpeg, const QByteArray& previewJpeg, bool bigEndian, int orientation);

// The JPEG with a little-endian EXIF block saying when and with what it was
// taken: DateTimeOriginal, OffsetTimeOriginal ("+02:00") when offset is not
// empty, Model when camera is not empty, and the orientation tag. Test
// pictures and the benchmark's photographs are made with it. Empty when
// jpeg is not a JPEG.
QByteArray InsertExifCapture(const QByteArray& jpeg, const QDateTime& taken, const QString& offset,
                             const QString& camera, int orientation);
