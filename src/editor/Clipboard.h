#pragma once

// The clipboard's private formats and their payload: the element's
// self-contained record in a memory data file at "Clipboard". Any program
// may offer bytes under these names, so what comes back is untrusted: it is
// size-checked, its entries are checked, and only the keys an element of
// the named class writes are carried over into a fresh record.

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TCustomDataFile;
class TFBElement;
class TMemoryDataFile;

inline const QString kFormatPic = QStringLiteral("CF_KT_ZadoveroPic");
inline const QString kFormatKalender = QStringLiteral("CF_KT_ZadoveroKalender");
inline const QString kFormatData = QStringLiteral("CF_KT_ZadoveroData");
inline const QString kClipboardPath = QStringLiteral("Clipboard");

// Larger payloads are refused before a byte of them is read.
inline constexpr std::int64_t kMaxClipboardPayload = std::int64_t(256) * 1024 * 1024;

// The formats in the order a paste looks for them.
QStringList ClipboardFormats();

// The format an element is copied under; calendars are never copied.
QString ClipboardFormatOf(const TFBElement& element);

// The payload of an element: the complete bytes of a memory data file.
QByteArray EncodeClipboardPayload(const TFBElement& element);

// A payload read back and checked.
class TClipboardRecord {
public:
    enum class TStatus {
        Ok,
        // Not a record of ours (damaged, too large, no class): the user is told.
        Malformed,
        // A well-formed record of a class this format does not paste:
        // ignored without a word.
        OtherClass,
    };

    // format: one of the clipboard formats. The calendar format never
    // gives a record (pasting it does nothing).
    static std::unique_ptr<TClipboardRecord> Decode(const QString& format, const QByteArray& bytes,
                                                    TStatus* status = nullptr);
    ~TClipboardRecord();

    // "TFBPictureElement", "TFBTextElement" or "TFBClipartElement".
    const QString& ClassName() const { return FClassName; }
    // The record at kClipboardPath, holding only the keys of its class.
    TCustomDataFile& File();

private:
    TClipboardRecord();
    QString FClassName;
    QBuffer FBuffer;
    std::unique_ptr<TMemoryDataFile> FFile;
};

// The system clipboard as the editing commands see it. Put replaces
// everything the clipboard held; Formats answers from what the port last
// learnt, never by asking another program.
class IClipboardPort {
public:
    virtual ~IClipboardPort() = default;
    virtual void Put(const QString& format, const QByteArray& bytes) = 0;
    // The bytes under the format; raises when the format is gone.
    virtual QByteArray Get(const QString& format) = 0;
    virtual QStringList Formats() const = 0;
};

// The message of a Get whose format is gone.
QString ClipboardGoneMessage();
// The message of a payload that cannot be pasted.
QString ClipboardMalformedMessage();
