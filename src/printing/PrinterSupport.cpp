/*
 * Keeps the selected destination, its capabilities and the current settings over a replaceable
 * backend, and turns paper requests into a listed medium or a custom size. Selecting a printer
 * first asks the backend for its capabilities, then fills the settings from DefaultDeviceSettings;
 * later paper, copy and colour calls change only FSettings. Stored settings come back through the
 * length-prefixed stream (SaveDeviceSettings/LoadDeviceSettings) or directly through
 * ApplyDeviceSettings, which checks each field against FCaps. StartJob gives the backend, name,
 * settings and capabilities to a TPrintJob and sets FJobRunning until the job's OnFinished clears
 * it; SetBackend, SetCopies and StartJob raise while it is set.
 */
#include "printing/PrinterSupport.h"

#include "base/Arith.h"
#include "base/Codec1252.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Prompts.h"
#include "base/ServiceSlot.h"
#include "i18n/Localizer.h"
#include "printing/PrintJob.h"

#include <QIODevice>
#include <QLocale>
#include <QPageSize>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Sizes within this many hundredths of a millimetre are the same paper.
constexpr int kPaperTolerance = 200;
// Written without its terminating zero; kStreamHeaderSize must equal the number of characters in
// this literal, or saving and loading disagree.
const char kStreamHeader[] = "VQDEVMODE0001";
constexpr qsizetype kStreamHeaderSize = 13;
// Names and records in a stream are small; anything larger is a broken one.
constexpr std::uint32_t kMaxStreamText = 4096;
// Limit for the settings record; a length prefix above it makes ReadStreamBlock return false
// before reading anything, so a corrupt length never leads to a read of that size.
constexpr std::uint32_t kMaxStreamRecord = 1 << 20;

// Registered as keys in the localizer; PrintingText looks up the same literals at their use, so a
// text changed here must also change where it is used.
const char* const kDefaultTexts[] = {
    "Drucken wird vorbereitet",
    "Drucke Seite %d von %d",
    "Drucke Seite %d - %d",
    "Es sind keine Elemente zum Drucken vorhanden.",
    "Papierformat",
    "Papierart",
    "Randlosdruck",
    "kein Randlosdruck",
    "Bitte stellen Sie folgende Eigenschaften f\u00fcr den ausgew\u00e4hlten Drucker ein:",
};

// Each text is written as a 4-byte little-endian length and then the raw bytes, with no
// terminator; a 5-byte name becomes 05 00 00 00 followed by the five bytes.
void WriteStreamText(QIODevice& stream, const QByteArray& bytes)
{
    char len[4];
    qToLittleEndian(std::uint32_t(bytes.size()), len);
    stream.write(len, 4);
    stream.write(bytes);
}

// False on a short length field, a length over cap, or fewer bytes than announced, so a stream cut
// off anywhere makes the whole load fail.
bool ReadStreamBlock(QIODevice& stream, std::uint32_t cap, QByteArray& out)
{
    char len[4];
    if (stream.read(len, 4) != 4)
        return false;
    const std::uint32_t n = qFromLittleEndian<std::uint32_t>(len);
    if (n > cap)
        return false;
    out = stream.read(qint64(n));
    return out.size() == qsizetype(n);
}

void Warn(const QString& text)
{
    Prompter().MessageDlg(text, TMsgDlgType::Warning, mbOK);
}

} // namespace

// Hundredths become millimetres with at most 8 significant digits and no trailing zeros: 10160 x
// 15240 gives "Custom.101.6x152.4mm", 21000 x 29700 gives "Custom.210x297mm".
QString CustomMediumName(int width, int length)
{
    return QStringLiteral("Custom.%1x%2mm")
        .arg(QString::number(width / 100.0, 'g', 8), QString::number(length / 100.0, 'g', 8));
}

// Follows the system locale's decimal separator, so the same size reads differently on different
// systems; it ends up in PaperName, while the medium keyword comes from CustomMediumName.
QString CustomPaperName(float width, float height)
{
    const QLocale locale = QLocale::system();
    return QStringLiteral("KT %1 x %2")
        .arg(locale.toString(double(width), 'f', 2), locale.toString(double(height), 'f', 2));
}

void RegisterPrintingTexts(TLocalizer& localizer)
{
    for (const char* t : kDefaultTexts)
        localizer.RegisterText(QString::fromUtf8(t));
}

// The German literal is both the key in the Default section and the fallback, and it is returned
// unchanged when no localizer is installed.
QString PrintingText(const char* german)
{
    const QString key = QString::fromUtf8(german);
    return HasLocalizer() ? Localizer().Lookup(QStringLiteral("Default"), key, key) : key;
}

TPrinterSupport& PrinterSupport()
{
    return TServiceSlot<TPrinterSupport>::Get();
}

bool HasPrinterSupport()
{
    return TServiceSlot<TPrinterSupport>::Installed();
}

TPrinterSupport::TPrinterSupport(std::unique_ptr<IPrinterBackend> backend)
    : FBackend(std::move(backend))
{
}

TPrinterSupport::~TPrinterSupport() = default;

// The selection is cleared, so HasPrinter is false until the next SelectPrinter; refused while a
// job runs because that job was created over the current backend.
void TPrinterSupport::SetBackend(std::unique_ptr<IPrinterBackend> backend)
{
    if (FJobRunning)
        throw Exception(QStringLiteral("Der Drucker kann w\u00e4hrend eines Druckauftrags nicht gewechselt werden"));
    FBackend = std::move(backend);
    FPrinter = {};
    FCaps = {};
    FSettings = {};
}

std::vector<TPrinterDestination> TPrinterSupport::Printers()
{
    return FBackend->Destinations();
}

// Each call asks the backend again; the first case-insensitive match is returned with its listed
// spelling.
QString TPrinterSupport::FindPrinter(const QString& name)
{
    if (name.isEmpty())
        return QString();
    for (const TPrinterDestination& d : Printers())
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return d.Name;
    return QString();
}

// Capabilities are fetched before any member changes, so a destination that raises leaves the
// previous printer, capabilities and settings as they were. On success the settings are replaced
// by defaults; stored values must be applied afterwards.
bool TPrinterSupport::SelectPrinter(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const TPrinterDestination& d : Printers()) {
        if (d.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        TPrinterCapabilities caps;
        try {
            caps = FBackend->Capabilities(d.Name);
        } catch (const Exception&) {
            return false;
        }
        FPrinter = d;
        FCaps = std::move(caps);
        FSettings = DefaultDeviceSettings();
        return true;
    }
    return false;
}

// Every destination marked default is tried before the plain list order, and any whose
// capabilities cannot be read is skipped.
bool TPrinterSupport::SelectDefaultPrinter()
{
    const std::vector<TPrinterDestination> list = Printers();
    for (const TPrinterDestination& d : list)
        if (d.IsDefault && SelectPrinter(d.Name))
            return true;
    for (const TPrinterDestination& d : list)
        if (SelectPrinter(d.Name))
            return true;
    return false;
}

// Unlike SelectPrinter, this lets the backend's Exception through and leaves FSettings untouched
// even if their medium is no longer listed.
void TPrinterSupport::RefreshPapers()
{
    if (!HasPrinter())
        return;
    FCaps = FBackend->Capabilities(FPrinter.Name);
}

TDeviceSettings TPrinterSupport::DefaultDeviceSettings() const
{
    TDeviceSettings s;
    s.Printer = FPrinter.Name;
    s.MakeAndModel = FPrinter.MakeAndModel;
    s.Color = FCaps.Color;
    s.Dpi = FCaps.Resolutions.empty() ? 0 : FCaps.Resolutions.front();
    // A4 with margins where listed, else the first paper, else A4 by size.
    const TPrinterMedium* pick = nullptr;
    // A medium counts as A4 when both sides are within 2 mm of 210 x 297. The first such medium is
    // taken, and it is replaced only if it is borderless and a later one has margins, so the first
    // A4 with margins wins.
    for (const TPrinterMedium& m : FCaps.Media) {
        if (std::abs(m.Width - 21000) < kPaperTolerance && std::abs(m.Length - 29700) < kPaperTolerance
            && (!pick || (pick->Borderless() && !m.Borderless())))
            pick = &m;
    }
    if (!pick && !FCaps.Media.empty())
        pick = &FCaps.Media.front();
    if (pick) {
        s.Media = pick->Name;
        s.PaperWidth = pick->Width;
        s.PaperLength = pick->Length;
        s.Borderless = pick->Borderless();
    } else {
        // With no listed media at all, the settings name A4 through a custom-size keyword.
        s.Media = CustomMediumName(21000, 29700);
        s.PaperWidth = 21000;
        s.PaperLength = 29700;
    }
    // PaperName starts as the keyword; SelectMedium and SetCustomSize later put a display name
    // there.
    s.PaperName = s.Media;
    return s;
}

bool TPrinterSupport::ApplyDeviceSettings(const TDeviceSettings& stored)
{
    if (!HasPrinter() || stored.Printer.compare(FPrinter.Name, Qt::CaseInsensitive) != 0)
        return false;
    // Starts from the defaults, so every field that is not carried over keeps the printer's value.
    TDeviceSettings s = DefaultDeviceSettings();
    // The paper only where the printer still offers it.
    for (const TPrinterMedium& m : FCaps.Media) {
        // Both keyword and border state must match: the same keyword with other margins counts as
        // a different medium.
        if (m.Name == stored.Media && m.Borderless() == stored.Borderless) {
            s.Media = m.Name;
            s.PaperWidth = m.Width;
            s.PaperLength = m.Length;
            s.Borderless = m.Borderless();
            s.PaperName = stored.PaperName;
            s.PaperCode = stored.PaperCode;
            break;
        }
    }
    // Reached when the stored keyword did not come through a listed medium; a size inside the
    // custom range is then taken as stored, keyword and borderless flag included.
    if (s.Media != stored.Media && FCaps.TakesCustom(stored.PaperWidth, stored.PaperLength)) {
        s.Media = stored.Media;
        s.PaperWidth = stored.PaperWidth;
        s.PaperLength = stored.PaperLength;
        s.Borderless = stored.Borderless;
        s.PaperName = stored.PaperName;
        s.PaperCode = stored.PaperCode;
    }
    s.Orientation = stored.Orientation;
    // Colour survives only on a colour printer; the stored resolution only when it is listed,
    // otherwise the default first entry stays.
    s.Color = stored.Color && FCaps.Color;
    s.Duplex = stored.Duplex;
    if (std::find(FCaps.Resolutions.begin(), FCaps.Resolutions.end(), stored.Dpi)
        != FCaps.Resolutions.end())
        s.Dpi = stored.Dpi;
    // Stored 5 with MaxCopies 3 gives 3; a MaxCopies of 0 is treated as 1.
    s.Copies = std::clamp(stored.Copies, 1, std::max(1, FCaps.MaxCopies));
    // Options whose name or value the printer no longer lists are dropped without notice.
    for (const auto& option : stored.Options) {
        const auto it = FCaps.Options.constFind(option.first);
        if (it != FCaps.Options.constEnd() && it->contains(option.second))
            s.SetOption(option.first, option.second);
    }
    FSettings = s;
    return true;
}

const TPrinterMedium* TPrinterSupport::FindMedium(int width, int length, int tolerance) const
{
    // Borderless papers first for borderless products, papers with margins
    // first for all others.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 looks for media whose border state equals WantBorderless and pass 1 for the other
        // kind, so a size is still found when only the other kind is listed. The tolerance is
        // exclusive: sides exactly 200 apart do not match.
        const bool borderless = (pass == 0) == WantBorderless;
        for (const TPrinterMedium& m : FCaps.Media) {
            if (m.Borderless() == borderless && std::abs(m.Width - width) < tolerance
                && std::abs(m.Length - length) < tolerance)
                return &m;
        }
    }
    return nullptr;
}

void TPrinterSupport::SelectMedium(const TPrinterMedium& medium, int code, const QString& paperName)
{
    FSettings.Media = medium.Name;
    FSettings.PaperWidth = medium.Width;
    FSettings.PaperLength = medium.Length;
    FSettings.Borderless = medium.Borderless();
    FSettings.PaperCode = code;
    FSettings.PaperName = paperName;
}

// Accepted only inside the printer's custom range; the borderless flag follows the preference,
// since there is no listed medium to take it from.
bool TPrinterSupport::SetCustomSize(int width, int length, int code, const QString& paperName)
{
    if (!FCaps.TakesCustom(width, length))
        return false;
    FSettings.Media = CustomMediumName(width, length);
    FSettings.PaperWidth = width;
    FSettings.PaperLength = length;
    FSettings.Borderless = WantBorderless;
    FSettings.PaperCode = code;
    FSettings.PaperName = paperName;
    return true;
}

bool TPrinterSupport::SetPaperByCode(int code)
{
    if (!HasPrinter())
        return false;
    // Unknown Windows numbers map to Custom and are refused. Sizes defined in other units are
    // converted to millimetres, then to hundredths rounded half-even before the 2 mm search.
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (id == QPageSize::Custom)
        return false;
    const QPageSize size(id);
    const QSizeF mm = size.definitionUnits() == QPageSize::Millimeter
                          ? size.definitionSize()
                          : size.size(QPageSize::Millimeter);
    const int w = RoundHalfEven(mm.width() * 100);
    const int h = RoundHalfEven(mm.height() * 100);
    if (const TPrinterMedium* m = FindMedium(w, h, kPaperTolerance)) {
        SelectMedium(*m, code, size.name());
        return true;
    }
    return SetCustomSize(w, h, code, size.name());
}

// A refused size is tried once more as 210 x 297; the catch takes any exception, including one
// raised by RefreshPapers, so callers never get one.
void TPrinterSupport::SetPaperSizeMM(float width, float height)
{
    try {
        if (!SetPaperSizeOnce(width, height))
            SetPaperSizeOnce(210, 297);
    } catch (...) {
        // The paper stays as it was; the user still sees it in the dialog.
    }
}

bool TPrinterSupport::SetPaperSizeOnce(float width, float height)
{
    // NaN, infinities, non-positive and oversized values are rejected before the backend is asked;
    // kMaxPaperHundredths / 100 is integer division giving whole millimetres.
    if (!HasPrinter() || !std::isfinite(width) || !std::isfinite(height) || width <= 0
        || height <= 0 || width > kMaxPaperHundredths / 100 || height > kMaxPaperHundredths / 100)
        return false;
    // The printer is asked again, so the search sees its current paper list; this call can raise.
    RefreshPapers();
    // Tenths of a millimetre as the paper lists have always compared them.
    const int w = RoundHalfEven(double(width) * 10) * 10;
    const int h = RoundHalfEven(double(height) * 10) * 10;
    if (const TPrinterMedium* m = FindMedium(w, h, kPaperTolerance)) {
        // A listed paper found by size gets code 0 and its keyword as the display name.
        SelectMedium(*m, 0, m->Name);
        return true;
    }
    return SetCustomSize(w, h, 0, CustomPaperName(width, height));
}

void TPrinterSupport::SetCopies(int count)
{
    if (FJobRunning)
        throw Exception(
            QStringLiteral("Kopien k\u00f6nnen nicht w\u00e4hrend eines Druckauftrags gesetzt werden"));
    // Clamped to 1..kMaxPrintCopies, not to the printer's MaxCopies; callers compare with
    // MaxCopies first.
    FSettings.Copies = std::clamp(count, 1, kMaxPrintCopies);
}

int TPrinterSupport::MaxCopies() const
{
    // Without a printer, or with a MaxCopies of 0 or below, this reports 1.
    return HasPrinter() ? std::max(1, FCaps.MaxCopies) : 1;
}

void TPrinterSupport::ForceColor()
{
    if (FCaps.Color)
        FSettings.Color = true;
}

// The paper is carried over by matching again on the new printer: a paper set by size goes through
// SetPaperSizeMM, one set by Windows number through SetPaperByCode. Old settings with code 0 and
// no size keep the defaults' paper.
void TPrinterSupport::ResetDeviceSettings()
{
    if (!HasPrinter())
        return;
    const TDeviceSettings old = FSettings;
    FSettings = DefaultDeviceSettings();
    FSettings.Orientation = 0;
    ForceColor();
    if (old.PaperCode == 0 && old.PaperWidth > 0 && old.PaperLength > 0)
        SetPaperSizeMM(old.PaperWidth / 100.0f, old.PaperLength / 100.0f);
    else if (old.PaperCode != 0)
        SetPaperByCode(old.PaperCode);
}

TPrinterInfo TPrinterSupport::GetPrinterInfo() const
{
    return {FPrinter.MakeAndModel, FPrinter.Location, FPrinter.Info};
}

bool TPrinterSupport::ShowPrinterProperties(QWidget* owner)
{
    if (!HasPrinter())
        throw Exception(QStringLiteral("Devicemode konnte nicht geladen werden"));
    // Without an installed dialog this reports false rather than raising.
    return PropertiesDialog ? PropertiesDialog(*this, owner) : false;
}

// The selected printer's name is written twice, then make and model, then location; without a
// printer the record block has length 0.
void TPrinterSupport::SaveDeviceSettings(QIODevice& stream) const
{
    stream.write(kStreamHeader, kStreamHeaderSize);
    WriteStreamText(stream, EncodeStoredText(FPrinter.Name));
    WriteStreamText(stream, EncodeStoredText(FPrinter.Name));
    WriteStreamText(stream, EncodeStoredText(FPrinter.MakeAndModel));
    WriteStreamText(stream, EncodeStoredText(FPrinter.Location));
    WriteStreamText(stream, HasPrinter() ? EncodeDeviceSettings(FSettings) : QByteArray());
}

bool TPrinterSupport::LoadDeviceSettings(QIODevice& stream)
{
    const QByteArray header = stream.read(kStreamHeaderSize);
    QByteArray texts[4];
    QByteArray record;
    // Each step is chained with ok &&, so once the header or a block fails, nothing further is
    // read.
    bool ok = header == QByteArray(kStreamHeader, kStreamHeaderSize);
    for (QByteArray& t : texts)
        ok = ok && ReadStreamBlock(stream, kMaxStreamText, t);
    ok = ok && ReadStreamBlock(stream, kMaxStreamRecord, record);
    if (!ok) {
        Warn(QStringLiteral("Stream ist nicht richtig"));
        return false;
    }
    // Only the first text is used; the other three are read just to check them and move past them.
    const QString name = DecodeStoredText(texts[0]);
    // A missing or unanswering printer makes this select the default printer with reset settings,
    // and it still returns false.
    if (FindPrinter(name).isEmpty() || !SelectPrinter(name)) {
        Warn(QStringLiteral("Der gespeicherte Drucker \"%1\" wurde nicht gefunden. Der "
                            "Standarddrucker wird geladen")
                 .arg(name));
        SelectDefaultPrinter();
        ResetDeviceSettings();
        return false;
    }
    bool applied = false;
    try {
        // An empty record, a decode exception or settings made for another printer all count as
        // not applied; the printer stays selected with the defaults SelectPrinter gave it.
        applied = !record.isEmpty() && ApplyDeviceSettings(DecodeDeviceSettings(record));
    } catch (const Exception&) {
    }
    if (!applied) {
        Warn(QStringLiteral("Die gespeicherte Druckereinstellung passt nicht zum Drucker: %1. Die "
                            "Standardeinstellungen werden geladen.")
                 .arg(FPrinter.Name));
        return false;
    }
    return true;
}

std::unique_ptr<TPrintJob> TPrinterSupport::StartJob(const QString& title)
{
    if (!HasPrinter())
        throw Exception(QStringLiteral("Es ist kein Drucker ausgew\u00e4hlt"));
    if (FJobRunning)
        throw Exception(QStringLiteral("Es l\u00e4uft bereits ein Druckauftrag"));
    // The flag is set only after the job is constructed, so a constructor that raises leaves no
    // job marked as running.
    auto job = std::make_unique<TPrintJob>(*FBackend, FPrinter.Name, FSettings, FCaps, title);
    FJobRunning = true;
    // The callback captures this, so this object must still exist when the job finishes.
    job->OnFinished = [this] { FJobRunning = false; };
    return job;
}
