/*
 * Turns TDeviceSettings into a fixed-order byte record and reads it back with strict checks.
 * TWriter appends the marker, the version, texts as a byte length plus UTF-8, 32-bit little-endian
 * integers and one-byte flags. TReader consumes the same fields in the same order and throws
 * Exception on any short, out-of-range or malformed field. EncodeDeviceSettings and
 * DecodeDeviceSettings must list the fields in the same order; any change to one must be made in
 * the other too.
 */
#include "printing/DeviceSettings.h"

#include "base/Errors.h"

#include <QtEndian>

#include <cstdint>

namespace {

// Written first by the encoder and checked by TReader::Magic.
const char kMagic[4] = {'L', 'D', 'S', '1'};

class TWriter {
public:
    void U32(std::uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        Out.append(b, 4);
    }
    void I32(std::int32_t v) { U32(std::uint32_t(v)); }
    void Flag(bool v) { Out.append(char(v ? 1 : 0)); }
    void Text(const QString& s)
    {
        // Text is cut to kMaxSettingsText UTF-16 units before encoding, so the writer never
        // produces a text the reader refuses. The length prefix counts UTF-8 bytes.
        const QByteArray utf8 = s.left(kMaxSettingsText).toUtf8();
        U32(std::uint32_t(utf8.size()));
        Out.append(utf8);
    }
    QByteArray Out;
};

class TReader {
public:
    explicit TReader(const QByteArray& bytes) : Bytes(bytes) {}

    std::uint32_t U32()
    {
        Need(4);
        const std::uint32_t v = qFromLittleEndian<std::uint32_t>(Bytes.constData() + Pos);
        Pos += 4;
        return v;
    }
    // Reads the value as signed, so negative numbers survive the unsigned write. For example,
    // PaperCode -1 is stored as 0xFFFFFFFF and read back as -1.
    int Int(int min, int max, const char* what)
    {
        const std::int32_t v = std::int32_t(U32());
        if (v < min || v > max)
            Refuse(QStringLiteral("%1 out of range").arg(QLatin1String(what)));
        return v;
    }
    bool Flag()
    {
        Need(1);
        const char c = Bytes[Pos++];
        if (c != 0 && c != 1)
            Refuse(QStringLiteral("bad flag"));
        return c == 1;
    }
    QString Text()
    {
        const std::uint32_t n = U32();
        // Checked against the cap and the bytes left before anything is
        // allocated, so a forged length cannot ask for gigabytes.
        if (n > std::uint32_t(kMaxSettingsText) * 4)
            Refuse(QStringLiteral("text too long"));
        Need(qsizetype(n));
        const QString s = QString::fromUtf8(Bytes.constData() + Pos, qsizetype(n));
        Pos += qsizetype(n);
        if (s.size() > kMaxSettingsText)
            Refuse(QStringLiteral("text too long"));
        return s;
    }
    void Magic()
    {
        Need(4);
        if (Bytes.mid(Pos, 4) != QByteArray(kMagic, 4))
            Refuse(QStringLiteral("not a settings record"));
        Pos += 4;
    }
    void End() const
    {
        if (Pos != Bytes.size())
            Refuse(QStringLiteral("bytes after the record"));
    }

private:
    void Need(qsizetype n) const
    {
        // Comparing against the bytes left, rather than adding Pos + n, cannot overflow.
        if (n < 0 || Bytes.size() - Pos < n)
            Refuse(QStringLiteral("record cut short"));
    }
    [[noreturn]] static void Refuse(const QString& why)
    {
        throw Exception(QStringLiteral("Invalid printer settings record: %1").arg(why));
    }
    // A reference: the reader must not outlive the array passed to it.
    const QByteArray& Bytes;
    qsizetype Pos = 0;
};

} // namespace

QString TDeviceSettings::Option(const QString& name) const
{
    // Takes the first match. An absent option and an empty value both give empty text.
    for (const auto& o : Options)
        if (o.first == name)
            return o.second;
    return QString();
}

// Only the first entry with the name is changed or removed. For example, SetOption("media-type",
// "") removes it, and an empty value for an absent name adds nothing.
void TDeviceSettings::SetOption(const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < Options.size(); ++i) {
        if (Options[i].first == name) {
            if (value.isEmpty())
                Options.removeAt(i);
            else
                Options[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        Options.append({name, value});
}

QByteArray EncodeDeviceSettings(const TDeviceSettings& s)
{
    TWriter w;
    w.Out.append(kMagic, 4);
    w.U32(kDeviceSettingsVersion);
    w.Text(s.Printer);
    w.Text(s.MakeAndModel);
    w.Text(s.Media);
    w.Text(s.PaperName);
    w.I32(s.PaperCode);
    w.I32(s.PaperWidth);
    w.I32(s.PaperLength);
    w.Flag(s.Borderless);
    w.I32(s.Orientation);
    w.Flag(s.Color);
    w.I32(s.Duplex);
    w.I32(s.Dpi);
    w.I32(s.Copies);
    // Options beyond kMaxSettingsOptions are dropped, so the count never exceeds what the reader
    // accepts.
    const qsizetype n = std::min<qsizetype>(s.Options.size(), kMaxSettingsOptions);
    w.U32(std::uint32_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        w.Text(s.Options[i].first);
        w.Text(s.Options[i].second);
    }
    return w.Out;
}

TDeviceSettings DecodeDeviceSettings(const QByteArray& bytes)
{
    TReader r(bytes);
    r.Magic();
    if (r.U32() != std::uint32_t(kDeviceSettingsVersion))
        throw Exception(QStringLiteral("Invalid printer settings record: unknown version"));
    TDeviceSettings s;
    s.Printer = r.Text();
    s.MakeAndModel = r.Text();
    s.Media = r.Text();
    s.PaperName = r.Text();
    s.PaperCode = r.Int(-1, 1000, "paper number");
    s.PaperWidth = r.Int(0, kMaxPaperHundredths, "paper width");
    s.PaperLength = r.Int(0, kMaxPaperHundredths, "paper length");
    s.Borderless = r.Flag();
    s.Orientation = r.Int(0, 1, "orientation");
    s.Color = r.Flag();
    s.Duplex = r.Int(0, 2, "duplex");
    s.Dpi = r.Int(0, kMaxPrintDpi, "resolution");
    s.Copies = r.Int(1, kMaxPrintCopies, "copies");
    // Options are kept as read, duplicates included; Option then finds the first.
    const int n = r.Int(0, kMaxSettingsOptions, "option count");
    for (int i = 0; i < n; ++i) {
        const QString name = r.Text();
        const QString value = r.Text();
        s.Options.append({name, value});
    }
    r.End();
    return s;
}
