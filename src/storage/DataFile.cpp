/*
 * Stores named values in one container: a header that starts with a signature, then a run of
 * entries, each a fixed-size header (kind, path, key, value size) followed directly by the value
 * bytes. TCustomDataFile reads and appends entries through Stream and finds them either through a
 * name index built by BuildCache or by walking the entries from HeaderSize. Writes always go to
 * the end of Stream, after the name checks, CheckAppendable and BeforeWrite. TDataFile opens a
 * disk file read-only, copies it to a hidden temporary beside the target on the first write, and
 * replaces the target by renaming that copy in Commit. TMemoryDataFile works directly on a
 * caller's random-access device and never builds an index.
 */
#include "storage/DataFile.h"

#include "base/Arith.h"
#include "base/Codec1252.h"
#include "i18n/Localizer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kInvalidFormat = QStringLiteral("Invalid file format.");
// Serves both as the shown message and as the key the localizer translates; RegisterDataFileTexts
// registers it.
const QString kWriteProtected = QStringLiteral("Die Datei ist schreibgeschützt");

// A message the user provokes by saving onto a read-only file.
QString WriteProtected()
{
    return HasLocalizer() ? Localizer().Translate(kWriteProtected) : kWriteProtected;
}
constexpr char kSignature[] = "VQ DataFile";
// Counts the signature's characters without the terminating zero; CheckHeader compares just these
// bytes, and WriteHeader fills the rest of the header with zeros.
constexpr int kSignatureLength = 11;
// The kind each written entry carries. A different kind met while reading either starts zero
// padding up to the end or makes the data invalid.
constexpr qint32 kEntryKind = 1;

// Taken while the program's static data is set up, before any save can run.
const std::chrono::system_clock::time_point kProcessStart = std::chrono::system_clock::now();

// The name a temporary copy of target gets: "." + name + "." + 8 hex digits
// + ".tmp" beside it.
QString TemporaryPrefix(const QString& target)
{
    // The name is cut to 200 characters so the temporary name stays bounded, and the leading dot
    // hides it. For "/data/a.vqd" the prefix is ".a.vqd.", so a copy is named like
    // ".a.vqd.1f3a0b2c.tmp".
    return QStringLiteral(".") + QFileInfo(target).fileName().left(200) + QStringLiteral(".");
}

// The entry header starts with the little-endian int32 kind at offset 0; the path field follows it
// and the key field ends where the int32 size begins.
constexpr int kPathOffset = 4;
constexpr int kKeyOffset = 132;
constexpr int kSizeOffset = 164;

// Dates of the years 1 to 9999 as days since 30 December 1899.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;
// Turns a time of day into a fraction of a day: 6:00 is 21600000 / 86400000 = 0.25.
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void RaiseInvalidFormat()
{
    throw EDataFileError(kInvalidFormat);
}

// Names are compared after full case folding; the index keys and the linear walk both use it, so
// the two routes agree on which names match.
QString Fold(const QString& s)
{
    return s.toCaseFolded();
}

QString NameKey(const QString& foldedPath, const QString& foldedKey)
{
    // The zero character cannot occur in a stored name (FieldText stops at the first zero,
    // EncodeName refuses one), so path "a" with key "bc" never collides with path "ab" with key
    // "c".
    return foldedPath + QChar(0) + foldedKey;
}

// Text of a zero-terminated field; a field without a zero is taken whole.
QString FieldText(const char* field, int size)
{
    // memchr is bounded by the field size, so a name that fills its whole field is not read past.
    const void* zero = std::memchr(field, 0, size_t(size));
    const int len = zero ? int(static_cast<const char*>(zero) - field) : size;
    return DecodeStoredText(QByteArray(field, len));
}

// A name must fit its field with the terminating zero; a cut name could
// collide with another one, so it is refused.
QByteArray EncodeName(const QString& name, int fieldSize, bool isPath)
{
    const QByteArray bytes = EncodeStoredText(name);
    // ">=" keeps room for the terminating zero: a 32-byte field takes at most 31 encoded bytes. A
    // zero byte would end the name early on reading.
    if (bytes.size() >= fieldSize || bytes.contains('\0')) {
        const QString what = isPath ? QStringLiteral("Pfad") : QStringLiteral("Schlüssel");
        throw EDataFileError(
            QStringLiteral("Ungültiger %1 \"%2\" für die Datendatei (höchstens %3 Bytes, "
                           "keine Nullzeichen)")
                .arg(what, name)
                .arg(fieldSize - 1));
    }
    return bytes;
}

// Text written by WriteString and font names end at their first zero
// character.
QByteArray EncodeValueText(const QString& text)
{
    // Cut at the first zero character before encoding, matching DecodeValueText, which stops at
    // the first zero byte.
    const qsizetype zero = text.indexOf(QChar(0));
    return EncodeStoredText(zero < 0 ? text : text.left(zero));
}

QString DecodeValueText(const QByteArray& bytes)
{
    // WriteString and WriteFont append a terminating zero, which is dropped here; a value written
    // without one is taken whole.
    const qsizetype zero = bytes.indexOf('\0');
    return DecodeStoredText(zero < 0 ? bytes : bytes.left(zero));
}

template <typename T>
QByteArray LittleEndianBytes(T value)
{
    QByteArray b(sizeof(T), Qt::Uninitialized);
    // The bytes come out little-endian on any host: 4 bytes for a qint32, 8 for a double.
    qToLittleEndian(value, b.data());
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// TFontRecord

QFont TFontRecord::ToQFont() const
{
    QFont f(Name);
    // A size of 0 keeps QFont's default size instead of setting 0 points.
    if (Size > 0)
        f.setPointSize(Size);
    // Colour and Charset are not carried over; of Pitch only the fixed flag is.
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    f.setFixedPitch(Pitch == fpFixed);
    return f;
}

void TFontRecord::AssignFont(const QFont& font)
{
    Name = font.family();
    const double points = font.pointSizeF();
    // pointSizeF() is -1 for a font sized in pixels, so Size is then left as it was.
    if (points > 0)
        Size = std::uint16_t(std::clamp(RoundHalfEven(points), 0, 65535));
    Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
            | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    // A font without fixed pitch clears only fpFixed and leaves any other stored pitch as it was.
    if (font.fixedPitch())
        Pitch = fpFixed;
    else if (Pitch == fpFixed)
        Pitch = fpDefault;
}

// ---------------------------------------------------------------------------
// TCustomDataFile

TCustomDataFile::~TCustomDataFile() = default;

void TCustomDataFile::CheckHeader()
{
    const qint64 size = Stream->size();
    // An empty stream passes, as it has no header yet to check.
    if (size == 0)
        return;
    char sig[kSignatureLength];
    // Only the signature is compared; the other header bytes are not looked at.
    if (size < HeaderSize || !Stream->seek(0) || Stream->read(sig, kSignatureLength) != kSignatureLength
        || std::memcmp(sig, kSignature, kSignatureLength) != 0)
        RaiseInvalidFormat();
}

void TCustomDataFile::WriteHeader()
{
    QByteArray header(HeaderSize, '\0');
    std::memcpy(header.data(), kSignature, kSignatureLength);
    if (!Stream->seek(0) || Stream->write(header) != HeaderSize) {
        // Marks the container as failed, so later writes and Commit refuse instead of building on
        // a broken header.
        FWriteFailed = true;
        RaiseWriteError();
    }
    // A header with nothing after it is a valid end for appending, so CheckAppendable need not
    // walk.
    FAppendable = true;
}

void TCustomDataFile::RaiseWriteError() const
{
    throw EDataFileError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                             .arg(StreamName, Stream ? Stream->errorString() : QString()));
}

bool TCustomDataFile::ReadHeaderAt(qint64 position, TDataFileEntry& entry, QByteArray& raw)
{
    // Checked before seeking: a writable QBuffer would grow to reach a
    // position past its end.
    if (position < 0 || position > Stream->size() - EntryHeaderSize)
        return false;
    // Reading leaves the stream at ValuePosition, so callers can read the value right after a
    // successful call.
    raw.resize(EntryHeaderSize);
    if (!Stream->seek(position) || Stream->read(raw.data(), EntryHeaderSize) != EntryHeaderSize)
        return false;
    const char* d = raw.constData();
    entry.Kind = qFromLittleEndian<qint32>(d);
    entry.Path = FieldText(d + kPathOffset, PathFieldSize);
    entry.Key = FieldText(d + kKeyOffset, KeyFieldSize);
    entry.Size = qFromLittleEndian<qint32>(d + kSizeOffset);
    entry.ValuePosition = position + EntryHeaderSize;
    return true;
}

// Some carriers (the system clipboard) hand back a block longer than what
// was put in, padded with zeros. Zeros up to the end hold no entry, so they
// end the data instead of counting as a damaged entry.
bool TCustomDataFile::ZerosToEnd(qint64 position)
{
    // Reads in 4 KiB chunks; a read error counts as "not all zeros", and reaching the end with
    // only zeros seen counts as padding.
    if (!Stream->seek(position))
        return false;
    char chunk[4096];
    for (;;) {
        const qint64 n = Stream->read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (qint64 i = 0; i < n; ++i)
            if (chunk[i] != 0)
                return false;
    }
}

void TCustomDataFile::BuildCache()
{
    // Cleared first so a rebuild never mixes old and new positions.
    FIndex.clear();
    FByName.clear();
    FByPath.clear();
    try {
        const qint64 end = Stream->size();
        qint64 pos = HeaderSize;
        TDataFileEntry e;
        QByteArray raw;
        while (ReadHeaderAt(pos, e, raw)) {
            // Zero padding reads as kind 0 and ends the walk quietly; any other kind makes the
            // data invalid.
            if (e.Kind != kEntryKind) {
                if (ZerosToEnd(pos))
                    break;
                RaiseInvalidFormat();
            }
            // A value must lie wholly inside the stream; a size that reaches past the end makes
            // the data invalid.
            if (e.Size < 0 || e.Size > end - e.ValuePosition)
                RaiseInvalidFormat();
            const QString path = Fold(e.Path);
            const qsizetype n = qsizetype(FIndex.size());
            // The first entry of a name wins, as on the linear walk.
            const QString name = NameKey(path, Fold(e.Key));
            if (!FByName.contains(name))
                FByName.insert(name, n);
            if (!FByPath.contains(path))
                FByPath.insert(path, n);
            // Keeps the unfolded names as stored, next to the header position.
            FIndex.push_back({pos, e.Path, e.Key});
            // The next entry starts right after this value's bytes.
            pos = e.ValuePosition + e.Size;
        }
    } catch (...) {
        // On an error all three tables are emptied, so FindEntry falls back to the linear walk
        // instead of a partial index.
        FIndex.clear();
        FByName.clear();
        FByPath.clear();
        throw;
    }
}

// Stricter than BuildCache: every byte up to the end must belong to a whole entry, and zero
// padding or a tail shorter than a header is an error, because the walk stops at padding and would
// never reach an entry appended after it.
void TCustomDataFile::CheckAppendable()
{
    const qint64 end = Stream->size();
    qint64 pos = HeaderSize;
    TDataFileEntry e;
    QByteArray raw;
    while (pos < end) {
        if (!ReadHeaderAt(pos, e, raw) || e.Kind != kEntryKind || e.Size < 0
            || e.Size > end - e.ValuePosition)
            RaiseInvalidFormat();
        pos = e.ValuePosition + e.Size;
    }
    FAppendable = true;
}

bool TCustomDataFile::FindEntry(const QString& path, const QString& key, TDataFileEntry& entry)
{
    // A key equal to TestKey matches any key under the path; the first entry of that path is
    // found.
    const bool anyKey = key == TestKey;
    const QString foldedPath = Fold(path);
    const QString foldedKey = anyKey ? QString() : Fold(key);
    QByteArray raw;

    // An empty index (no entries, a failed build, or a TMemoryDataFile, which builds none) takes
    // the linear walk below.
    if (!FIndex.empty()) {
        const auto& table = anyKey ? FByPath : FByName;
        const auto it = table.constFind(anyKey ? foldedPath : NameKey(foldedPath, foldedKey));
        if (it == table.cend())
            return false;
        // The header is read again from the stream, so entry holds current values and the stream
        // stands at the value.
        return ReadHeaderAt(FIndex[size_t(*it)].Position, entry, raw);
    }

    const qint64 end = Stream->size();
    qint64 pos = HeaderSize;
    while (ReadHeaderAt(pos, entry, raw)) {
        if (entry.Kind != kEntryKind) {
            if (ZerosToEnd(pos))
                return false;
            RaiseInvalidFormat();
        }
        if (entry.Size < 0 || entry.Size > end - entry.ValuePosition)
            RaiseInvalidFormat();
        if (Fold(entry.Path) == foldedPath && (anyKey || Fold(entry.Key) == foldedKey)) {
            Stream->seek(entry.ValuePosition);
            return true;
        }
        pos = entry.ValuePosition + entry.Size;
    }
    return false;
}

bool TCustomDataFile::FindValue(const QString& path, const QString& key, TFoundValue& value)
{
    TDataFileEntry e;
    if (!FindEntry(path, key, e))
        return false;
    // The index route does not re-check sizes, and the file may have
    // changed since it was indexed: never read past the end.
    const qint64 remaining = std::max<qint64>(0, Stream->size() - e.ValuePosition);
    value.Position = e.ValuePosition;
    // For an entry of size 100 at ValuePosition 200 in a 250-byte stream, Size becomes 50.
    value.Size = std::clamp<qint64>(e.Size, 0, remaining);
    return true;
}

QByteArray TCustomDataFile::ReadValue(const QString& path, const QString& key, qint64 maxBytes,
                                      bool& found)
{
    TFoundValue v;
    found = FindValue(path, key, v);
    if (!found)
        return {};
    // maxBytes caps the read: ReadInteger asks for 4 bytes even from a longer value.
    const qint64 n = std::min(v.Size, maxBytes);
    // An empty value still leaves found true, so readers tell it apart from a missing entry.
    if (n <= 0 || !Stream->seek(v.Position))
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    const qint64 got = Stream->read(bytes.data(), n);
    // Keeps just the bytes actually read, or none on a read error.
    bytes.truncate(std::max<qint64>(got, 0));
    return bytes;
}

qint32 TCustomDataFile::ReadInteger(const QString& path, const QString& key, qint32 def)
{
    bool found;
    const QByteArray b = ReadValue(path, key, 4, found);
    // A value shorter than 4 bytes gives def; from a longer value the first 4 bytes are used.
    return b.size() == 4 ? qFromLittleEndian<qint32>(b.constData()) : def;
}

double TCustomDataFile::ReadFloat(const QString& path, const QString& key, double def)
{
    bool found;
    const QByteArray b = ReadValue(path, key, 8, found);
    return b.size() == 8 ? qFromLittleEndian<double>(b.constData()) : def;
}

QDateTime TCustomDataFile::ReadDateTime(const QString& path, const QString& key, const QDateTime& def)
{
    bool found;
    const QByteArray b = ReadValue(path, key, 8, found);
    QDateTime out;
    // Non-finite or out-of-range day counts give def.
    if (b.size() == 8 && DaysToDateTime(qFromLittleEndian<double>(b.constData()), out))
        return out;
    return def;
}

bool TCustomDataFile::ReadBool(const QString& path, const QString& key, bool def)
{
    bool found;
    const QByteArray b = ReadValue(path, key, 1, found);
    // Any non-zero first byte reads as true.
    return b.size() == 1 ? b[0] != 0 : def;
}

QString TCustomDataFile::ReadString(const QString& path, const QString& key, const QString& def)
{
    bool found;
    const QByteArray b = ReadValue(path, key, std::numeric_limits<qint64>::max(), found);
    // A found but empty value gives an empty string, not def.
    return found ? DecodeValueText(b) : def;
}

bool TCustomDataFile::ReadFont(const QString& path, const QString& key, TFontRecord& font)
{
    bool found;
    const QByteArray b = ReadValue(path, key, std::numeric_limits<qint64>::max(), found);
    // Layout: charset at 0, uint32 colour at 1, pitch at 5, uint16 size at 6, style at 8, name
    // from 9. At least one byte past the fixed part is needed, and WriteFont always writes a
    // terminating zero there; on failure font stays untouched.
    if (b.size() <= 9)
        return false;
    const char* d = b.constData();
    TFontRecord f;
    f.Charset = std::uint8_t(d[0]);
    f.Color = qFromLittleEndian<std::uint32_t>(d + 1);
    f.Pitch = std::uint8_t(d[5]);
    f.Size = qFromLittleEndian<std::uint16_t>(d + 6);
    f.Style = std::uint8_t(d[8]);
    f.Name = DecodeValueText(b.mid(9));
    font = f;
    return true;
}

qint64 TCustomDataFile::ReadBuffer(const QString& path, const QString& key, QByteArray& buffer)
{
    bool found;
    QByteArray b = ReadValue(path, key, std::numeric_limits<qint64>::max(), found);
    if (!found)
        return -1;
    buffer = std::move(b);
    return buffer.size();
}

qint64 TCustomDataFile::ReadBuffer(const QString& path, const QString& key, void* buffer,
                                   qint64 capacity)
{
    bool found;
    // A negative capacity reads nothing; the caller's buffer must hold capacity bytes. Returns -1
    // when the entry is missing.
    const QByteArray b = ReadValue(path, key, std::max<qint64>(capacity, 0), found);
    if (!found)
        return -1;
    if (!b.isEmpty())
        std::memcpy(buffer, b.constData(), size_t(b.size()));
    return b.size();
}

qint64 TCustomDataFile::ReadStream(const QString& path, const QString& key, QIODevice& stream)
{
    bool found;
    const QByteArray b = ReadValue(path, key, std::numeric_limits<qint64>::max(), found);
    if (!found)
        return -1;
    if (!stream.isOpen() && !stream.open(QIODevice::ReadWrite))
        throw EDataFileError(QStringLiteral("Der Zielstrom kann nicht geöffnet werden"));
    // The target is emptied first so no old bytes remain after the value; device kinds that cannot
    // be emptied are refused.
    if (auto* buf = qobject_cast<QBuffer*>(&stream)) {
        buf->seek(0);
        buf->buffer().clear();
    } else if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        if (!file->resize(0))
            throw EDataFileError(file->errorString());
        file->seek(0);
    } else {
        throw EDataFileError(QStringLiteral("Der Zielstrom kann nicht geleert werden"));
    }
    if (stream.write(b) != b.size())
        throw EDataFileError(stream.errorString());
    // Rewound so the caller reads the value from its start.
    stream.seek(0);
    return b.size();
}

qint64 TCustomDataFile::WriteBuffer(const QString& path, const QString& key, qint64 size,
                                    const void* bytes)
{
    // Every check runs before BeforeWrite, so an invalid name or size throws before any temporary
    // copy is made.
    if (FReadOnly)
        throw EDataFileError(WriteProtected());
    if (FWriteFailed)
        RaiseWriteError();
    const QByteArray p = EncodeName(path, PathFieldSize, true);
    const QByteArray k = EncodeName(key, KeyFieldSize, false);
    // The size field is an int32, so larger values cannot be recorded.
    if (size < 0 || size > std::numeric_limits<qint32>::max())
        throw EDataFileError(
            QStringLiteral("Der Wert \"%1/%2\" ist zu groß für die Datendatei").arg(path, key));
    // The walk runs once per container; afterwards appends trust the end of the stream.
    if (!FAppendable)
        CheckAppendable();
    BeforeWrite();

    QByteArray header(EntryHeaderSize, '\0');
    char* h = header.data();
    qToLittleEndian<qint32>(kEntryKind, h);
    std::memcpy(h + kPathOffset, p.constData(), size_t(p.size()));
    std::memcpy(h + kKeyOffset, k.constData(), size_t(k.size()));
    qToLittleEndian<qint32>(qint32(size), h + kSizeOffset);

    // Entries are only ever appended at the end of the stream.
    if (!Stream->seek(Stream->size()) || Stream->write(header) != EntryHeaderSize) {
        FWriteFailed = true;
        RaiseWriteError();
    }
    const char* data = static_cast<const char*>(bytes);
    qint64 done = 0;
    // Short writes are continued; a write of nothing or an error marks the container failed, so
    // Commit will not let a half-written entry replace the target.
    while (done < size) {
        const qint64 n = Stream->write(data + done, size - done);
        if (n <= 0) {
            FWriteFailed = true;
            RaiseWriteError();
        }
        done += n;
    }
    return size;
}

qint64 TCustomDataFile::WriteBuffer(const QString& path, const QString& key, const QByteArray& bytes)
{
    return WriteBuffer(path, key, bytes.size(), bytes.constData());
}

qint64 TCustomDataFile::WriteInteger(const QString& path, const QString& key, qint32 value)
{
    return WriteBuffer(path, key, LittleEndianBytes(value));
}

qint64 TCustomDataFile::WriteFloat(const QString& path, const QString& key, double value)
{
    return WriteBuffer(path, key, LittleEndianBytes(value));
}

qint64 TCustomDataFile::WriteDateTime(const QString& path, const QString& key, const QDateTime& value)
{
    // An invalid date is stored as 0, which reads back as 30 December 1899, 0:00.
    return WriteBuffer(path, key, LittleEndianBytes(DateTimeToDays(value)));
}

qint64 TCustomDataFile::WriteBool(const QString& path, const QString& key, bool value)
{
    return WriteBuffer(path, key, QByteArray(1, value ? '\1' : '\0'));
}

qint64 TCustomDataFile::WriteString(const QString& path, const QString& key, const QString& value)
{
    QByteArray b = EncodeValueText(value);
    // The terminating zero lets readers end the text at its first zero.
    b.append('\0');
    return WriteBuffer(path, key, b);
}

qint64 TCustomDataFile::WriteFont(const QString& path, const QString& key, const TFontRecord& font)
{
    QByteArray b(9, '\0');
    char* d = b.data();
    d[0] = char(font.Charset);
    qToLittleEndian<std::uint32_t>(font.Color, d + 1);
    d[5] = char(font.Pitch);
    qToLittleEndian<std::uint16_t>(font.Size, d + 6);
    d[8] = char(font.Style);
    b.append(EncodeValueText(font.Name));
    b.append('\0');
    return WriteBuffer(path, key, b);
}

qint64 TCustomDataFile::WriteStream(const QString& path, const QString& key, QIODevice& stream)
{
    // The source is read from its start; its size is checked before readAll so an oversized value
    // is refused without loading it.
    if (!stream.seek(0))
        throw EDataFileError(QStringLiteral("Der Quellstrom kann nicht gelesen werden"));
    if (stream.size() > std::numeric_limits<qint32>::max())
        throw EDataFileError(
            QStringLiteral("Der Wert \"%1/%2\" ist zu groß für die Datendatei").arg(path, key));
    return WriteBuffer(path, key, stream.readAll());
}

double TCustomDataFile::DateTimeToDays(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    static const QDate epoch(1899, 12, 30);
    // Stored as local wall time; DaysToDateTime reads it back as local time too.
    const QDateTime local = value.toLocalTime();
    const double days = double(epoch.daysTo(local.date()));
    const double time = double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the whole part counts backwards while the fraction
    // still is the time of day: -1.25 is 29 December 1899, 6:00.
    return days < 0 ? days - time : days + time;
}

bool TCustomDataFile::DaysToDateTime(double days, QDateTime& out)
{
    if (!std::isfinite(days))
        return false;
    double whole;
    // modf gives the fraction the sign of days; its absolute value is the time of day, mirroring
    // DateTimeToDays. For -1.25 the whole part is -1 and the fraction -0.25, giving 29 December
    // 1899, 6:00.
    const double fraction = std::modf(days, &whole);
    if (whole < kFirstDay || whole > kLastDay)
        return false;
    qint64 day = qint64(whole);
    qint64 ms = RoundHalfEven64(std::fabs(fraction) * double(kMsPerDay));
    // Rounding can reach a full day, e.g. 0.9999999999 gives 86400000 ms; that moves to 0:00 of
    // the next day.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    static const QDate epoch(1899, 12, 30);
    out = QDateTime(epoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::LocalTime);
    // The result's validity is returned as the success.
    return out.isValid();
}

// ---------------------------------------------------------------------------
// TDataFile

bool TDataFile::IsWriteProtected(const QString& fileName)
{
    // The permission bits stand for the read-only attribute; they count even
    // for a user (root) whom the system would let write anyway. (Qt's "User"
    // bits are what the system allows this process, so they are left out.)
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(QFile::permissions(fileName) & anyWrite))
        return true;
    // Also reports protection when the process itself may not write the file.
    return !QFileInfo(fileName).isWritable();
}

TDataFile::TDataFile(const QString& fileName, TMode mode)
    : FFileName(fileName)
{
    StreamName = fileName;
    const QFileInfo info(fileName);
    // A link is resolved so that Commit's rename replaces the file it points to, not the link; a
    // dangling link keeps its own path.
    Target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const bool exists = info.exists();
    if (exists && info.isDir())
        throw EDataFileError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden").arg(fileName));

    const bool protectedTarget = exists && IsWriteProtected(Target);
    // An existing non-empty file, or a protected one even if empty, is opened read-only; writes go
    // to a temporary copy, and FReadOnly refuses them on a protected target.
    if (mode == OpenOrCreate && exists && (info.size() > 0 || protectedTarget)) {
        auto file = std::make_unique<QFile>(Target);
        if (!file->open(QIODevice::ReadOnly))
            throw EDataFileError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2")
                                     .arg(fileName, file->errorString()));
        Stream = file.get();
        Source = std::move(file);
        FReadOnly = protectedTarget;
        CheckHeader();
        BuildCache();
        return;
    }
    // Create on a protected target is refused at once rather than at the first write.
    if (mode == Create && protectedTarget)
        throw EDataFileError(WriteProtected());

    // A new container (also for an existing empty file): the header lives in
    // memory until the first write or Commit() creates the file beside the
    // target.
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    Stream = buffer.get();
    Source = std::move(buffer);
    // Tells Commit to write a file even when no value was ever written.
    NewContainer = true;
    WriteHeader();
}

TDataFile::~TDataFile()
{
    // An abandoned save removes its copy; the target stays untouched.
    if (Temporary && !Committed)
        Temporary->remove();
}

void TDataFile::StartTemporary()
{
    const QFileInfo info(Target);
    const QString dir = info.absolutePath();
    const QString prefix = TemporaryPrefix(Target);
    std::unique_ptr<QFile> temp;
    // Up to 100 random names are tried: NewOnly fails on a name that exists, and a failure on a
    // name that does not exist is an error worth reporting at once.
    for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
        const QString name = QStringLiteral("%1/%2%3.tmp")
                                 .arg(dir, prefix)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        auto f = std::make_unique<QFile>(name);
        if (f->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            temp = std::move(f);
        else if (!QFile::exists(name))
            throw EDataFileError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                                     .arg(FFileName, f->errorString()));
    }
    if (!temp)
        throw EDataFileError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden").arg(FFileName));
    // Marks the copy as in use, so no other instance's clean-up takes it;
    // the lock goes with the file's closing or the process.
    ::flock(temp->handle(), LOCK_EX | LOCK_NB);

    // Carry over what the container holds so far (the existing file or the
    // new header); offsets, and so the index, stay valid.
    const auto fail = [&] {
        const QString why = temp->errorString();
        temp->remove();
        throw EDataFileError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                 .arg(FFileName, why));
    };
    // Copied in 1 MiB chunks; the sizes are compared at the end to catch a short read.
    if (!Stream->seek(0))
        fail();
    QByteArray chunk;
    for (;;) {
        chunk = Stream->read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (temp->write(chunk) != chunk.size())
            fail();
    }
    if (temp->size() != Stream->size())
        fail();
    Temporary = std::move(temp);
    // From here on Stream is the copy, and the read-only source is closed.
    Stream = Temporary.get();
    Source.reset();
}

void TDataFile::BeforeWrite()
{
    // After Commit the copy has become the target, so further writes are refused.
    if (Committed)
        throw EDataFileError(
            QStringLiteral("Die Datei \"%1\" ist bereits abgeschlossen").arg(FFileName));
    if (!Temporary)
        StartTemporary();
}

void TDataFile::Commit()
{
    if (Committed)
        return;
    if (FWriteFailed)
        throw EDataFileError(
            QStringLiteral("Die Datei \"%1\" wurde nicht vollständig geschrieben").arg(FFileName));
    // With nothing written, an opened file needs no work, while a new container still gets a file
    // holding just its header.
    if (!Temporary) {
        if (!NewContainer || FReadOnly) {
            Committed = true;
            return;
        }
        StartTemporary();
    }
    // The target may have been protected since it was opened; renaming would
    // replace it all the same.
    if (QFileInfo::exists(Target) && IsWriteProtected(Target))
        throw EDataFileError(WriteProtected());

    const auto fail = [&](const QString& why) {
        FWriteFailed = true;
        throw EDataFileError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                 .arg(FFileName, why));
    };
    // Flushed and synced before the rename, so the name never points at data not yet on disk.
    if (!Temporary->flush())
        fail(Temporary->errorString());
    if (::fsync(Temporary->handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (QFileInfo::exists(Target))
        Temporary->setPermissions(QFile::permissions(Target));
    const QByteArray from = QFile::encodeName(Temporary->fileName());
    const QByteArray to = QFile::encodeName(Target);
    // The copy lies in the target's directory, so rename replaces the target in one step on the
    // same file system.
    if (::rename(from.constData(), to.constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    Committed = true;
    // Make the new name itself durable; a failure here loses nothing that
    // the rename has not already done.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(Target).absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Clears copies left behind by saves that never finished.
    RemoveStaleTemporaries(Target);
}

int TDataFile::RemoveStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = TemporaryPrefix(target);
    // The directory filter is coarse; the escaped pattern accepts just the prefix, 8 lowercase hex
    // digits and ".tmp".
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                     + QStringLiteral("[0-9a-f]{8}\\.tmp$"));
    // Files changed at or after this process started may belong to a save still running and are
    // left alone.
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(kProcessStart.time_since_epoch()).count());
    int removed = 0;
    const QFileInfoList candidates =
        QDir(info.absolutePath())
            .entryInfoList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidate : candidates) {
        // Links are skipped so removal never goes through one.
        if (!pattern.match(candidate.fileName()).hasMatch() || candidate.isSymLink()
            || candidate.lastModified() >= started)
            continue;
        QFile file(candidate.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A save in progress holds the lock; the lock is held by us until
        // the name is gone, so nobody starts on it meanwhile.
        if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
            continue;
        removed += QFile::remove(candidate.absoluteFilePath()) ? 1 : 0;
    }
    // Counts just the files actually removed.
    return removed;
}

// ---------------------------------------------------------------------------
// TMemoryDataFile

TMemoryDataFile::TMemoryDataFile(QIODevice& stream)
{
    // Names the container in write error messages.
    StreamName = QStringLiteral("Speicher");
    if (!stream.isOpen() && !stream.open(QIODevice::ReadWrite))
        throw EDataFileError(QStringLiteral("Der Datenstrom kann nicht geöffnet werden"));
    // Entries are found by seeking, so a sequential device cannot serve.
    if (stream.isSequential())
        throw EDataFileError(QStringLiteral("Der Datenstrom erlaubt keinen wahlfreien Zugriff"));
    Stream = &stream;
    // A device opened without write access makes every write throw the write-protected message.
    FReadOnly = !stream.isWritable();
    // An empty writable device gets a header; an empty read-only one stays empty, and lookups then
    // find nothing.
    if (stream.size() == 0) {
        if (!FReadOnly)
            WriteHeader();
    } else {
        // Only the signature is checked; no index is built, so lookups walk the entries.
        CheckHeader();
    }
}

void RegisterDataFileTexts(TLocalizer& localizer)
{
    // Makes the write-protected text known to the localizer so WriteProtected can translate it.
    localizer.RegisterText(kWriteProtected);
}
