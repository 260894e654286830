/*
 * Keeps the program's pictures as reference-counted items holding encoded bytes, a decoded bitmap
 * and a thumbnail, found by RefIndex. The order of Items is a recency list: GetBitmap moves the
 * asked item to the front, and CheckMemory drops decoded bitmaps from position FMaxImSpeicher on,
 * shrinking that window while free memory is low; bytes and thumbnails stay. Every change to
 * pixels goes through SaveGPBitmapToStream, which re-encodes as PNG or JPEG and brings bytes,
 * size, bitmap and thumbnail into agreement. Data-file records carry bytes and metadata; loading
 * decodes only previews, on worker threads, and equal records reuse an existing item.
 */
#include "model/BildManager.h"

#include "base/Arith.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/InfoAusgabe.h"
#include "base/ServiceSlot.h"
#include "base/WaitCursor.h"
#include "graphics/Transformation.h"
#include "i18n/Localizer.h"
#include "imaging/HeifCodec.h"
#include "storage/DataFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// The diagnostic trace; off unless enabled through QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcBildManager, "lumarbo.bildmanager", QtWarningMsg)

void Log(const char* text, const QVariantList& args = {})
{
    // Checked first, so the text is not formatted at all while the trace is off.
    if (lcBildManager().isDebugEnabled())
        qCDebug(lcBildManager).noquote() << Format(QString::fromUtf8(text), args);
}

// A message text in the current language (the German text is its key).
QString Tr(const char* german, const QVariantList& args)
{
    const QString key = QString::fromUtf8(german);
    // Without a localizer the German key itself is formatted.
    if (HasLocalizer())
        return Localizer().TranslateFmt(QStringLiteral("Default"), key, args);
    return Format(key, args);
}

void Progress(const char* german, int number)
{
    if (HasInfoAusgabe())
        InfoAusgabe().SetInfo(Tr(german, {number}));
}

double NowDays()
{
    // Days in the data file's date format; used as the date of generated pictures and as the
    // default for records without one.
    return TCustomDataFile::DateTimeToDays(QDateTime::currentDateTime());
}

const QString kAnzahl = QStringLiteral("Anzahl");
const QString kFileName = QStringLiteral("FileName");
const QString kAge = QStringLiteral("Age");
const QString kFileSize = QStringLiteral("FileSize");
const QString kRefCount = QStringLiteral("RefCount");
const QString kFileDate = QStringLiteral("FileDate");
const QString kRefIndex = QStringLiteral("RefIndex");
const QString kPicWidth = QStringLiteral("PicWidth");
const QString kPicHeight = QStringLiteral("PicHeight");
const QString kFile = QStringLiteral("File");

QString RecordPath(const QString& path, int i)
{
    // Example: path "P" and i = 3 give "P/Bild3".
    return path + QStringLiteral("/Bild") + QString::number(i);
}

} // namespace

bool TBildManagerListItem::IsSamePicture(const TBildManagerListItem& other) const
{
    // Cheap fields are compared first and the byte sizes before the bytes, so most mismatches
    // never reach a full byte comparison. RefCount, RefIndex and FileSize do not take part.
    return FileName == other.FileName && Age == other.Age && FileDate == other.FileDate
           && PicWidth == other.PicWidth && PicHeight == other.PicHeight && File.size() == other.File.size()
           && File == other.File;
}

TBildmanager::TBildmanager(std::shared_ptr<IMemoryProbe> memory)
    : Decoder([](const QByteArray& bytes, const TDecodeOptions& options) { return DecodePicture(bytes, options); })
    , Memory(memory ? std::move(memory) : std::make_shared<TSystemMemoryProbe>())
{
    const std::uint64_t mib = Memory->TotalPhysical() / (1024 * 1024);
    const std::uint64_t window = mib / MiBPerDecodedPicture;
    // Total MiB divided by MiBPerDecodedPicture, clamped to MinInitialWindow..MaxInitialWindow
    // while still 64-bit, so a very large machine cannot overflow the int.
    FMaxImSpeicher = int(std::clamp<std::uint64_t>(window, MinInitialWindow, MaxInitialWindow));
    Log("%d Bilder maximal gleichzeitig im Speicher", {FMaxImSpeicher});
}

TBildmanager::~TBildmanager() = default;

// ---------------------------------------------------------------------------
// Lookup and counting

int TBildmanager::IndexOf(int refIndex) const
{
    // Negative indices mean "no picture" and never match; the search is linear over all items.
    if (refIndex < 0)
        return -1;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->RefIndex == refIndex)
            return int(i);
    return -1;
}

const TBildManagerListItem* TBildmanager::Find(int refIndex) const
{
    const int i = IndexOf(refIndex);
    return i < 0 ? nullptr : Items[std::size_t(i)].get();
}

TBildManagerListItem* TBildmanager::FindItem(int refIndex)
{
    const int i = IndexOf(refIndex);
    return i < 0 ? nullptr : Items[std::size_t(i)].get();
}

int TBildmanager::NextRefIndex() const
{
    // Starting at -1 makes an empty store hand out 0; qint64 keeps highest + 1 from overflowing.
    qint64 highest = -1;
    for (const TItemPtr& item : Items)
        highest = std::max<qint64>(highest, item->RefIndex);
    if (highest < std::numeric_limits<qint32>::max())
        return int(highest + 1);
    // A file put the largest index to use; take the lowest free one instead
    // of wrapping into the negative "no picture" range.
    for (int candidate = 0;; ++candidate)
        if (IndexOf(candidate) < 0)
            return candidate;
}

void TBildmanager::IncRefCount(int refIndex)
{
    // The count stops at the qint32 maximum rather than wrapping.
    if (TBildManagerListItem* item = FindItem(refIndex))
        if (item->RefCount < std::numeric_limits<qint32>::max())
            ++item->RefCount;
}

void TBildmanager::DecRefCount(int refIndex)
{
    const int i = IndexOf(refIndex);
    if (i < 0)
        return;
    TBildManagerListItem& item = *Items[std::size_t(i)];
    // Only a count of exactly 1 erases the item, bytes and all; any other count is decremented,
    // stopping at the qint32 minimum.
    if (item.RefCount == 1)
        Items.erase(Items.begin() + i);
    else if (item.RefCount > std::numeric_limits<qint32>::min())
        --item.RefCount;
}

void TBildmanager::Clear()
{
    // Items still present here were never released by their users, so they are counted in the
    // trace.
    if (!Items.empty())
        Log("Verwaiste Elemente: %d", {Count()});
    Items.clear();
}

// ---------------------------------------------------------------------------
// Sizes

QSize TBildmanager::ReducedSize(QSize size)
{
    const qint64 pixels = PixelCount(size);
    // Pictures of at most ReduceThreshold pixels are returned unchanged.
    if (pixels <= ReduceThreshold)
        return size;
    // One factor for both sides keeps the aspect ratio while aiming at ReduceTarget pixels: four
    // times ReduceTarget gives f = 2 and halves each side.
    const double f = std::sqrt(double(pixels) / double(ReduceTarget));
    const double w = size.width() / f;
    const double h = size.height() / f;
    int rw = std::max(1, RoundHalfEven(w));
    int rh = std::max(1, RoundHalfEven(h));
    // Rounding can push the area just over the threshold, so both sides are then floored instead.
    if (qint64(rw) * rh > ReduceThreshold) {
        rw = std::max(1, int(std::floor(w)));
        rh = std::max(1, int(std::floor(h)));
        // Only a side held up at one pixel can still be too long.
        if (qint64(rw) * rh > ReduceThreshold) {
            // The longer side is cut to the threshold divided by the shorter; with rh = 1, rw
            // becomes ReduceThreshold.
            if (rw >= rh)
                rw = int(ReduceThreshold / rh);
            else
                rh = int(ReduceThreshold / rw);
        }
    }
    return QSize(rw, rh);
}

QSize TBildmanager::ThumbnailSize(QSize size, int limit)
{
    // An empty size or a limit of zero or less gives a null size.
    if (PixelCount(size) == 0 || limit <= 0)
        return QSize();
    const QSize fit = FitSize(size, QSize(limit, limit));
    // FitSize may round a very thin side to 0; both sides are held at 1 or more.
    return QSize(std::max(1, fit.width()), std::max(1, fit.height()));
}

// ---------------------------------------------------------------------------
// The decoded window

void TBildmanager::RemoveBitmapsFrom(int position)
{
    // A negative position counts as 0, dropping every bitmap.
    for (std::size_t i = std::size_t(std::max(0, position)); i < Items.size(); ++i) {
        TBildManagerListItem& item = *Items[i];
        if (!item.Bitmap.isNull()) {
            Log("RemoveGPBitmap %d", {item.RefIndex});
            item.Bitmap = QImage();
        }
    }
}

void TBildmanager::CheckMemory()
{
    // Bitmaps beyond the current window go first; then, while free memory stays below
    // LowMemoryBytes and the window is above 2, it shrinks by one and drops the bitmap at the new
    // edge, pausing 10 ms per step.
    RemoveBitmapsFrom(FMaxImSpeicher);
    while (FMaxImSpeicher > 2 && Memory->AvailablePhysical() < LowMemoryBytes) {
        --FMaxImSpeicher;
        RemoveBitmapsFrom(FMaxImSpeicher);
        Memory->Pause(10);
    }
    // Only the window is raised back to MinWindow; bitmaps already dropped stay dropped.
    FMaxImSpeicher = std::max(MinWindow, FMaxImSpeicher);
}

void TBildmanager::ReduceMaxImSpeicher()
{
    // Windows of 3 or less stay; otherwise integer nine tenths: 20 becomes 18 and 4 becomes 3.
    if (FMaxImSpeicher <= 3)
        return;
    FMaxImSpeicher = FMaxImSpeicher * 9 / 10;
    CheckMemory();
    Memory->Pause(200);
}

// ---------------------------------------------------------------------------
// Decoding, previews, encoding

void TBildmanager::LoadGPBitmap(TBildManagerListItem& item, bool upright)
{
    // No bytes: nothing to decode, and the existing bitmap is not touched.
    if (item.File.isEmpty())
        return;
    // Cleared first, so a throw or a failure below leaves no stale bitmap behind.
    item.Bitmap = QImage();
    item.DecodeFailed = false;

    const TPictureHeader header = ReadPictureHeader(item.File);
    TDecodeOptions options;
    options.ApplyOrientation = upright;
    // Known to be too large from the header: let the decoder reduce, so the
    // full-size bitmap is never allocated (JPEG).
    const bool reduceWhileDecoding = PixelCount(header.Size) > ReduceThreshold;
    if (reduceWhileDecoding) {
        Log("Resize in LoadGPBitmap");
        options.ScaledSize = ReducedSize(header.Size);
    }

    TDecodedPicture decoded;
    // An Ok status with a null image counts as a failure. Any failure other than out-of-memory
    // marks the item on the first try; out-of-memory shrinks the window, freeing bitmaps, and
    // retries, so a failure after three such retries throws.
    for (int retry = 0;; ++retry) {
        decoded = Decoder(item.File, options);
        if (decoded.Status == TPictureStatus::Ok && decoded.Image.isNull())
            decoded.Status = TPictureStatus::Failed;
        if (decoded.Status == TPictureStatus::Ok)
            break;
        Log("Status Fehler bei LoadGPBitmap: %d", {int(decoded.Status)});
        if (retry == 3)
            throw Exception(Tr("Bild %s konnte nicht geladen werden.", {item.FileName}));
        if (decoded.Status != TPictureStatus::OutOfMemory) {
            // Damaged or unsupported: the item stays, draws nothing, and
            // is not decoded again on every paint.
            item.DecodeFailed = true;
            item.PicWidth = 0;
            item.PicHeight = 0;
            return;
        }
        ReduceMaxImSpeicher();
    }

    // If normalising fails, the decoded image is used as it came.
    QImage image = NormalizePicture(decoded.Image);
    if (image.isNull())
        image = decoded.Image;
    // The stored bytes no longer describe the picture when the decoder turned it upright or
    // reduced it.
    bool changed = decoded.Turned || reduceWhileDecoding;
    if (PixelCount(image.size()) > ReduceThreshold) {
        if (!reduceWhileDecoding)
            Log("Resize in LoadGPBitmap");
        // Also catches decoders that returned more pixels than the threshold despite the header.
        const QImage reduced = ScalePicture(image, ReducedSize(image.size()));
        if (reduced.isNull()) {
            Log("Status Fehler LoadGPBitmap Resize: %d", {int(TPictureStatus::OutOfMemory)});
            // Scaling failed: the large image is kept, and only a turn still makes the bytes out
            // of date.
            changed = decoded.Turned;
        } else {
            image = reduced;
            changed = true;
        }
    }

    // A successful save already set bitmap, size and thumbnail.
    if (changed && SaveGPBitmapToStream(item, image))
        return;
    // Unchanged, or the new bytes could not be made: the bitmap is used as
    // it is and the stored bytes stay what they were.
    item.Bitmap = image;
    item.PicWidth = image.width();
    item.PicHeight = image.height();
}

TStoredPreview TBildmanager::DecodeStoredPreview(const QByteArray& bytes, const TDecoder& decoder)
{
    TStoredPreview preview;
    // Empty bytes, an unknown size or a size over ReduceThreshold give a preview with Ok false,
    // leaving the item to the full decoding.
    if (bytes.isEmpty())
        return preview;
    const TPictureHeader header = ReadPictureHeader(bytes);
    if (PixelCount(header.Size) == 0 || PixelCount(header.Size) > ReduceThreshold)
        return preview;
    TDecodeOptions options;
    options.ScaledSize = ThumbnailSize(header.Size, ThumbnailLimit);
    const TDecodedPicture decoded = decoder(bytes, options);
    // A decoding that is not exactly the requested thumbnail size is rejected.
    if (decoded.Status != TPictureStatus::Ok || decoded.Image.size() != options.ScaledSize)
        return preview;
    preview.Thumbnail = NormalizePicture(decoded.Image);
    // Size is the header's full size, not the thumbnail's.
    preview.Size = header.Size;
    preview.Ok = !preview.Thumbnail.isNull();
    return preview;
}

bool TBildmanager::ApplyPreview(TBildManagerListItem& item, const TStoredPreview& preview)
{
    if (!preview.Ok)
        return false;
    // The item takes the full size from the header and a final thumbnail, but no bitmap; the full
    // decoding waits for GetBitmap.
    item.Bitmap = QImage();
    item.DecodeFailed = false;
    item.PicWidth = preview.Size.width();
    item.PicHeight = preview.Size.height();
    item.Thumbnail = preview.Thumbnail;
    item.ThumbnailVorlaeufig = false;
    return true;
}

// With a bitmap the thumbnail is scaled from it and is final. Without one, a separate decoding at
// ProvisionalThumbnailLimit is made and marked provisional, so GetThumbnail remakes it once a
// bitmap exists; that decoding is not kept as the bitmap.
void TBildmanager::MakeThumbnail(TBildManagerListItem& item)
{
    item.Thumbnail = QImage();
    item.ThumbnailVorlaeufig = false;
    if (!item.Bitmap.isNull()) {
        const QSize size = ThumbnailSize(item.Bitmap.size(), ThumbnailLimit);
        if (!size.isEmpty())
            item.Thumbnail = ScalePicture(item.Bitmap, size);
        return;
    }
    if (item.File.isEmpty() || item.DecodeFailed)
        return;

    // A temporary decoding straight at preview size, marked provisional.
    const TPictureHeader header = ReadPictureHeader(item.File);
    TDecodeOptions options;
    // An unknown header size decodes at full size and only scales afterwards.
    if (PixelCount(header.Size) > 0)
        options.ScaledSize = ThumbnailSize(header.Size, ProvisionalThumbnailLimit);
    const TDecodedPicture decoded = Decoder(item.File, options);
    if (decoded.Status != TPictureStatus::Ok || decoded.Image.isNull())
        return;
    // Scaled again, because the decoder need not have honoured ScaledSize.
    const QSize size = ThumbnailSize(decoded.Image.size(), ProvisionalThumbnailLimit);
    if (size.isEmpty())
        return;
    item.Thumbnail = ScalePicture(decoded.Image, size);
    item.ThumbnailVorlaeufig = !item.Thumbnail.isNull();
}

bool TBildmanager::SaveGPBitmapToStream(TBildManagerListItem& item, const QImage& bitmap)
{
    TWaitCursor wait;
    const QImage image = NormalizePicture(bitmap);
    if (image.isNull())
        return false;
    // EncodesAsPng decides the format; JPEG is written at quality 90.
    const bool png = EncodesAsPng(image);
    Log(png ? "SaveGPBitmapToStream %d -> PNG" : "SaveGPBitmapToStream %d -> JPG", {item.RefIndex});
    const QByteArray bytes = png ? EncodePng(image) : EncodeJpeg(image, 90);
    // Empty or oversized output returns false before anything in the item has changed.
    if (bytes.isEmpty() || bytes.size() > MaxFileSize)
        return false;
    Log("RemoveGPBitmap %d", {item.RefIndex});
    // The bitmap just encoded stands for the new bytes; decoding them again
    // would only cost time.
    item.File = bytes;
    item.Bitmap = image;
    item.DecodeFailed = false;
    item.PicWidth = image.width();
    item.PicHeight = image.height();
    // The bitmap is set by now, so the thumbnail made here is final.
    MakeThumbnail(item);
    return true;
}

// ---------------------------------------------------------------------------
// Adding

int TBildmanager::AddFile(const QString& path)
{
    // A path that is already loaded shares that item and raises its count; an empty path never
    // matches.
    if (!path.isEmpty())
        for (const TItemPtr& item : Items)
            if (item->RefIndex >= 0 && !item->FileName.isEmpty() && item->FileName == path) {
                if (item->RefCount < std::numeric_limits<qint32>::max())
                    ++item->RefCount;
                return item->RefIndex;
            }

    auto created = std::make_unique<TBildManagerListItem>();
    const QFileInfo info(path);
    // An empty path or one that is not a file still adds an item, with no bytes and no picture.
    if (!path.isEmpty() && info.isFile()) {
        if (info.size() > MaxFileSize)
            throw Exception(Tr("Die Datei %s ist zu groß (2 GB oder mehr).", {path}));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(Tr("Die Datei %s kann nicht gelesen werden.", {path}));
        QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw Exception(Tr("Die Datei %s kann nicht gelesen werden.", {path}));
        // The read bytes are checked again as well as the size reported beforehand.
        if (bytes.size() > MaxFileSize)
            throw Exception(Tr("Die Datei %s ist zu groß (2 GB oder mehr).", {path}));
        created->FileName = path;
        created->FileSize = qint32(info.size());
        const QDateTime modified = info.lastModified();
        // An invalid modification time is stored as -1.
        created->FileDate = modified.isValid() ? TCustomDataFile::DateTimeToDays(modified) : -1;
        created->File = std::move(bytes);
    }

    TBildManagerListItem* item = created.get();
    // Inserted at the front before decoding, so the new bitmap counts as most recently used; on
    // failure it is found again by pointer and removed.
    Items.insert(Items.begin(), std::move(created));
    try {
        // Only file imports apply the orientation; a turned decoding is re-encoded upright, and
        // later decodings pass false.
        LoadGPBitmap(*item, true);
        // A phone picture that does not decode is refused at the door: it is
        // most likely cut short or forged, and an empty frame would hide that.
        if ((item->DecodeFailed || !item->HasPicture()) && info.isFile()
            && (IsHeifContent(item->File) || IsHeifFileName(path)))
            throw Exception(Tr("Die Datei %s kann nicht gelesen werden.", {path}));
    } catch (...) {
        Items.erase(std::find_if(Items.begin(), Items.end(), [item](const TItemPtr& p) { return p.get() == item; }));
        throw;
    }
    item->RefIndex = NextRefIndex();
    item->RefCount = 1;
    // Adding may push older bitmaps out of the window.
    CheckMemory();
    return item->RefIndex;
}

int TBildmanager::AddBitmap(const QImage& bitmap)
{
    if (bitmap.isNull())
        return -1;
    auto created = std::make_unique<TBildManagerListItem>();
    created->FileSize = GeneratedFileSize;
    created->FileDate = NowDays();
    if (!SaveGPBitmapToStream(*created, bitmap))
        throw Exception(Tr("Bild %s konnte nicht gespeichert werden.", {QString()}));
    created->RefCount = 1;
    Items.push_back(std::move(created));
    // The index is assigned after the item is in the list.
    Items.back()->RefIndex = NextRefIndex();
    return Items.back()->RefIndex;
}

int TBildmanager::AddFromRecord(TCustomDataFile& file, const QString& path, bool undo)
{
    auto temp = std::make_unique<TBildManagerListItem>();
    ReadRecord(file, path, *temp, undo);
    // A stored index is never reused; the item gets a fresh one from NextRefIndex only if it is
    // really added.
    temp->RefIndex = -1;

    // Metadata and bytes decide; the picture is only decoded when it is
    // really added.
    for (const TItemPtr& item : Items)
        if (item->RefIndex >= 0 && item->IsSamePicture(*temp)) {
            // An undo record that matches leaves the count alone, and a new item from an undo
            // record starts at 0.
            if (!undo && item->RefCount < std::numeric_limits<qint32>::max())
                ++item->RefCount;
            return item->RefIndex;
        }

    // Stored bytes are decoded as they are, without applying the orientation.
    LoadGPBitmap(*temp, false);
    // A save inside LoadGPBitmap already made a final thumbnail; otherwise one is made here.
    if (temp->Thumbnail.isNull() || temp->ThumbnailVorlaeufig)
        MakeThumbnail(*temp);
    temp->RefCount = undo ? 0 : 1;
    Items.push_back(std::move(temp));
    Items.back()->RefIndex = NextRefIndex();
    return Items.back()->RefIndex;
}

int TBildmanager::AddFromEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    return AddFromRecord(file, path, false);
}

int TBildmanager::AddFromUndoRecord(TCustomDataFile& file, const QString& path)
{
    return AddFromRecord(file, path, true);
}

// ---------------------------------------------------------------------------
// Using and changing

QImage TBildmanager::GetBitmap(int refIndex)
{
    const int i = IndexOf(refIndex);
    if (i < 0)
        return QImage();
    // Moves item i to the front and the ones before it back by one: [A,B,C,D] with i = 2 becomes
    // [C,A,B,D].
    std::rotate(Items.begin(), Items.begin() + i, Items.begin() + i + 1);
    TBildManagerListItem& item = *Items.front();
    // Decoded only when missing, present in bytes and not known to fail.
    if (item.Bitmap.isNull() && item.HasPicture() && !item.DecodeFailed)
        LoadGPBitmap(item, false);
    // The QImage handed out shares pixels, so CheckMemory dropping the item's bitmap later leaves
    // the caller's copy intact.
    CheckMemory();
    return item.Bitmap;
}

QImage TBildmanager::GetThumbnail(int refIndex)
{
    TBildManagerListItem* item = FindItem(refIndex);
    if (!item)
        return QImage();
    // A provisional thumbnail is replaced once a full bitmap exists.
    if (item->Thumbnail.isNull() || (item->ThumbnailVorlaeufig && !item->Bitmap.isNull()))
        MakeThumbnail(*item);
    return item->Thumbnail;
}

int TBildmanager::MakeUnique(int refIndex)
{
    TBildManagerListItem* item = FindItem(refIndex);
    if (!item)
        return -1;
    // A sole user keeps its own item and may change it in place.
    if (item->RefCount <= 1)
        return refIndex;

    auto copy = std::make_unique<TBildManagerListItem>();
    copy->FileName = QStringLiteral("Clone ") + item->FileName;
    copy->Age = item->Age;
    copy->FileSize = item->FileSize;
    copy->FileDate = item->FileDate;
    copy->PicWidth = item->PicWidth;
    copy->PicHeight = item->PicHeight;
    copy->File = item->File;
    copy->DecodeFailed = item->DecodeFailed;
    // The same pixels: share the decoded bitmap and final preview when
    // there are some instead of decoding again.
    copy->Bitmap = item->Bitmap;
    if (copy->Bitmap.isNull() && !copy->DecodeFailed)
        LoadGPBitmap(*copy, false);
    if (copy->Thumbnail.isNull()) {
        // LoadGPBitmap above may have re-encoded the copy's bytes; the original's final thumbnail
        // is reused only while the bytes are still equal.
        if (!item->Thumbnail.isNull() && !item->ThumbnailVorlaeufig && copy->File == item->File)
            copy->Thumbnail = item->Thumbnail;
        else
            MakeThumbnail(*copy);
    }

    // The original gives up the caller's reference, which moves to the copy's new index.
    --item->RefCount;
    copy->RefCount = 1;
    Items.push_back(std::move(copy));
    Items.back()->RefIndex = NextRefIndex();
    return Items.back()->RefIndex;
}

void TBildmanager::RotateBild(int refIndex, int direction)
{
    TBildManagerListItem* item = FindItem(refIndex);
    // Directions 0, 1 and 2 turn by 90, 180 and 270 degrees; anything else does nothing.
    if (!item || !item->HasPicture() || direction < 0 || direction > 2)
        return;
    TWaitCursor wait;
    if (item->Bitmap.isNull() && !item->DecodeFailed)
        LoadGPBitmap(*item, false);
    if (item->Bitmap.isNull())
        return;

    static constexpr int kAngle[] = {90, 180, 270};
    const QImage turned = RotateImage90(item->Bitmap, kAngle[direction]);
    // Drawing onto a white RGB32 target flattens transparency onto white; a null target from a
    // failed allocation throws.
    QImage target(turned.size(), QImage::Format_RGB32);
    if (turned.isNull() || target.isNull())
        throw Exception(Tr("Bild %s konnte nicht gespeichert werden.", {item->FileName}));
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        painter.drawImage(0, 0, turned);
    }
    if (!SaveGPBitmapToStream(*item, target))
        throw Exception(Tr("Bild %s konnte nicht gespeichert werden.", {item->FileName}));
    // The turned picture no longer matches its file on disk, so the name is cleared and AddFile
    // with that path will not share it.
    item->FileName.clear();
}

bool TBildmanager::ReplaceBitmap(int refIndex, const QImage& bitmap, const QString& fileNamePrefix)
{
    TBildManagerListItem* item = FindItem(refIndex);
    if (!item || bitmap.isNull())
        return false;
    if (!SaveGPBitmapToStream(*item, bitmap))
        throw Exception(Tr("Bild %s konnte nicht gespeichert werden.", {item->FileName}));
    // Prefixes pile up: two HKIG retouches turn "x" into "A A x".
    item->FileName = fileNamePrefix + item->FileName;
    return true;
}

// ---------------------------------------------------------------------------
// Retouch dialogs

QString TBildmanager::RetouchPrefix(TRetouchDialog dialog)
{
    // HKIG gets "A ", HSL "B ", and SWCol, red eye and any value outside the enum fall through to
    // "C ".
    switch (dialog) {
    case TRetouchDialog::HKIG:
        return QStringLiteral("A ");
    case TRetouchDialog::HSL:
        return QStringLiteral("B ");
    case TRetouchDialog::SWCol:
    case TRetouchDialog::RoteAugen:
        break;
    }
    return QStringLiteral("C ");
}

bool TBildmanager::RunRetouchDlg(TRetouchDialog dialog, int refIndex, int angle, QImage& result)
{
    const TBildManagerListItem* item = Find(refIndex);
    if (!item)
        return false;
    // GetBitmap also moves the item to the front and decodes it if needed.
    const QImage original = GetBitmap(refIndex);
    if (original.isNull() || original.width() <= 0 || original.height() <= 0)
        throw Exception(Tr("Bild %s konnte nicht geladen werden.", {item->FileName}));

    QImage picture = original;
    bool accepted = false;
    // The red-eye dialog takes no angle, so the picture is turned into the shown orientation and
    // turned back by 360 - turn afterwards; a turn of 90 is undone by 270.
    if (dialog == TRetouchDialog::RoteAugen) {
        const int turn = QuarterTurnAngle(angle);
        if (turn != 0) {
            picture = RotateImage90(original, turn);
            if (picture.isNull())
                throw Exception(Tr("Bild %s konnte nicht geladen werden.", {item->FileName}));
        }
        accepted = RunRetouchDialog(dialog, picture, 0);
        if (accepted && turn != 0)
            picture = RotateImage90(picture, 360 - turn);
    } else {
        if (dialog == TRetouchDialog::HKIG)
            Log("TBildmanager.ShowHKIGDlg Bildwinkel: %d", {angle});
        // The dialog filters its own copy: the picture is implicitly shared
        // and detaches at the first changed pixel.
        accepted = RunRetouchDialog(dialog, picture, QuarterTurnAngle(angle));
    }
    // Confirming settings that change nothing must not cost a lossy
    // encoding and a new name.
    if (!accepted || picture.isNull() || picture == original)
        return false;
    result = picture;
    return true;
}

bool TBildmanager::ShowRetouchDlg(TRetouchDialog dialog, int refIndex, int angle)
{
    QImage result;
    if (!RunRetouchDlg(dialog, refIndex, angle, result))
        return false;
    // The accepted picture is re-encoded and named with the dialog's prefix.
    return ReplaceBitmap(refIndex, result, RetouchPrefix(dialog));
}

bool TBildmanager::ShowHKIGDlg(int refIndex, int angle)
{
    return ShowRetouchDlg(TRetouchDialog::HKIG, refIndex, angle);
}

bool TBildmanager::ShowHSLDlg(int refIndex, int angle)
{
    return ShowRetouchDlg(TRetouchDialog::HSL, refIndex, angle);
}

bool TBildmanager::ShowSWColDlg(int refIndex, int angle)
{
    return ShowRetouchDlg(TRetouchDialog::SWCol, refIndex, angle);
}

bool TBildmanager::ShowRoteAugenDlg(int refIndex, int angle)
{
    return ShowRetouchDlg(TRetouchDialog::RoteAugen, refIndex, angle);
}

// ---------------------------------------------------------------------------
// Records

void TBildmanager::ReadRecord(TCustomDataFile& file, const QString& path, TBildManagerListItem& item, bool full)
{
    item.FileName = file.ReadString(path, kFileName, QString());
    item.Age = file.ReadInteger(path, kAge, 0);
    item.FileSize = file.ReadInteger(path, kFileSize, 0);
    // Embedded records carry no count; each one stands for one reference.
    if (full)
        item.RefCount = file.ReadInteger(path, kRefCount, 0);
    else
        item.RefCount = 1;
    // The date-time value is an 8-byte double; read as such it keeps every
    // bit, which matters because records are matched by equality.
    item.FileDate = file.ReadFloat(path, kFileDate, NowDays());
    // Embedded records get no index; -1 leaves it to the caller to assign one.
    item.RefIndex = full ? file.ReadInteger(path, kRefIndex, 0) : -1;
    item.PicWidth = file.ReadInteger(path, kPicWidth, 0);
    item.PicHeight = file.ReadInteger(path, kPicHeight, 0);
    QByteArray bytes;
    // A read of zero or fewer bytes leaves the item without bytes.
    if (file.ReadBuffer(path, kFile, bytes) > 0)
        item.File = std::move(bytes);
    else
        item.File.clear();
    // All decoded state is reset; deciding what to decode is left to the caller.
    item.Bitmap = QImage();
    item.Thumbnail = QImage();
    item.ThumbnailVorlaeufig = false;
    item.DecodeFailed = false;
}

void TBildmanager::WriteRecord(TCustomDataFile& file, const QString& path, const TBildManagerListItem& item,
                               bool full)
{
    file.WriteString(path, kFileName, item.FileName);
    file.WriteInteger(path, kAge, item.Age);
    file.WriteInteger(path, kFileSize, item.FileSize);
    // Only full (undo and project) records store RefCount and RefIndex; items without bytes write
    // no File entry, which reads back as empty.
    if (full)
        file.WriteInteger(path, kRefCount, item.RefCount);
    file.WriteFloat(path, kFileDate, item.FileDate);
    if (full)
        file.WriteInteger(path, kRefIndex, item.RefIndex);
    file.WriteInteger(path, kPicWidth, item.PicWidth);
    file.WriteInteger(path, kPicHeight, item.PicHeight);
    if (!item.File.isEmpty())
        file.WriteBuffer(path, kFile, item.File);
}

void TBildmanager::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path, int refIndex)
{
    // An unknown index writes nothing.
    if (const TBildManagerListItem* item = Find(refIndex))
        WriteRecord(file, path, *item, false);
}

void TBildmanager::WriteUndoRecord(TCustomDataFile& file, const QString& path, int refIndex)
{
    if (const TBildManagerListItem* item = Find(refIndex))
        WriteRecord(file, path, *item, true);
}

namespace {

// Makes the previews of a project's pictures on worker threads while the
// loading thread takes them, in order, as they become ready. The workers
// see only their own copies of the bytes and the decoder. Destroying the
// runner (also when loading fails part-way) stops and joins the workers.
class TPreviewRunner {
public:
    TPreviewRunner(std::vector<QByteArray> bytes, TBildmanager::TDecoder decoder, int threads)
        : Bytes(std::move(bytes))
        , Decoder(std::move(decoder))
        , Results(Bytes.size())
        , Ready(Bytes.size(), 0)
    {
        // Never more threads than records; with no records there are no workers, and Take decodes
        // on the calling thread.
        threads = std::min<int>(threads, int(Bytes.size()));
        for (int t = 0; t < threads; ++t)
            Workers.emplace_back([this] { Work(); });
    }

    ~TPreviewRunner()
    {
        // Workers finish the preview in hand, see Stop before taking the next index, and are
        // joined here.
        Stop = true;
        for (std::thread& worker : Workers)
            worker.join();
    }

    TPreviewRunner(const TPreviewRunner&) = delete;
    TPreviewRunner& operator=(const TPreviewRunner&) = delete;

    TStoredPreview Take(std::size_t i)
    {
        if (Workers.empty())
            return TBildmanager::DecodeStoredPreview(Bytes[i], Decoder);
        std::unique_lock lock(Mutex);
        // Waits for this index's worker to finish; the result is moved out, so each index can be
        // taken only once.
        Changed.wait(lock, [&] { return Ready[i] != 0; });
        return std::move(Results[i]);
    }

private:
    void Work()
    {
        for (;;) {
            // The atomic counter hands every index to exactly one worker.
            const std::size_t i = Next++;
            if (i >= Bytes.size() || Stop)
                return;
            TStoredPreview preview;
            try {
                preview = TBildmanager::DecodeStoredPreview(Bytes[i], Decoder);
            } catch (...) {
                // The loading thread decodes it again and reports the
                // failure as it always did.
                preview = TStoredPreview();
            }
            {
                std::lock_guard lock(Mutex);
                Results[i] = std::move(preview);
                Ready[i] = 1;
            }
            // All waiters are woken, since the loading thread may be waiting for an index other
            // than the one just finished.
            Changed.notify_all();
        }
    }

    const std::vector<QByteArray> Bytes;
    const TBildmanager::TDecoder Decoder;
    std::vector<TStoredPreview> Results;
    std::vector<char> Ready;
    std::atomic<std::size_t> Next {0};
    std::atomic<bool> Stop {false};
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::thread> Workers;
};

} // namespace

void TBildmanager::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    // The count comes from the file and is not trusted beyond the records actually found.
    const int n = file.ReadInteger(path, kAnzahl, 0);
    TDataFileEntry entry;
    std::vector<TItemPtr> read;
    std::vector<QByteArray> bytes;
    for (int i = 0; i < n; ++i) {
        const QString recordPath = RecordPath(path, i);
        // Records are written without gaps: a missing one means a damaged
        // count, which must not make millions of empty items.
        if (!file.FindEntry(recordPath, TCustomDataFile::TestKey, entry))
            break;
        read.push_back(std::make_unique<TBildManagerListItem>());
        ReadRecord(file, recordPath, *read.back(), true);
        // Each worker input is a QByteArray copy, which shares the bytes rather than duplicating
        // them.
        bytes.push_back(read.back()->File);
    }

    // Only previews are made now; a picture is decoded in full when a view
    // first asks for it. What the preview cannot settle (oversized or
    // undecodable bytes) takes the full decoding here, with its reduction
    // and its failure handling.
    TPreviewRunner previews(std::move(bytes), Decoder, LoadThreads);
    for (std::size_t i = 0; i < read.size(); ++i) {
        Progress("Bild %d wird geladen", int(i) + 1);
        TItemPtr item = std::move(read[i]);
        // Items without bytes skip decoding. A failed preview takes the full LoadGPBitmap, which
        // may throw; the runner's destructor then stops the workers, items already added stay and
        // the rest are discarded.
        if (item->HasPicture() && !ApplyPreview(*item, previews.Take(i))) {
            LoadGPBitmap(*item, false);
            if (item->Thumbnail.isNull() || item->ThumbnailVorlaeufig)
                MakeThumbnail(*item);
        }
        Items.push_back(std::move(item));
        // Run after each item, so the decoded window holds throughout a long load.
        CheckMemory();
    }
}

void TBildmanager::SaveToDataFile(TCustomDataFile& file, const QString& path)
{
    // Records are numbered from 0 with no gaps, matching what LoadFromDataFile expects.
    file.WriteInteger(path, kAnzahl, Count());
    for (int i = 0; i < Count(); ++i) {
        Progress("Bild %d wird gespeichert", i + 1);
        WriteRecord(file, RecordPath(path, i), *Items[std::size_t(i)], true);
    }
}

TBildmanager& GetBildManager()
{
    return TServiceSlot<TBildmanager>::Get();
}

void RegisterPictureStoreTexts(TLocalizer& localizer)
{
    // These must match the German keys passed to Tr character for character, or the localizer
    // cannot translate them.
    for (const char* text : {"Bild %s konnte nicht geladen werden.", "Bild %s konnte nicht gespeichert werden.",
                             "Die Datei %s kann nicht gelesen werden.",
                             "Die Datei %s ist zu groß (2 GB oder mehr).", "Bild %d wird geladen",
                             "Bild %d wird gespeichert"})
        localizer.RegisterText(QString::fromUtf8(text));
}
