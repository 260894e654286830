// Printing an A5 borderless photo book (two pages to an A4 sheet, turned)
// into a PDF at 1200 dpi, one 2272 x 1704 JPEG photograph per page, beside
// a plain Qt baseline doing the same with QImageReader, QPainter on 300-dpi
// sheets and QPdfWriter. Each run is a process of its own, so its peak
// memory is its own: the counters give the wall time, the peak resident
// memory and the size of the PDF; the 72-page runs show whether the peak
// grows with the book.
//
//   bench_printbook [benchmark flags]
//   bench_printbook --child=ours|qt PICTURE_DIR PAGES OUT.pdf   (one run)

#include "BenchDocument.h"

#include "model/ZadoveroDocument.h"
#include "printing/PdfFileBackend.h"
#include "printing/PrintPdf.h"
#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPictures = 36;
constexpr float kPageW = 148.5f;
constexpr float kPageH = 210;

QString PicturePath(const QString& dir, int page)
{
    return QDir(dir).filePath(QStringLiteral("photo%1.jpg").arg(page % kPictures, 2, 10, QLatin1Char('0')));
}

int RunOurs(const QString& dir, int pages, const QString& out)
{
    TFBDocument doc;
    doc.DocType = 1;
    doc.ScreenMode = 1;
    doc.PageWidth = kPageW;
    doc.PageHeight = kPageH;
    doc.PrintSetting = 5;
    doc.PrintBorderless = true;
    doc.PrintPaperSize = 9;
    doc.PicturesHaveShadows = false;
    for (int i = 0; i < pages; ++i) {
        TFBPage* page = doc.Pages.Add(std::make_unique<TFBPage>(&doc));
        auto frame = std::make_unique<TFBPictureElement>(page);
        frame->CenterX = kPageW / 2;
        frame->CenterY = kPageH / 2;
        frame->Width = kPageW;
        frame->Height = kPageH;
        TFBPictureElement* f = static_cast<TFBPictureElement*>(page->Piclist.Add(std::move(frame)));
        f->LoadPicture(PicturePath(dir, i));
    }
    TPrinterSupport support(std::make_unique<TPdfFileBackend>(out, 1200));
    support.SelectDefaultPrinter();
    TBatchPrintUi ui;
    TZadoveroPrinter printer(doc, support, ui);
    printer.ForceBorderlessForPageColours();
    printer.SetupPaper();
    printer.FromPage = 0;
    printer.ToPage = pages - 1;
    printer.SelectedPages.assign(std::size_t(pages), true);
    return printer.PrintJob() == TPrintResult::Printed ? 0 : 1;
}

// What a program would write without our engine: each photograph read,
// scaled to fill its page and drawn turned into its half of the sheet.
int RunQt(const QString& dir, int pages, const QString& out)
{
    QPdfWriter writer(out);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double px = 300 / 25.4;
    for (int sheet = 0; sheet * 2 < pages; ++sheet) {
        if (sheet > 0)
            writer.newPage();
        for (int half = 0; half < 2 && sheet * 2 + half < pages; ++half) {
            QImageReader reader(PicturePath(dir, sheet * 2 + half));
            const QImage photo = reader.read();
            // Fill the portrait page with the landscape photograph.
            const QImage page = photo.copy(QRect((photo.width() - photo.height() * kPageW / kPageH) / 2, 0,
                                                 photo.height() * kPageW / kPageH, photo.height()))
                                    .scaled(int(kPageW * px), int(kPageH * px), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
            painter.save();
            painter.translate(0, (half == 0 ? 2 : 1) * kPageW * px);
            painter.rotate(-90);
            painter.drawImage(0, 0, page);
            painter.restore();
        }
    }
    return painter.end() ? 0 : 1;
}

QString PictureDir()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kPictures; ++i) {
            QImageWriter writer(PicturePath(dir.path(), i), "jpeg");
            writer.setQuality(90);
            writer.write(BenchPhoto(i));
        }
        made = true;
    }
    return dir.path();
}

std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

void PrintBook(benchmark::State& state, const char* which)
{
    const int pages = int(state.range(0));
    QTemporaryDir outDir;
    const std::string out = outDir.filePath(QStringLiteral("book.pdf")).toStdString();
    const std::string dir = PictureDir().toStdString();
    const std::string self = SelfPath();
    const std::string child = std::string("--child=") + which;
    const std::string count = std::to_string(pages);
    for (auto _ : state) {
        std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(child.c_str()),
                                   const_cast<char*>(dir.c_str()), const_cast<char*>(count.c_str()),
                                   const_cast<char*>(out.c_str()), nullptr};
        QElapsedTimer timer;
        timer.start();
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the run");
            return;
        }
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            return;
        }
        state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
        state.counters["pdf_MB"] = double(QFileInfo(QString::fromStdString(out)).size()) / (1 << 20);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strncmp(argv[1], "--child=", 8) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const int pages = std::atoi(argv[3]);
        const QString out = QString::fromLocal8Bit(argv[4]);
        return std::strcmp(argv[1] + 8, "ours") == 0 ? RunOurs(dir, pages, out) : RunQt(dir, pages, out);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("PrintBook/Qt", PrintBook, "qt")
        ->Arg(36)->Arg(72)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("PrintBook/Ours", PrintBook, "ours")
        ->Arg(36)->Arg(72)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
