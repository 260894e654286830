// The printer settings record and the printer stream: round trips and
// bytes from anywhere.
#include "PrintFakes.h"

#include "printing/DeviceSettings.h"
#include "printing/PrinterSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Every field gets a value other than its default, with a non-ASCII model name and two options, so
// a round trip exercises each part of the encoding.
TDeviceSettings Sample()
{
    TDeviceSettings s;
    s.Printer = QStringLiteral("Foto/2");
    s.MakeAndModel = QStringLiteral("Fotodrucker 2000 \u00e9");
    s.Media = QStringLiteral("na_index-4x6_4x6in");
    s.PaperName = QStringLiteral("KT 101,60 x 152,40");
    s.PaperCode = 0;
    s.PaperWidth = 10160;
    s.PaperLength = 15240;
    s.Borderless = true;
    s.Orientation = 1;
    s.Color = false;
    s.Duplex = 2;
    s.Dpi = 1200;
    s.Copies = 3;
    s.SetOption(QStringLiteral("media-type"), QStringLiteral("photographic-glossy"));
    s.SetOption(QStringLiteral("print-quality"), QStringLiteral("high"));
    return s;
}

TEST(DeviceSettingsRecord, RoundTrips)
{
    // A default record has empty texts and no options; it must come back equal just like the
    // filled one.
    EXPECT_EQ(DecodeDeviceSettings(EncodeDeviceSettings(Sample())), Sample());
    EXPECT_EQ(DecodeDeviceSettings(EncodeDeviceSettings(TDeviceSettings())), TDeviceSettings());
}

TEST(DeviceSettingsRecord, RefusesEveryCutAndAnythingAfterTheEnd)
{
    const QByteArray good = EncodeDeviceSettings(Sample());
    // Each prefix, from the empty one up to one byte short, must be refused, and so must one extra
    // zero byte, so the decoder checks both running out of bytes and bytes left over.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(DecodeDeviceSettings(good.left(n)), Exception) << n;
    EXPECT_THROW(DecodeDeviceSettings(good + '\0'), Exception);
}

TEST(DeviceSettingsRecord, RefusesForgedFields)
{
    const QByteArray good = EncodeDeviceSettings(TDeviceSettings());
    // Offsets in the record of default settings: magic at 0, version at 4,
    // four empty texts of 4 bytes from 8, then the numbers and flags in the
    // order they are written.
    const qsizetype afterTexts = 8 + 4 * 4;
    struct TCase {
        const char* Name;
        qsizetype Offset;
        std::uint32_t Value;
    };
    // Each case overwrites one 32-bit little-endian field in the record of defaults. The single
    // bytes are flags, so copies sits at afterTexts + 26 and the option count at afterTexts + 30.
    const TCase cases[] = {
        {"unknown version", 4, 2},
        {"text longer than the record", 8, 0x7FFFFFFF},
        {"paper number", afterTexts, 5000},
        {"negative width", afterTexts + 4, 0xFFFFFFFF},
        {"huge length", afterTexts + 8, 300000},
        {"flag not 0 or 1", afterTexts + 12, 0x02020202},
        {"copies 0", afterTexts + 12 + 1 + 4 + 1 + 4 + 4, 0},
        {"option count", afterTexts + 12 + 1 + 4 + 1 + 4 + 4 + 4, 65},
    };
    for (const TCase& c : cases) {
        QByteArray bad = good;
        // The flag is a single byte, and writing 32 bits there would also change the next field,
        // so only that byte is set to 2.
        if (c.Name == std::string("flag not 0 or 1"))
            bad[c.Offset] = 2;
        else
            qToLittleEndian(c.Value, bad.data() + c.Offset);
        EXPECT_THROW(DecodeDeviceSettings(bad), Exception) << c.Name;
    }
    // A record whose four magic bytes differ is refused even when everything after them is valid.
    EXPECT_THROW(DecodeDeviceSettings(QByteArray("XDS1") + good.mid(4)), Exception);
}

// The fixture hands the fake backend to the support object and keeps a raw pointer to it, which
// stays valid while Support lives; every test starts with "Foto/2" selected.
class PrinterStreamTest : public ::testing::Test {
protected:
    PrinterStreamTest()
    {
        auto backend = std::make_unique<TFakeBackend>();
        Backend = backend.get();
        Support = std::make_unique<TPrinterSupport>(std::move(backend));
        Support->SelectPrinter(QStringLiteral("Foto/2"));
    }

    // Saved writes the selected printer and its settings into a memory buffer; Load reads bytes
    // back the same way and returns whether they were accepted.
    QByteArray Saved()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Support->SaveDeviceSettings(buffer);
        return buffer.data();
    }

    bool Load(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return Support->LoadDeviceSettings(buffer);
    }

    // Collects the text of each prompt the test services recorded, so a test can check exactly
    // which warnings a load raised.
    std::vector<QString> Warnings()
    {
        std::vector<QString> out;
        for (const auto& q : Svc.Prompts().Questions)
            out.push_back(q.Text);
        return out;
    }

    TTestServices Svc;
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
};

TEST_F(PrinterStreamTest, RestoresThePrinterAndItsSettings)
{
    Support->SetPaperByCode(11);
    Support->SetCopies(1);
    const TDeviceSettings before = Support->DeviceSettings();
    const QByteArray stream = Saved();
    // After the text header the printer name follows as a 4-byte little-endian length (6 here) and
    // then the name's bytes.
    EXPECT_TRUE(stream.startsWith("VQDEVMODE0001\x06\0\0\0Foto/2"));
    // Switching to another printer first proves that the load itself brings back both the printer
    // and its settings.
    Support->SelectPrinter(QStringLiteral("Office"));
    EXPECT_TRUE(Load(stream));
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(Support->DeviceSettings(), before);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(PrinterStreamTest, BrokenStreamsWarnAndFallBack)
{
    const QByteArray good = Saved();
    QByteArray otherPrinter = good;
    // "Weg/22" has the same length as "Foto/2", so the stream stays well formed and only the name
    // is unknown.
    otherPrinter.replace("Foto/2", "Weg/22");
    // The record's last option text cut short.
    const QByteArray badRecord = good.left(good.size() - 3) + QByteArray("\xff\xff\xff", 3);
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Warning;
        QString Printer;
    };
    // The three malformed streams give one general warning and keep Foto/2. An unknown printer
    // falls back to the default, Office. A bad record keeps the printer but loads its default
    // settings.
    const TCase cases[] = {
        {"header", QByteArray("VQDEVMODE0002") + good.mid(13), QStringLiteral("Stream ist nicht richtig"),
         QStringLiteral("Foto/2")},
        {"cut", good.left(30), QStringLiteral("Stream ist nicht richtig"), QStringLiteral("Foto/2")},
        {"length beyond the end", good.left(13) + QByteArray("\xff\xff\xff\x7f", 4),
         QStringLiteral("Stream ist nicht richtig"), QStringLiteral("Foto/2")},
        {"printer gone", otherPrinter,
         QStringLiteral("Der gespeicherte Drucker \"Weg/22\" wurde nicht gefunden. Der Standarddrucker "
                        "wird geladen"),
         QStringLiteral("Office")},
        {"record does not fit", badRecord,
         QStringLiteral("Die gespeicherte Druckereinstellung passt nicht zum Drucker: Foto/2. Die "
                        "Standardeinstellungen werden geladen."),
         QStringLiteral("Foto/2")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing the prompts and reselecting Foto/2 for each case stops a fallback to Office in
        // one case from carrying over into the next.
        Svc.Prompts().Questions.clear();
        Support->SelectPrinter(QStringLiteral("Foto/2"));
        EXPECT_FALSE(Load(c.Bytes));
        EXPECT_EQ(Warnings(), std::vector<QString>{c.Warning});
        EXPECT_EQ(Support->PrinterName(), c.Printer);
    }
}

} // namespace
