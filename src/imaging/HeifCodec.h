#pragma once

#include "imaging/PictureCodec.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Pictures in the HEIF container: HEIC from phones (HEVC) and AVIF (AV1).
// Qt reads neither, so they are decoded through libheif and handed on in
// the same normalised form as every other picture.
//
// The container carries its own turns and mirrors (irot, imir) as part of
// the picture; they are applied on every decoding, so sizes are always
// given upright and the Exif orientation, which only repeats them, is
// never applied on top.

// The bytes start with an ftyp box whose major or a compatible brand names
// a still image (or an image sequence, of which the primary image is
// taken) of the HEIF family. Decided from the content alone.
bool IsHeifContent(const QByteArray& bytes);

// The name ends in .heic, .heif, .hif or .avif (any case): the user means
// a HEIF picture, whatever the bytes turn out to be.
bool IsHeifFileName(const QString& fileName);

// The primary image's size (upright) and format ("heif" or "avif"); an
// empty header when the bytes are not a HEIF picture we can read.
TPictureHeader ReadHeifHeader(const QByteArray& bytes);

// The primary image at full size or, when scaledSize is valid, at exactly
// that size: from an embedded thumbnail when one is at least that large and
// of the picture's aspect within a pixel, else from the full image, reduced.
// sRGB, 8 bits per channel, alpha kept when the picture has some.
TDecodedPicture DecodeHeif(const QByteArray& bytes, QSize scaledSize = QSize());

// The TIFF structure of the primary image's Exif item (the part starting
// with "II" or "MM"); empty when there is none.
QByteArray HeifExif(const QByteArray& bytes);

