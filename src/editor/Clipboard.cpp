/*
 * Turns an element into a clipboard payload and reads such payloads back into a fresh record that
 * holds only the keys its class writes. Decode refuses empty or oversized input, requires a
 * "Classname" entry, and maps that name to the class the format pastes. It then copies entries key
 * by key: frame keys plus picture keys for a picture, sizeable keys for text and clipart, then
 * text keys for text or picture keys for clipart.
 */
#include "editor/Clipboard.h"

#include "editor/ContextMenu.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"

#include <exception>

namespace {

// Text and clipart records carry kSizeableKeys, which include "IsLeftPage"; PasteElement reads
// that key to choose a page.
const QString kClassname = QStringLiteral("Classname");
const QString kPictureClass = QStringLiteral("TFBPictureElement");
const QString kTextClass = QStringLiteral("TFBTextElement");
const QString kClipartClass = QStringLiteral("TFBClipartElement");

// The keys each class writes, in writing order. "RefIndex" belongs to the
// copying program's store and is dropped; the picture's own keys follow.
const QStringList kFrameKeys = {QStringLiteral("CanZoomAndTrack"), QStringLiteral("Zoom"),
                                QStringLiteral("OffsetX"),         QStringLiteral("OffsetY"),
                                QStringLiteral("BorderWidth"),     QStringLiteral("BorderColor"),
                                QStringLiteral("RegionTyp")};
const QStringList kSizeableKeys = {QStringLiteral("CenterX"), QStringLiteral("CenterY"), QStringLiteral("Width"),
                                   QStringLiteral("Height"),  QStringLiteral("Angle"),   QStringLiteral("IsLeftPage")};
const QStringList kTextKeys = {QStringLiteral("RTF"), QStringLiteral("HasShadow"), QStringLiteral("HorzAlign"),
                               QStringLiteral("VertAlign")};
const QStringList kPictureKeys = {QStringLiteral("FileName"), QStringLiteral("Age"), QStringLiteral("FileSize"),
                                  QStringLiteral("FileDate")};
// These three keys are copied only together with non-empty picture bytes, in CopyPicture.
const QString kPicWidth = QStringLiteral("PicWidth");
const QString kPicHeight = QStringLiteral("PicHeight");
const QString kFile = QStringLiteral("File");

// The class a format pastes with this record's class name, compared
// without regard to case; empty when the format does not take it.
QString AcceptedClass(const QString& format, const QString& name)
{
    // The class names are compared without regard to case, but the returned name is always the
    // spelling used here. For example, "tfbtextelement" offered under kFormatData gives
    // kTextClass.
    const auto is = [&](const QString& cls) { return name.compare(cls, Qt::CaseInsensitive) == 0; };
    if (format == kFormatPic)
        return is(kPictureClass) ? kPictureClass : QString();
    // The calendar format and any unknown format fall through to an empty name.
    if (format == kFormatData) {
        if (is(kTextClass))
            return kTextClass;
        if (is(kClipartClass))
            return kClipartClass;
    }
    return QString();
}

// A key missing from the source is skipped, so it is also absent from the target. Returns whether
// the key was found.
bool CopyEntry(TCustomDataFile& from, TCustomDataFile& to, const QString& key)
{
    TDataFileEntry entry;
    if (!from.FindEntry(kClipboardPath, key, entry))
        return false;
    QByteArray value;
    from.ReadBuffer(kClipboardPath, key, value);
    to.WriteBuffer(kClipboardPath, key, value);
    return true;
}

void CopyPicture(TCustomDataFile& from, TCustomDataFile& to)
{
    // The bytes are read first because they decide whether the size and file entries follow. The
    // four picture keys are copied either way.
    QByteArray bytes;
    from.ReadBuffer(kClipboardPath, kFile, bytes);
    for (const QString& key : kPictureKeys)
        CopyEntry(from, to, key);
    // The pixel size of a picture is what decoding finds; without bytes
    // there is nothing to decode, and a claimed size would make an empty
    // picture look like a real one.
    if (!bytes.isEmpty()) {
        CopyEntry(from, to, kPicWidth);
        CopyEntry(from, to, kPicHeight);
        to.WriteBuffer(kClipboardPath, kFile, bytes);
    }
}

} // namespace

QStringList ClipboardFormats()
{
    return {kFormatPic, kFormatKalender, kFormatData};
}

QString ClipboardFormatOf(const TFBElement& element)
{
    if (dynamic_cast<const TFBPictureElement*>(&element))
        return kFormatPic;
    if (dynamic_cast<const TFBKalenderElement*>(&element))
        return kFormatKalender;
    return kFormatData;
}

// The inner scope ends the data file and its buffer before bytes is returned, so anything they
// write as they close is already in the result.
QByteArray EncodeClipboardPayload(const TFBElement& element)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        TMemoryDataFile file(buffer);
        element.WriteEmbeddedRecord(file, kClipboardPath);
    }
    return bytes;
}

TClipboardRecord::TClipboardRecord() = default;
TClipboardRecord::~TClipboardRecord() = default;

TCustomDataFile& TClipboardRecord::File()
{
    return *FFile;
}

std::unique_ptr<TClipboardRecord> TClipboardRecord::Decode(const QString& format, const QByteArray& bytes,
                                                           TStatus* status)
{
    // The status starts as Malformed, so every early return reports Malformed. The only exception
    // is the class mismatch, which sets OtherClass.
    TStatus ignored;
    TStatus& result = status ? *status : ignored;
    result = TStatus::Malformed;
    // The size limit is checked before anything is parsed, and an empty payload is refused the
    // same way.
    if (bytes.size() > kMaxClipboardPayload || bytes.isEmpty())
        return nullptr;

    // Read-only over the caller's bytes: nothing the checks do can grow or
    // change them.
    QByteArray source = bytes;
    QBuffer sourceBuffer(&source);
    if (!sourceBuffer.open(QIODevice::ReadOnly))
        return nullptr;
    auto record = std::unique_ptr<TClipboardRecord>(new TClipboardRecord);
    try {
        TMemoryDataFile from(sourceBuffer);
        from.BuildCache();
        TDataFileEntry entry;
        // A record without a class name is Malformed, not OtherClass.
        if (!from.FindEntry(kClipboardPath, kClassname, entry))
            return nullptr;
        const QString name = from.ReadString(kClipboardPath, kClassname, QString());
        record->FClassName = AcceptedClass(format, name);
        // For example, a text record offered under kFormatPic ends here as OtherClass.
        if (record->FClassName.isEmpty()) {
            result = TStatus::OtherClass;
            return nullptr;
        }

        // The record owns both the buffer and the file over it. FFile is declared after FBuffer,
        // so it is destroyed first.
        record->FBuffer.open(QIODevice::ReadWrite);
        record->FFile = std::make_unique<TMemoryDataFile>(record->FBuffer);
        TCustomDataFile& to = *record->FFile;
        // The accepted class name is written first, so it comes before every copied key.
        to.WriteString(kClipboardPath, kClassname, record->FClassName);
        if (record->FClassName == kPictureClass) {
            for (const QString& key : kFrameKeys)
                CopyEntry(from, to, key);
            CopyPicture(from, to);
        } else {
            for (const QString& key : kSizeableKeys)
                CopyEntry(from, to, key);
            if (record->FClassName == kTextClass)
                for (const QString& key : kTextKeys)
                    CopyEntry(from, to, key);
            else
                CopyPicture(from, to);
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    result = TStatus::Ok;
    return record;
}

QString ClipboardGoneMessage()
{
    return QStringLiteral("CopyStreamFromClipboard: get no global handle from clipboard!");
}

QString ClipboardMalformedMessage()
{
    return EditText("Der Inhalt der Zwischenablage kann nicht eingefügt werden.");
}
