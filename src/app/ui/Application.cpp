/*
 * Reads the command line and either answers on the console or starts the windowed program. Help,
 * version and the holiday listing are answered before any Qt application object exists. Unknown
 * "--" options end with status 2, and the PNG and PDF exports run without a window on the
 * offscreen platform, each inside its own TServices. Otherwise RunLumarbo builds the services,
 * shows the main window behind an optional start picture, queues the opening of a project or the
 * new-project wizard, and runs the event loop. TServices is scoped so it is destroyed before the
 * QApplication object.
 */
#include "app/ui/Application.h"

#include "app/Services.h"
#include "app/ui/Mainform.h"
#include "app/ui/MessageBoxPrompter.h"
#include "app/ui/StartPicture.h"
#include "base/FileInfo.h"
#include "base/FloatingPoint.h"
#include "base/VQRegistry.h"
#include "calendar/HolidayCommand.h"
#include "calendar/Kalender.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "printing/PrintPdf.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/PrinterPropertiesDlg.h"
#include "render/PageExport.h"
#include "wizard/DateiNeuWizzard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

namespace {

// The shortest time, in milliseconds, that the start picture stays up. It is counted from just
// before the main window is shown.
constexpr int kStartPictureMs = 3000;

// Defaults to stdout. The unknown-option path passes stderr so that the usage text follows the
// error message.
void PrintHelp(std::FILE* out = stdout)
{
    std::fprintf(out,
        "Usage: lumarbo [OPTION] [PROJECT.tpb]\n"
        "Creates photo books, calendars and cards from your photographs.\n\n"
        "  PROJECT.tpb      open this project at start (otherwise a new project starts)\n"
        "  --no-splash      start without the start picture\n"
        "  --export-png PROJECT.tpb OUTDIR [--dpi N]\n"
        "                   write every spread of the project as a PNG picture into\n"
        "                   OUTDIR (default 150 dpi) without opening a window\n"
        "  --holidays REGION YEAR [--lang ID] [--all] | --holidays list\n"
        "                   print the holidays of a region (--all: with the notable\n"
        "                   days), or the region codes, without opening a window\n"
        "  --print-pdf PROJECT.tpb OUT.pdf [--dpi N]\n"
        "                   print the project as it goes to the printer into a PDF file\n"
        "                   (default 1200 dpi) without opening a window\n"
        "  --version        print the program version and exit\n"
        "  --help           print this help and exit\n"
        "  /RESWRITE        collect all interface texts into lumarbo.txt beside the program\n");
}

// Matches whole arguments exactly and case-sensitively, skipping argv[0]. For example, "--dpi=300"
// would not match "--dpi".
bool HasOption(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

} // namespace

// Must run before any window or export asks for these texts. Both RunLumarbo paths call it right
// after creating TServices.
void RegisterProgramTexts(TLocalizer& localizer)
{
    RegisterKalenderTexts(localizer);
    RegisterDocumentTexts(localizer);
    RegisterColorTexts(localizer);
    // Product names show translated in the title panel also when a project
    // is opened without the wizard.
    RegisterWizzardTexts(localizer);
    RegisterPrintingTexts(localizer);
}

namespace {

// args: what follows --export-png or --print-pdf; run gets the two file
// names and the resolution and returns the exit status.
int RunHeadless(const QStringList& args, const char* usage, int dpi,
                const std::function<int(const QString&, const QString&, int, QString&)>& run)
{
    // Trace for "a.tpb out --dpi 300": positional becomes ["a.tpb", "out"] and dpi becomes 300. A
    // trailing "--dpi" or a non-number after it leaves ok false, so the function returns 2 before
    // any file is touched.
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dpi")) {
            bool ok = false;
            dpi = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
            if (!ok) {
                std::fprintf(stderr, "lumarbo: --dpi needs a whole number\n");
                return 2;
            }
            // Skips the value just read, so it is not taken as a file name.
            ++i;
        } else {
            positional << args[i];
        }
    }
    // Exactly two names are required, source first and target second. One name or three names give
    // a usage error with status 2.
    if (positional.size() != 2) {
        std::fprintf(stderr, "Usage: lumarbo %s\n", usage);
        return 2;
    }
    // Created only after the arguments pass, and destroyed on return, which is before the caller's
    // QApplication is destroyed.
    TServices services;
    RegisterProgramTexts(services.Localizer());
    QString message;
    const int rc = run(positional[0], positional[1], dpi, message);
    // On success the message goes to stdout as it is; on failure it goes to stderr with the
    // program prefix. It is printed even when run left it empty, which gives an empty line.
    std::fprintf(rc == 0 ? stdout : stderr, "%s%s\n", rc == 0 ? "" : "lumarbo: ",
                 qPrintable(message));
    return rc;
}

// An option we do not know is a typing error, not a project name: the
// wizard would wait for a user who may not even have a display.
const char* UnknownOption(int argc, char** argv)
{
    // The "--" options the program accepts in any position. "-h" and "/RESWRITE" do not start with
    // "--", so they are never checked here.
    static const char* const known[] = {"--help", "--version", "--no-splash", "--export-png",
                                        "--print-pdf", "--dpi", "--holidays"};
    for (int i = 1; i < argc; ++i) {
        // Arguments without the "--" prefix, such as project names, are left alone.
        if (std::strncmp(argv[i], "--", 2) != 0)
            continue;
        if (std::none_of(std::begin(known), std::end(known),
                         [&](const char* k) { return std::strcmp(argv[i], k) == 0; }))
            return argv[i];
    }
    return nullptr;
}

} // namespace

int RunLumarbo(int argc, char** argv)
{
    // Done before any other code runs, so every later floating-point calculation runs with the
    // exceptions masked.
    MaskFloatingPointExceptions();
    // Help and version need no window system at all.
    if (HasOption(argc, argv, "--help") || HasOption(argc, argv, "-h")) {
        PrintHelp();
        return 0;
    }
    if (HasOption(argc, argv, "--version")) {
        // Builds its own TFileInfo, because no TServices exists on this path.
        std::printf("Lumarbo %s\n", qPrintable(TFileInfo(QStringLiteral("lumarbo")).RegistryText()));
        return 0;
    }
    // Everything after "--holidays" goes to the holiday command unchecked, which is why this runs
    // before UnknownOption. Arguments before "--holidays" are ignored.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--holidays") == 0) {
            QStringList args;
            for (int j = i + 1; j < argc; ++j)
                args << QString::fromLocal8Bit(argv[j]);
            QTextStream out(stdout);
            QTextStream err(stderr);
            return RunHolidayCommand(args, out, err);
        }
    // Checked after help, version and holidays, so those three still work when an unknown option
    // is also given.
    if (const char* unknown = UnknownOption(argc, argv)) {
        std::fprintf(stderr, "lumarbo: unknown option %s\n", unknown);
        PrintHelp(stderr);
        return 2;
    }
    // The export draws pages without any window, also where no display
    // exists; the platform must be chosen before the application object.
    if (HasOption(argc, argv, "--export-png") || HasOption(argc, argv, "--print-pdf"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt derives its standard per-user settings and data locations from these two names. They are
    // set before TServices is created.
    QApplication::setOrganizationName(QStringLiteral("Quarn"));
    QApplication::setApplicationName(QStringLiteral("Lumarbo"));

    QStringList args = QApplication::arguments().mid(1);
    bool splash = true;
    // The first export option wins, and only the arguments after it are passed on. "--no-splash"
    // is removed so that the rest reaches StartWithArguments. For example, "--no-splash a.tpb"
    // leaves ["a.tpb"].
    for (qsizetype i = 0; i < args.size();) {
        const QString& a = args[i];
        if (a == QLatin1String("--export-png"))
            return RunHeadless(args.mid(i + 1), "--export-png PROJECT.tpb OUTDIR [--dpi N]",
                               kExportDefaultDpi, ExportProjectAsPng);
        if (a == QLatin1String("--print-pdf"))
            return RunHeadless(args.mid(i + 1), "--print-pdf PROJECT.tpb OUT.pdf [--dpi N]", 1200,
                               PrintProjectAsPdf);
        if (a == QLatin1String("--no-splash")) {
            splash = false;
            args.removeAt(i);
            continue;
        }
        ++i;
    }

    // Kept outside the block, so the services and the main window are already destroyed when the
    // status is returned.
    int rc = 0;
    {
        TServices services;
        services.SetPrompter(std::make_unique<TMessageBoxPrompter>());
        RegisterProgramTexts(services.Localizer());
        services.PrinterSupport().SetPropertiesDialog(ShowPrinterPropertiesDlg);
        TVQRegIniFile& reg = services.Registry();
        // Both values are written on every windowed start, so they always match the running
        // program.
        reg.WriteString(QString(), QStringLiteral("InstallDir"), QDir::toNativeSeparators(QApplication::applicationDirPath()));
        reg.WriteString(QString(), QStringLiteral("Version"), services.FileInfo().RegistryText());

        TMaster master;
        // Stays disabled while the start picture is up, so no input reaches it before the start-up
        // finishes.
        master.setEnabled(false);
        std::unique_ptr<TStartPicture> start;
        QElapsedTimer shown;
        if (splash)
            start = std::make_unique<TStartPicture>(services.FileInfo().StartPictureText());
        // The timer starts before the main window is shown, so the time spent drawing that window
        // counts toward kStartPictureMs.
        shown.start();
        master.show();
        master.repaint();
        if (start) {
            // Shown after the main window so it stays in front also where no
            // window manager honours "always on top".
            start->show();
            start->raise();
        }
        if (start) {
            // Polls instead of calling exec. Events are handled in slices of at most 50 ms, with
            // 10 ms sleeps, until 3000 ms have passed since shown.start().
            while (shown.elapsed() < kStartPictureMs) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
            start->hide();
            start.reset();
        }
        // Repainted after the start picture is gone, so the area it covered is drawn again.
        master.repaint();
        master.setEnabled(true);

        // One argument naming a project opens it; anything else starts the
        // new-project wizard. Queued, so the wizard runs inside the event
        // loop and a quit from it ends the loop normally.
        QTimer::singleShot(0, &master, [&master, args] { master.StartWithArguments(args); });
        // The queued start runs as soon as the loop begins. master lives until the end of this
        // block, so the reference captured by the queued call stays valid for the whole loop.
        rc = QApplication::exec();
    }
    return rc;
}
