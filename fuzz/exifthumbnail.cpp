// Fuzzes the reader of the camera preview in a JPEG's EXIF block, which
// walks the segments and the image directories of any file in a browsed
// folder. Whatever it returns must lie inside the input and start like a
// JPEG. The capture date and camera the automatic fill orders photos by
// come from the same block.
//
// Build and run: see fuzz/README.md (target fuzz_exifthumbnail, corpus
// fuzz/corpus/exifthumbnail).

#include "browser/ExifThumbnail.h"
#include "imaging/PictureCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray preview = ExtractExifThumbnail(bytes);
    if (!preview.isEmpty()) {
        if (preview.size() < 4 || static_cast<unsigned char>(preview[0]) != 0xFF ||
            static_cast<unsigned char>(preview[1]) != 0xD8 || bytes.indexOf(preview) < 0)
            std::abort();
    }
    // Make and model are each read up to 256 bytes.
    const TCaptureInfo capture = PictureCaptureInfo(bytes);
    if (capture.Camera.size() > 513 || (capture.Time.isValid() && capture.Time.date().year() <= 0))
        std::abort();
    return 0;
}
