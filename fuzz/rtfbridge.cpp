// Feeds arbitrary bytes through the editor bridge: every text that parses
// must draw the same after reading into a QTextDocument and writing back,
// and what the writer makes always parses and is a fixed point.
//
//   cmake --build build-fuzz --target fuzz_rtfbridge
//   cp -r fuzz/corpus/rtfbridge /tmp/rtfbridge-corpus
//   nice -n 19 build-fuzz/fuzz/fuzz_rtfbridge -max_total_time=600 -rss_limit_mb=2048 /tmp/rtfbridge-corpus

#include "richtext/RTFBridge.h"

#include "../tests/richtext/BridgeInvariant.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz_rtfbridge";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    App();
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList original;
    try {
        original = DrawnContent(rtf);
    } catch (const RTFParseException&) {
        return 0;
    }
    QTextDocument document;
    if (!RTFBridge::ReadRTF(rtf, document))
        std::abort();
    const QByteArray written = RTFBridge::WriteRTF(document);
    for (const char c : written)
        if (c < 0x20 || c > 0x7E)
            std::abort();
    QStringList back;
    try {
        back = DrawnContent(written);
    } catch (const RTFParseException&) {
        std::abort();
    }
    if (back != original)
        std::abort();
    QTextDocument again;
    RTFBridge::ReadRTF(written, again);
    if (RTFBridge::WriteRTF(again) != written)
        std::abort();
    return 0;
}
