/*
 * Times the HTML clipboard codec in both directions on one large, fixed fragment. Both benchmarks
 * build the fragment before their timed loop, so its construction is not measured, and both report
 * the HTML's UTF-8 size and a throughput derived from it. The decoder reads the encoder's own
 * output, so its input changes whenever the encoder's does.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// A selection of about 2 MiB as HTML: formatted rows of a long document (headings, numbered and
// bulleted lists, to-dos, bold runs and links) and one table of 1,000 rows, with paragraphs long
// enough that the HTML stays within the reader's 50,000 nodes.
EditorClipboardFragment largeFragment()
{
    const DocumentInlineStyle link({}, {}, {}, QStringLiteral("https://example.com/notlar"));
    QList<EditorClipboardRow> rows;
    const QString sentence = QStringLiteral(" haftalık plan gözden geçirme, ölçüm ve not;");
    for (int i = 0; i < 2050; ++i) {
        // Padding the number to five digits makes the prefix 12 characters in every row ("Satır
        // 00007:"), so the fixed ranges below fall on the same places each time.
        const QString title = QStringLiteral("Satır %1:").arg(i, 5, 10, QLatin1Char('0')) + sentence.repeated(14);
        // Five kinds take turns, 410 rows each; kind 4 gets no list, heading or to-do and stays a
        // plain paragraph.
        const int kind = i % 5;
        DocumentBlockStyle block;
        if (kind == 1)
            block = block.copyWith({.list = DocumentListStyle::numbered});
        else if (kind == 2)
            block = block.copyWith({.list = DocumentListStyle::bullet, .alignment = DocumentAlignment::center});
        const DocumentTextFormat format(kind == 0 ? 2 : 0, {{0, 5, 1}, {10, 16, 2}},
                                        DocumentTextStyle(block, {{20, 27, link}}));
        // Numbered rows 1, 6 and 11 get depths 1, 0 and 2; to-do row 3 is open and row 8
        // completed.
        rows.push_back(EditorClipboardRow(format, title,
                                          {.blockType = kind == 3 ? CreatorIdeaBlockType::todo : CreatorIdeaBlockType::paragraph,
                                           .depth = kind == 1 ? i % 3 : 0,
                                           .isCompleted = kind == 3 && i % 2 == 0}));
    }
    QList<QList<EditorClipboardTableCell>> cells;
    for (int r = 0; r < 1000; ++r) {
        QList<EditorClipboardTableCell> row;
        for (int c = 0; c < 4; ++c)
            row.push_back(EditorClipboardTableCell(QStringLiteral("Hücre %1.%2").arg(r).arg(c),
                                                   DocumentTextFormat(0, c == 0 ? QList<DocumentTextRun>{{0, 5, 1}}
                                                                                : QList<DocumentTextRun>{})));
        cells.push_back(row);
    }
    // All 4,000 cells sit in one row, so the fragment has 2,051 rows, the count the decode
    // benchmark compares.
    rows.push_back(EditorClipboardRow(DocumentTextFormat(), QStringLiteral("Tablo"),
                                      {.table = EditorClipboardTable(true, cells)}));
    return EditorClipboardFragment(rows);
}

void encodeLargeFragment(benchmark::State &state)
{
    const EditorClipboardFragment fragment = largeFragment();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString html = EditorClipboardHtmlCodec::encode(fragment);
        // Counting the length is part of the timed iteration here, unlike in the decode benchmark,
        // which does it after its loop.
        bytes = EditorClipboardHtmlCodec::utf8Length(html);
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(encodeLargeFragment)->Unit(benchmark::kMillisecond);

void decodeLargeFragment(benchmark::State &state)
{
    const EditorClipboardFragment fragment = largeFragment();
    const QString html = EditorClipboardHtmlCodec::encode(fragment);
    for (auto _ : state) {
        const std::optional<EditorClipboardFragment> decoded = EditorClipboardHtmlCodec::decode(html);
        // The empty result is tested first, so rows() is read only from a decoded fragment; the
        // comparison covers the row count, not text or formats.
        if (!decoded || decoded->rows().size() != fragment.rows().size())
            state.SkipWithError("the fragment did not read back");
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["html_bytes"] = static_cast<double>(EditorClipboardHtmlCodec::utf8Length(html));
    state.SetBytesProcessed(state.iterations() * EditorClipboardHtmlCodec::utf8Length(html));
}
BENCHMARK(decodeLargeFragment)->Unit(benchmark::kMillisecond);

} // namespace
