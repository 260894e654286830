// Fuzzes the chunk reader of the shared thumbnail folders, which reads
// PNG files other programs wrote. Whatever it accepts must survive having
// text put in and being read again with the same size and the added text.
//
// Build and run: see fuzz/README.md (target fuzz_pngtext, corpus
// fuzz/corpus/pngtext).

#include "browser/ThumbnailCache.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto text = ReadPngText(bytes);
    if (!text)
        return 0;
    if (text->Size.isEmpty())
        std::abort();
    const QByteArray with = InsertPngText(bytes, {{"Thumb::URI", "file:///x%20y.jpg"}});
    const auto again = ReadPngText(with);
    if (!again || again->Size != text->Size || again->Value("Thumb::URI") != QByteArray("file:///x%20y.jpg"))
        std::abort();
    return 0;
}
