// Fuzzes the readers of stored printer settings: the settings record kept
// per product in the settings store and the printer stream of the
// calibration, both of which come back from disk. A record that is
// accepted must come back unchanged from being written and read again;
// the stream reader must end in a selected printer whatever it is given.
//
// Build and run (clang, ASan/UBSan): see fuzz/README.md, target
// fuzz_devicesettings, corpus fuzz/corpus/devicesettings. The first byte
// picks the reader, the rest is its input.

#include "base/Errors.h"
#include "base/Prompts.h"
#include "base/ServiceSlot.h"
#include "printing/DeviceSettings.h"
#include "printing/PrinterSupport.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class TQuietPrompter : public IPrompter {
public:
    int MessageDlg(const QString&, TMsgDlgType, unsigned) override { return mrOk; }
    void Beep() override {}
};

class TTwoPrinters : public IPrinterBackend {
public:
    std::vector<TPrinterDestination> Destinations() override
    {
        return {{QStringLiteral("Foto/2"), QStringLiteral("Foto"), {}, {}, false},
                {QStringLiteral("Office"), QStringLiteral("Laser"), {}, {}, true}};
    }
    TPrinterCapabilities Capabilities(const QString&) override
    {
        TPrinterCapabilities caps;
        caps.Media = {{QStringLiteral("iso_a4_210x297mm"), 21000, 29700, 300, 300, 300, 300},
                      {QStringLiteral("iso_a4_210x297mm"), 21000, 29700, 0, 0, 0, 0}};
        caps.CustomMinWidth = caps.CustomMinLength = 5000;
        caps.CustomMaxWidth = caps.CustomMaxLength = 50000;
        caps.Resolutions = {600, 1200};
        caps.MaxCopies = 99;
        caps.Color = true;
        caps.Options.insert(QStringLiteral("media-type"), {QStringLiteral("stationery")});
        return caps;
    }
    void Submit(const QString&, const QString&, const TJobTicket&) override {}
};

void Record(const QByteArray& bytes)
{
    TDeviceSettings s;
    try {
        s = DecodeDeviceSettings(bytes);
    } catch (const Exception&) {
        return;
    }
    Check(s.Options.size() <= kMaxSettingsOptions);
    Check(s.Copies >= 1 && s.Copies <= kMaxPrintCopies);
    Check(DecodeDeviceSettings(EncodeDeviceSettings(s)) == s);
}

void Stream(const QByteArray& bytes)
{
    TQuietPrompter prompter;
    TServiceSlot<IPrompter>::TInstall install([&]() -> IPrompter& { return prompter; });
    TPrinterSupport support(std::make_unique<TTwoPrinters>());
    support.SelectPrinter(QStringLiteral("Office"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    support.LoadDeviceSettings(buffer);
    Check(support.HasPrinter());
    Check(support.DeviceSettings().Copies >= 1 && support.DeviceSettings().Copies <= 99);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        Stream(bytes);
    else
        Record(bytes);
    return 0;
}
