// The measuring layer on a long document: laying out from scratch every block of a document
// of 100 A4 pages (paragraphs, headings and bulleted items at the A4 body width, each as
// its own paragraph, then its visual lines measured as the page flow needs them), and laying
// out again the one paragraph a keystroke changes. The second figure is what a keystroke
// costs whatever the document's length.
#include "editor/layout/editor_document_fonts.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_visual_line_preparation.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A4 at 96 dpi less 18 mm margins on each side.
constexpr double kBodyWidth = 793.7007874015749 - 2 * 68.03149606299213;
constexpr double kBodyHeight = 1122.5196850393702 - 2 * 68.03149606299213;
constexpr int kPages = 100;

const EditorTextStyle kParagraphStyle{.fontSize = 14.0, .height = 1.45};
const EditorTextStyle kHeadingStyle{.fontSize = 22.0, .fontWeight = 700, .height = 1.45};

EditorTextSpan block(int index)
{
    switch (index % 8) {
    case 0:
        return {.text = u"Bölüm %1: haftanın planı"_s.arg(index / 8 + 1), .style = kHeadingStyle};
    case 3:
    case 4:
    case 5:
        return {.text = u"• Madde %1: toplantı notlarını gözden geçir ve yanıtla"_s.arg(index), .style = kParagraphStyle};
    default:
        return {.text = u"Bugün sabah ekiple kısa bir görüşme yaptık; önümüzdeki hafta için öncelikleri belirledik, "
                        u"açık kalan işleri sahiplerine dağıttık ve ölçümleri %1 numaralı tabloya işledik. Cuma "
                        u"günü sonuçları birlikte değerlendireceğiz."_s.arg(index),
                .style = kParagraphStyle,
                .children = {{.text = u" Kalın bir not."_s, .style = {.fontWeight = 700}}}};
    }
}

double measuredHeight(const EditorTextSpan &span, int &lines)
{
    EditorTextParagraph paragraph(span);
    paragraph.layout(kBodyWidth);
    const QList<EditorVisualLine> visual = measureEditorVisualLines(paragraph);
    lines += static_cast<int>(visual.size());
    return visual.last().bottom;
}

// The blocks of a document that fills kPages pages, found by measuring once.
const QList<EditorTextSpan> &hundredPageDocument()
{
    static const QList<EditorTextSpan> blocks = [] {
        QList<EditorTextSpan> list;
        double height = 0;
        int lines = 0;
        while (height < kPages * kBodyHeight) {
            list.append(block(static_cast<int>(list.size())));
            height += measuredHeight(list.last(), lines);
        }
        return list;
    }();
    return blocks;
}

void BM_LayOutHundredPageDocument(benchmark::State &state)
{
    const QList<EditorTextSpan> &blocks = hundredPageDocument();
    int lines = 0;
    for (auto _ : state) {
        lines = 0;
        double height = 0;
        for (const EditorTextSpan &span : blocks)
            height += measuredHeight(span, lines);
        benchmark::DoNotOptimize(height);
    }
    state.counters["blocks"] = static_cast<double>(blocks.size());
    state.counters["lines"] = lines;
    state.counters["pages"] = kPages;
}

void BM_RelayOutOneEditedParagraph(benchmark::State &state)
{
    EditorTextSpan span = block(1);
    int lines = 0;
    for (auto _ : state) {
        span.text.insert(40, u'a');
        benchmark::DoNotOptimize(measuredHeight(span, lines));
        span.text.remove(40, 1);
    }
}

BENCHMARK(BM_LayOutHundredPageDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayOutOneEditedParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvel

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    orvel::ensureEditorDocumentFontsLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
