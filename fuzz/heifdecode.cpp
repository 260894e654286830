// Fuzzes the reading of HEIC/HEIF and AVIF pictures: content recognition,
// the header, the full and the scaled decoding (which may take an embedded
// thumbnail) and the Exif capture time, with the codec's own size caps and
// libheif's limits in force. Whatever decodes must come out in the form
// every picture has: the size the header promised (or the size asked for),
// 32-bit RGB or ARGB, no colour space left on it.
//
// Build and run (clang, ASan/UBSan):
//   CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja \
//       -DLUMARBO_FUZZ=ON -DLUMARBO_TESTS=OFF -DLUMARBO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   ninja -C build-fuzz fuzz_heifdecode
//   cp -r fuzz/corpus/heifdecode /tmp/heifdecode-corpus
//   LSAN_OPTIONS=suppressions=fuzz/heifdecode.lsan nice -n 19 build-fuzz/fuzz/fuzz_heifdecode \
//       -max_total_time=600 -rss_limit_mb=2048 /tmp/heifdecode-corpus
// Seeds: fuzz/make-heif-seeds.sh (heif-enc) writes them into
// fuzz/corpus/heifdecode. libheif and its codecs are the system's and not
// instrumented; the fuzzer steers by our code and ASan still watches every
// allocation they make.

#include "imaging/HeifCodec.h"
#include "imaging/PictureCodec.h"

#include <QByteArray>
#include <QColorSpace>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckPicture(const TDecodedPicture& d, QSize expected)
{
    if (d.Status != TPictureStatus::Ok) {
        Check(d.Image.isNull());
        return;
    }
    Check(!d.Image.isNull());
    Check(d.Image.format() == QImage::Format_RGB32 || d.Image.format() == QImage::Format_ARGB32);
    Check(!d.Image.colorSpace().isValid());
    Check(!d.Turned);
    if (expected.isValid())
        Check(d.Image.size() == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!IsHeifContent(bytes))
        return -1; // Not the reader under test: keep it out of the corpus.

    const TPictureHeader header = ReadPictureHeader(bytes);
    Check(header.Size.isEmpty() == header.Format.isEmpty());
    Check(!header.Oriented);

    TDecodeOptions options;
    options.ApplyOrientation = true;
    const TDecodedPicture full = DecodePicture(bytes, options);
    CheckPicture(full, header.Size);
    // A file whose header does not read never decodes.
    Check(full.Status != TPictureStatus::Ok || header.Size.isValid());

    if (header.Size.isValid()) {
        options.ScaledSize = QSize(std::max(1, header.Size.width() / 5), std::max(1, header.Size.height() / 5));
        CheckPicture(DecodePicture(bytes, options), options.ScaledSize);
    }
    const QImage preview = DecodePreview(bytes, QSize(92, 92));
    Check(preview.isNull() || (preview.width() <= 92 && preview.height() <= 92));

    const QDateTime taken = PictureCaptureTime(bytes);
    Check(!taken.isValid() || taken.date().year() > 0);
    return 0;
}
