/*
 * Talks to the CUPS print server to list destinations, read one destination's media, custom size
 * limits, resolutions, copies, colour and further options, and submit a PDF file as a job. Each
 * public call opens its own HTTP connection to the server and port read once in the constructor.
 * TDest bundles that connection, the destination list, the chosen destination and its detailed
 * info, and RAII holders free all of them however the call ends, including when TDest's
 * constructor throws. Capabilities and Submit report failure by throwing Exception; Destinations
 * instead records it in FLastError and returns whatever it got.
 */
#include "printing/CupsBackend.h"

#include "base/Errors.h"

#include <cups/cups.h>

#include <QByteArray>

#include <algorithm>
#include <memory>

namespace {

// Milliseconds httpConnect2 waits for the server before Connect gives up.
constexpr int kConnectTimeoutMs = 5000;

struct THttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using THttp = std::unique_ptr<http_t, THttpCloser>;

// Copying is deleted because each copy would free the same array in its destructor.
struct TDestList {
    int Count = 0;
    cups_dest_t* Dests = nullptr;
    TDestList() = default;
    TDestList(const TDestList&) = delete;
    TDestList& operator=(const TDestList&) = delete;
    ~TDestList() { cupsFreeDests(Count, Dests); }
};

struct TDinfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using TDinfo = std::unique_ptr<cups_dinfo_t, TDinfoFree>;

QString LastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Returns an empty pointer when the server cannot be reached. AF_UNSPEC lets either address family
// answer, and the connection is blocking with the cancel flag left at 0.
THttp Connect(const QString& server, int port)
{
    const QByteArray host = server.toUtf8();
    int cancel = 0;
    return THttp(httpConnect2(host.constData(), port, nullptr, AF_UNSPEC,
                              cupsEncryption(), 1, kConnectTimeoutMs, &cancel));
}

// For example, queue "office" with instance "draft" gives "office/draft", the form that TDest's
// constructor splits again.
QString DestName(const cups_dest_t& d)
{
    QString name = QString::fromUtf8(d.name);
    if (d.instance)
        name += QLatin1Char('/') + QString::fromUtf8(d.instance);
    return name;
}

QString DestOption(const cups_dest_t& d, const char* name)
{
    return QString::fromUtf8(cupsGetOption(name, d.num_options, d.options));
}

// One attribute value as the option text a job takes.
QString AttrValue(ipp_attribute_t* attr, int i)
{
    // Enums become their keyword text through ippEnumString. Any other value tag, such as ranges,
    // resolutions or booleans, gives empty text, which Supported drops.
    switch (ippGetValueTag(attr)) {
    case IPP_TAG_ENUM:
        return QString::fromUtf8(ippEnumString(ippGetName(attr), ippGetInteger(attr, i)));
    case IPP_TAG_INTEGER:
        return QString::number(ippGetInteger(attr, i));
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_TEXT:
    case IPP_TAG_URI:
    case IPP_TAG_MIMETYPE:
        return QString::fromUtf8(ippGetString(attr, i, nullptr));
    default:
        return QString();
    }
}

// Lists the values in the server's order, without empties or duplicates. The list is empty when
// the destination does not list the option at all.
QStringList Supported(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, const char* option)
{
    QStringList values;
    if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, option)) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
            const QString v = AttrValue(attr, i);
            if (!v.isEmpty() && !values.contains(v))
                values << v;
        }
    }
    return values;
}

class TDest {
public:
    // Http is set in the initialiser list and the other members after it. Because members are
    // destroyed in reverse order, the info and the list are freed before the connection closes.
    // For example, "office/draft" looks up queue "office" with instance "draft", and plain
    // "office" passes a null instance.
    TDest(const QString& server, int port, const QString& name) : Http(Connect(server, port))
    {
        if (!Http)
            throw Exception(QStringLiteral("Der Druckserver %1 antwortet nicht: %2")
                                .arg(server, LastCupsError()));
        // An empty or failed listing leaves Dest null below, and the constructor throws "not
        // found".
        List.Count = cupsGetDests2(Http.get(), &List.Dests);
        const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray instance = name.section(QLatin1Char('/'), 1).toUtf8();
        Dest = cupsGetDest(queue.constData(), instance.isEmpty() ? nullptr : instance.constData(),
                           List.Count, List.Dests);
        if (!Dest)
            throw Exception(QStringLiteral("Der Drucker \"%1\" wurde nicht gefunden").arg(name));
        // Every later media and option query uses this info together with Dest and Http.
        Info.reset(cupsCopyDestInfo(Http.get(), Dest));
        if (!Info)
            throw Exception(QStringLiteral("Der Drucker \"%1\" antwortet nicht: %2")
                                .arg(name, LastCupsError()));
    }
    THttp Http;
    TDestList List;
    cups_dest_t* Dest = nullptr;
    TDinfo Info;
};

// cups_size_t measures in hundredths of a millimetre, the same unit as TDeviceSettings' paper
// width and length.
TPrinterMedium Medium(const cups_size_t& size)
{
    TPrinterMedium m;
    m.Name = QString::fromUtf8(size.media);
    m.Width = size.width;
    m.Length = size.length;
    m.Left = size.left;
    m.Bottom = size.bottom;
    m.Right = size.right;
    m.Top = size.top;
    return m;
}

} // namespace

// The server and port are fixed here, so every later call from any thread connects to the same
// server.
TCupsBackend::TCupsBackend()
{
    // Forget what this thread may have read before, so a changed
    // CUPS_SERVER counts.
    cupsSetServer(nullptr);
    FServer = QString::fromUtf8(cupsServer());
    FPort = ippPort();
}

std::vector<TPrinterDestination> TCupsBackend::Destinations()
{
    FLastError.clear();
    std::vector<TPrinterDestination> out;
    THttp http = Connect(FServer, FPort);
    if (!http) {
        FLastError = QStringLiteral("Der Druckserver %1 antwortet nicht").arg(FServer);
        return out;
    }
    TDestList list;
    list.Count = cupsGetDests2(http.get(), &list.Dests);
    // An empty list counts as an error only when CUPS reports a status worse than
    // IPP_STATUS_OK_CONFLICTING. An empty list with a success status leaves FLastError empty.
    if (list.Count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        FLastError = QStringLiteral("Der Druckserver %1 antwortet nicht: %2")
                         .arg(FServer, LastCupsError());
    for (int i = 0; i < list.Count; ++i) {
        const cups_dest_t& d = list.Dests[i];
        TPrinterDestination dest;
        dest.Name = DestName(d);
        dest.MakeAndModel = DestOption(d, "printer-make-and-model");
        dest.Location = DestOption(d, "printer-location");
        dest.Info = DestOption(d, "printer-info");
        dest.DeviceUri = DestOption(d, "device-uri");
        dest.IsDefault = d.is_default != 0;
        out.push_back(dest);
    }
    return out;
}

TPrinterCapabilities TCupsBackend::Capabilities(const QString& destination)
{
    TDest d(FServer, FPort, destination);
    http_t* http = d.Http.get();
    TPrinterCapabilities caps;
    // Runs two passes, first the default media and then the borderless media. An entry equal to
    // one already collected is skipped, so the second pass adds only media that are not yet
    // listed.
    for (const unsigned flags : {unsigned(CUPS_MEDIA_FLAGS_DEFAULT), unsigned(CUPS_MEDIA_FLAGS_BORDERLESS)}) {
        const int count = cupsGetDestMediaCount(http, d.Dest, d.Info.get(), flags);
        for (int i = 0; i < count; ++i) {
            cups_size_t size {};
            if (!cupsGetDestMediaByIndex(http, d.Dest, d.Info.get(), i, flags, &size))
                continue;
            const TPrinterMedium m = Medium(size);
            // Entries without a positive width and length are not kept.
            if (m.Width > 0 && m.Length > 0
                && std::find(caps.Media.begin(), caps.Media.end(), m) == caps.Media.end())
                caps.Media.push_back(m);
        }
    }
    // Custom size limits come as "custom_min_..." and "custom_max_..." keywords. pwgMediaForPWG
    // parses their size in hundredths of a millimetre; for example, "custom_min_3x5in" gives 7620
    // by 12700.
    for (const QString& s : Supported(http, d.Dest, d.Info.get(), CUPS_MEDIA)) {
        const bool min = s.startsWith(QLatin1String("custom_min_"));
        if (!min && !s.startsWith(QLatin1String("custom_max_")))
            continue;
        if (pwg_media_t* pwg = pwgMediaForPWG(s.toUtf8().constData())) {
            (min ? caps.CustomMinWidth : caps.CustomMaxWidth) = pwg->width;
            (min ? caps.CustomMinLength : caps.CustomMaxLength) = pwg->length;
        }
    }
    if (ipp_attribute_t* attr = cupsFindDestSupported(http, d.Dest, d.Info.get(), "printer-resolution")) {
        for (int i = 0; i < ippGetCount(attr); ++i) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int x = ippGetResolution(attr, i, &y, &units);
            // Dots per centimetre are turned into dots per inch and rounded. For example, 118
            // gives 118 × 2.54 + 0.5 = 300.22, so 300.
            if (units == IPP_RES_PER_CM)
                x = int(x * 2.54 + 0.5);
            if (x > 0 && std::find(caps.Resolutions.begin(), caps.Resolutions.end(), x) == caps.Resolutions.end())
                caps.Resolutions.push_back(x);
        }
    }
    // Moves the default resolution to the front and keeps the others in order, because
    // JobResolution takes the front entry. For example, [300, 600, 1200] with default 600 becomes
    // [600, 300, 1200].
    if (ipp_attribute_t* def = cupsFindDestDefault(http, d.Dest, d.Info.get(), "printer-resolution")) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(def, 0, &y, &units);
        auto it = std::find(caps.Resolutions.begin(), caps.Resolutions.end(), x);
        if (it != caps.Resolutions.end())
            std::rotate(caps.Resolutions.begin(), it, it + 1);
    }
    // One copy is assumed unless the server gives a range (its upper bound is used) or a single
    // integer.
    caps.MaxCopies = 1;
    if (ipp_attribute_t* attr = cupsFindDestSupported(http, d.Dest, d.Info.get(), CUPS_COPIES)) {
        if (ippGetValueTag(attr) == IPP_TAG_RANGE) {
            int upper = 1;
            ippGetRange(attr, 0, &upper);
            caps.MaxCopies = std::max(1, upper);
        } else if (ippGetValueTag(attr) == IPP_TAG_INTEGER) {
            caps.MaxCopies = std::max(1, ippGetInteger(attr, 0));
        }
    }
    // Colour is true only when the "color" value of print-color-mode is supported.
    caps.Color = cupsCheckDestSupported(http, d.Dest, d.Info.get(), CUPS_PRINT_COLOR_MODE,
                                        CUPS_PRINT_COLOR_MODE_COLOR) != 0;
    // Only options with at least one value get a key.
    for (const char* option : {CUPS_MEDIA_TYPE, CUPS_MEDIA_SOURCE, "print-quality", CUPS_SIDES}) {
        const QStringList values = Supported(http, d.Dest, d.Info.get(), option);
        if (!values.isEmpty())
            caps.Options.insert(QString::fromLatin1(option), values);
    }
    return caps;
}

void TCupsBackend::Submit(const QString& destination, const QString& pdfFile,
                          const TJobTicket& ticket)
{
    TDest d(FServer, FPort, destination);
    http_t* http = d.Http.get();
    int count = 0;
    cups_option_t* options = nullptr;
    // Holds references rather than copies, so it frees the final count and array after every
    // cupsAddOption has reallocated them. It runs whether the function returns or throws.
    struct TFree {
        int& Count;
        cups_option_t*& Options;
        ~TFree() { cupsFreeOptions(Count, Options); }
    } freeOptions {count, options};

    // A named instance brings its own options.
    for (int i = 0; i < d.Dest->num_options; ++i)
        count = cupsAddOption(d.Dest->options[i].name, d.Dest->options[i].value, count, &options);
    // The extra options next: what follows is what the product needs and
    // must not be overridden by a stored value of the same name.
    for (const auto& o : ticket.Options)
        count = cupsAddOption(o.first.toUtf8().constData(), o.second.toUtf8().constData(), count,
                              &options);
    // cupsAddOption replaces an option of the same name, so each option added below overrides any
    // ticket or instance option of that name.
    cups_size_t size {};
    const QByteArray media = ticket.Media.toUtf8();
    const unsigned flags = ticket.Borderless ? CUPS_MEDIA_FLAGS_BORDERLESS : CUPS_MEDIA_FLAGS_DEFAULT;
    // If the server knows the medium by name for these flags, its size and margins go in as media
    // options. Otherwise the bare name is sent as "media", and an empty name adds nothing.
    if (!media.isEmpty() && cupsGetDestMediaByName(http, d.Dest, d.Info.get(), media.constData(), flags, &size)) {
        count = cupsAddDestMediaOptions(http, d.Dest, d.Info.get(), flags, &size, count, &options);
    } else if (!media.isEmpty()) {
        count = cupsAddOption(CUPS_MEDIA, media.constData(), count, &options);
    }
    count = cupsAddOption("print-scaling", "none", count, &options);
    // Copies is sent as at least 1, even when the ticket holds 0 or less.
    count = cupsAddIntegerOption(CUPS_COPIES, std::max(1, ticket.Copies), count, &options);
    count = cupsAddOption(CUPS_PRINT_COLOR_MODE,
                          ticket.Color ? CUPS_PRINT_COLOR_MODE_COLOR : CUPS_PRINT_COLOR_MODE_MONOCHROME,
                          count, &options);
    // Duplex 0 adds no sides option, so a sides value from the ticket or the instance still
    // applies.
    if (ticket.Duplex == 1 || ticket.Duplex == 2)
        count = cupsAddOption(CUPS_SIDES,
                              ticket.Duplex == 1 ? CUPS_SIDES_TWO_SIDED_PORTRAIT : CUPS_SIDES_TWO_SIDED_LANDSCAPE,
                              count, &options);
    // For example, Dpi 600 sends "600dpi". Dpi 0 leaves the resolution to the destination.
    if (ticket.Dpi > 0)
        count = cupsAddOption("printer-resolution",
                              QStringLiteral("%1dpi").arg(ticket.Dpi).toUtf8().constData(), count,
                              &options);
    // Only the queue name is sent, because the instance's options were already copied in above.
    const QByteArray queue = QByteArray(d.Dest->name);
    const int job = cupsPrintFile2(http, queue.constData(), pdfFile.toUtf8().constData(),
                                   ticket.Title.toUtf8().constData(), count, options);
    // cupsPrintFile2 returns job id 0 when the server refused the job.
    if (job <= 0)
        throw Exception(QStringLiteral("Der Drucker \"%1\" hat den Auftrag nicht angenommen: %2")
                            .arg(destination, LastCupsError()));
}
