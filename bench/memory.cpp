// Peak resident memory with a 200-picture project open and every spread
// shown once, then every spread shown ten times more, beside the bound the
// picture store promises: the encoded bytes it keeps of every picture plus
// MaxImSpeicher decoded pictures of 2272 x 1704. The peaks are measured in
// a child process of this program that does nothing but open the project
// and show it, so that making the photographs does not count.
//
//   bench_memory            makes the project, measures, prints the figures
//   bench_memory --show P N (the child) opens P, shows every spread N times
#include "BenchDocument.h"
#include "editor/MainViewPainter.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// MakeProject puts two frames on each page, picture i on page i / 2, so these two counts must stay
// in a 2 : 1 ratio or pictures will fall off the end of the page list.
constexpr int kPictures = 200;
constexpr int kPages = 100;

// VmHWM or VmRSS of this process in bytes.
double StatusBytes(const char* key)
{
    // The kernel lists the figure in kB, as in "VmHWM:    52340 kB". The text after the key is
    // trimmed and cut at the first space, and 52340 becomes 53,596,160 bytes. An unreadable file
    // or a missing key gives 0, so the figures print as zero rather than stopping the program.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').front().toDouble() * 1024;
    return 0;
}

// The bitmap, context, painter and mapping are made once and reused for every spread, so only what
// the picture store holds grows from spread to spread. With rounds 0 nothing is painted.
void ShowEverySpread(TFBDocument& doc, int rounds)
{
    TScrollModel scroll;
    TViewMapping mapping {scroll};
    QImage bitmap(OffscreenBitmapSize(QSize(), QSize(1600, 1000)), QImage::Format_RGB32);
    TBitmapDrawContext dc(&bitmap);
    TMainViewPainter painter;
    mapping.SetDocument(&doc);
    mapping.Resize(1600, 1000);
    for (int round = 0; round < rounds; ++round)
        for (int view = 0; view < doc.SpreadCount(); ++view) {
            mapping.SetViewIndex(view);
            // A fresh scene is made for each spread and carries only the mapping; its other fields
            // keep their defaults.
            TMainViewPainter::TScene scene;
            scene.Mapping = &mapping;
            painter.Paint(dc, scene, kNoUpdateRect);
        }
}

// VmHWM is the process's peak, so each reading is at least the one before, and again minus once
// shows whether more showing still adds memory. "-" leaves the document empty, which gives the
// program's own baseline. The five fields are read back by main with the same format.
int Show(const QString& project, int rounds)
{
    TBildmanager store;
    TFBDocument doc(&store);
    if (project != QLatin1String("-"))
        doc.LoadFromFile(project);
    const double opened = StatusBytes("VmHWM:");
    ShowEverySpread(doc, 1);
    const double once = StatusBytes("VmHWM:");
    ShowEverySpread(doc, rounds);
    const double again = StatusBytes("VmHWM:");
    // The encoded bytes the store keeps are the File member of each of its items.
    qint64 encoded = 0;
    for (int i = 0; i < store.Count(); ++i)
        encoded += store.Item(i).File.size();
    std::printf("%.0f %.0f %.0f %lld %d\n", opened, once, again, static_cast<long long>(encoded), store.MaxImSpeicher());
    return 0;
}

// This runs in the parent process, so the JPEG encoding and the finished photographs never count
// in the child's peak. Frames are 180 x 130 at x 105, one at y 80 and one at y 220; for example,
// picture 5 goes to page 2 at y 220.
QString MakeProject(const QTemporaryDir& dir)
{
    TBildmanager store;
    TFBDocument doc(&store);
    doc.ScreenMode = 1;
    doc.PageWidth = 210;
    doc.PageHeight = 297;
    for (int p = 0; p < kPages; ++p)
        doc.Pages.Add(std::make_unique<TFBPage>(&doc));
    for (int i = 0; i < kPictures; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(BenchPhoto(i));
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        TFBPage* page = doc.Pages.Items(i / 2);
        auto* frame = static_cast<TFBPictureElement*>(page->Piclist.Add(std::make_unique<TFBPictureElement>(page)));
        frame->CenterX = 105;
        frame->CenterY = 80 + 140 * (i % 2);
        frame->Width = 180;
        frame->Height = 130;
        frame->LoadPicture(path);
    }
    // The store and the document are destroyed on return, so the child starts from the saved file
    // alone.
    const QString project = dir.filePath(QStringLiteral("memory.tpb"));
    doc.SaveToFile(project);
    return project;
}

} // namespace

int main(int argc, char** argv)
{
    // It is set before the application object is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--show"))
        return Show(args[2], args[3].toInt());

    QTemporaryDir dir;
    const QString project = MakeProject(dir);
    // Both children run at once. Each reads only its own process's peak, so they do not disturb
    // each other's figures. The bare run has no project and zero extra rounds.
    QProcess bare;
    bare.start(app.applicationFilePath(), {QStringLiteral("--show"), QStringLiteral("-"), QStringLiteral("0")});
    QProcess child;
    child.start(app.applicationFilePath(), {QStringLiteral("--show"), project, QStringLiteral("10")});
    // waitForFinished(-1) waits without a time limit. Only the measuring child's exit code is
    // checked.
    if (!bare.waitForFinished(-1) || !child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the measuring process failed\n");
        return 1;
    }
    double opened = 0, once = 0, again = 0, empty = 0, unused = 0, unused2 = 0;
    long long encoded = 0, none = 0;
    int window = 0, noWindow = 0;
    // If a child prints nothing, sscanf assigns nothing and the zero initial values remain.
    std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lld %d", &opened, &once, &again, &encoded,
                &window);
    // Of the bare run's fields, the second (the peak after a pass over an empty document) becomes
    // the empty-program figure.
    std::sscanf(bare.readAllStandardOutput().constData(), "%lf %lf %lf %lld %d", &unused, &empty, &unused2, &none,
                &noWindow);
    // One decoded picture at 4 bytes a pixel is 2272 x 1704 x 4 = 15,485,952 bytes, about 15.5 MB.
    // With MaxImSpeicher 8, the bound is the encoded bytes plus about 123.9 MB.
    const double decoded = 2272.0 * 1704 * 4;
    const double bound = double(encoded) + window * decoded;
    // Decimal megabytes, so 15,485,952 bytes prints as 15.5.
    const double mb = 1e6;
    std::printf("Project of %d pages with %d pictures (encoded %.1f MB), MaxImSpeicher %d\n", kPages, kPictures,
                double(encoded) / mb, window);
    std::printf("  bound: encoded + %d x %.1f MB      %8.1f MB\n", window, decoded / mb, bound / mb);
    std::printf("  program with an empty document      %8.1f MB\n", empty / mb);
    std::printf("  peak after opening                  %8.1f MB\n", opened / mb);
    // The second ratio adds the empty program's memory to the bound, because the peak includes
    // that baseline as well.
    std::printf("  peak, every spread shown once       %8.1f MB  (%.2f x bound, %.2f x bound + empty)\n",
                once / mb, once / bound, once / (bound + empty));
    std::printf("  peak, then shown ten times more     %8.1f MB  (growth %.1f MB)\n", again / mb,
                (again - once) / mb);
    return 0;
}
