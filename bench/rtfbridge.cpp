// The text panel's cost per keystroke: the edit, the RTF writer, SetRTF and
// the repaint of the one text element, beside QTextDocument::toHtml() of the
// same document and the bare repaint; loading beside setHtml().
#include "BenchSupport.h"
#include "graphics/BitmapDrawContext.h"
#include "model/ZadoveroDocument.h"
#include "richtext/RTFBridge.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// About 2,000 characters in 12 runs of 3 fonts, sizes, styles and colours,
// in 4 paragraphs.
QTextDocument* MakeText()
{
    // The caller owns the returned document; TSetup hands it straight to a unique_ptr.
    auto* doc = new QTextDocument;
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QTextCursor cursor(doc);
    const char* families[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Mono"};
    const QString words = QStringLiteral("Sommer am See mit Großeltern, Booten und Eis im Juli. ");
    // Each run takes family run % 3, size 10 + 2 * (run % 4), bold on odd runs, italic on runs 0,
    // 5 and 10. For example, run 7 is DejaVu Serif, 16, bold, colour (140, 40, 130).
    for (int run = 0; run < 12; ++run) {
        TRTFFont font;
        font.Name = QString::fromLatin1(families[run % 3]);
        font.Size = 10 + 2 * (run % 4);
        font.Style.setFlag(TRTFFontStyle::Bold, run % 2);
        font.Style.setFlag(TRTFFontStyle::Italic, run % 5 == 0);
        font.Color = RGBColor(20 * run, 40, 200 - 10 * run);
        QTextCharFormat format;
        RTFBridge::ApplyFont(format, font);
        // A new block opens before runs 3, 6 and 9 only, giving 4 paragraphs. Run 0 writes into
        // the document's first block, so no empty paragraph leads.
        if (run > 0 && run % 3 == 0)
            cursor.insertBlock(QTextBlockFormat(), format);
        QString text;
        // The phrase is repeated until it has at least 166 characters, then cut to exactly 166. 12
        // runs of 166 give 1,992 characters.
        while (text.size() < 166)
            text += words;
        cursor.insertText(text.left(166), format);
    }
    return doc;
}

// Members are built in declaration order, so Doc must stay above Rtf and Html, which both read it.
struct TSetup {
    std::unique_ptr<QTextDocument> Doc{MakeText()};
    QByteArray Rtf = RTFBridge::WriteRTF(*Doc);
    QString Html = Doc->toHtml();
    TFBDocument Book;
    TFBTextElement* Element = nullptr;
    QImage View{1000, 700, QImage::Format_RGB32};

    TSetup()
    {
        Book.PageWidth = 210;
        Book.PageHeight = 297;
        // The page list and the element list own the new objects. Element stays usable as long as
        // Book lives, which here is the whole run. The cast assumes Add hands back the text
        // element it was given.
        TFBPage* page = Book.Pages.Add(std::make_unique<TFBPage>(&Book));
        Element = static_cast<TFBTextElement*>(page->Elementlist.Add(std::make_unique<TFBTextElement>(page)));
        Element->CenterX = 105;
        Element->CenterY = 100;
        Element->Width = 180;
        Element->Height = 150;
        Element->SetHasShadow(true);
        // The element starts with the RTF of Doc, so the repaint benchmarks draw this same text.
        Element->SetRTF(QString::fromLatin1(Rtf));
    }

    void Repaint()
    {
        // Clearing to white before every draw makes each frame start from the same pixels.
        View.fill(Qt::white);
        TBitmapDrawContext ctx(&View);
        // At scale 3.5 the element's extent of 15..195 by 25..175 maps to 52.5..682.5 by
        // 87.5..612.5, inside the 1000 x 700 image.
        ctx.Transformation().ScaleUniform(3.5f);
        Element->Draw(ctx, false);
        // Reading the pixels here stops the compiler from dropping the draw as unused.
        benchmark::DoNotOptimize(View.constBits());
    }
};

TSetup& Setup()
{
    // Built once on first use and shared by every benchmark below, so edits to Doc and the shadow
    // setting carry over from one benchmark to the next.
    static TSetup setup;
    return setup;
}

// A character typed in the middle and taken away again, so the text stays
// the same size; each edit is written, stored and drawn.
void BM_Keystroke_WriteSetRTFRepaint(benchmark::State& state)
{
    TSetup& s = Setup();
    // range(0) is the 0 or 1 registered as "shadow" at the bottom.
    s.Element->SetHasShadow(state.range(0) != 0);
    QTextCursor cursor(s.Doc.get());
    bool add = true;
    for (auto _ : state) {
        // The position is set again each time because insertText leaves the cursor after the x.
        // After the reset, deleteChar removes the character right of position 1000, which is the x
        // just typed. The text therefore alternates between 1,993 and 1,992 characters.
        cursor.setPosition(1000);
        if (add)
            cursor.insertText(QStringLiteral("x"));
        else
            cursor.deleteChar();
        add = !add;
        // The whole document is written out again on every keystroke, not just the changed run.
        const QByteArray rtf = RTFBridge::WriteRTF(*s.Doc);
        s.Element->SetRTF(QString::fromLatin1(rtf));
        s.Repaint();
    }
}

void BM_WriteRTF(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(RTFBridge::WriteRTF(*s.Doc));
}

void BM_QTextDocument_ToHtml(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Doc->toHtml());
}

void BM_ElementRepaint(benchmark::State& state)
{
    TSetup& s = Setup();
    s.Element->SetHasShadow(state.range(0) != 0);
    // Restores the original text, which the keystroke benchmark may have left edited.
    s.Element->SetRTF(QString::fromLatin1(s.Rtf));
    for (auto _ : state)
        s.Repaint();
}

void BM_ReadRTF(benchmark::State& state)
{
    TSetup& s = Setup();
    QTextDocument doc;
    // Each iteration reads into the same QTextDocument, which is reused rather than rebuilt;
    // setHtml below does the same, so the two compare alike.
    for (auto _ : state)
        RTFBridge::ReadRTF(s.Rtf, doc);
}

void BM_QTextDocument_SetHtml(benchmark::State& state)
{
    TSetup& s = Setup();
    QTextDocument doc;
    for (auto _ : state)
        doc.setHtml(s.Html);
}

} // namespace

BENCHMARK(BM_Keystroke_WriteSetRTFRepaint)->ArgName("shadow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocument_ToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementRepaint)->ArgName("shadow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocument_SetHtml)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A ratio is printed only when its denominator is above zero. For example, 0.8 ms against 2.0
    // ms prints 0.40. The 16.7 ms frame is 1000 / 60 ms.
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        if (r.Ms("BM_QTextDocument_ToHtml") > 0)
            std::printf("writer / toHtml: %.2f\n", r.Ms("BM_WriteRTF") / r.Ms("BM_QTextDocument_ToHtml"));
        if (r.Ms("BM_QTextDocument_SetHtml") > 0)
            std::printf("ReadRTF / setHtml: %.2f\n", r.Ms("BM_ReadRTF") / r.Ms("BM_QTextDocument_SetHtml"));
        std::printf("keystroke (last shadow setting): %.2f ms of a 16.7 ms frame\n",
                    r.Ms("BM_Keystroke_WriteSetRTFRepaint"));
    });
}
