// The document controller on a long column: reconciling one typed character into a
// document of 1,000, 10,000 and 100,000 rows, in its middle row and at its end, and
// undoing a paste of 1,000 lines. A keystroke replaces only the touched row in place;
// what still grows with the document is comparing the incoming text with the old one
// (the input connection sends the whole value) and moving the later line starts, both
// plain memory passes, so the three sizes show how much the document's length costs.
// Then the document-wide operations: a replace-all of 10,000 matches over three columns
// (find, prepare, apply) and a paste of a 5,000-row fragment into a 10,000-row column.
#include "editor/controller/editor_document_controller.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace orvel;

namespace {

QList<CreatorIdeaDocumentBlock> blocks(int count)
{
    QList<CreatorIdeaDocumentBlock> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.push_back({.title = QStringLiteral("Satır %1: bugünün notları ve yapılacak işler").arg(i),
                        .createdAt = Instant::utc(2024, 3, 1)});
    return list;
}

// Types one letter at the caret, which sits at the end of the chosen row, and takes it
// back with the next keystroke, so the row keeps its length however many iterations run.
void typeIntoRow(benchmark::State &state, bool atEnd)
{
    const int rowCount = static_cast<int>(state.range(0));
    EditorDocumentController controller(blocks(rowCount), {.clock = [] { return Instant::utc(2024, 3, 1); }});
    const int row = atEnd ? rowCount - 1 : rowCount / 2;
    const int caret = controller.lineStarts()[row] + static_cast<int>(controller.rows()[row].title().size());
    controller.setSelection(EditorTextSelection::collapsed(caret));
    bool typed = false;
    for (auto _ : state) {
        EditorEditingValue value = controller.value();
        const int at = value.selection.extentOffset;
        if (typed)
            value.text.remove(at - 1, 1);
        else
            value.text.insert(at, u'a');
        value.selection = EditorTextSelection::collapsed(typed ? at - 1 : at + 1);
        controller.applyEditingValue(value);
        typed = !typed;
    }
    state.counters["rows"] = rowCount;
}

void BM_KeystrokeInMiddleRow(benchmark::State &state) { typeIntoRow(state, false); }
void BM_KeystrokeAtEnd(benchmark::State &state) { typeIntoRow(state, true); }

void BM_UndoOfThousandRowPaste(benchmark::State &state)
{
    const int rowCount = static_cast<int>(state.range(0));
    EditorDocumentController controller(blocks(rowCount), {.clock = [] { return Instant::utc(2024, 3, 1); }});
    const int caret = controller.lineStarts()[rowCount / 2];
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(QStringLiteral("Yapıştırılan satır %1").arg(i));
    EditorEditingValue pasted = controller.value();
    const QString inserted = lines.join(u'\n') + u'\n';
    pasted.text.insert(caret, inserted);
    pasted.selection = EditorTextSelection::collapsed(caret + static_cast<int>(inserted.size()));
    controller.setSelection(EditorTextSelection::collapsed(caret));
    controller.applyEditingValue(pasted);
    for (auto _ : state) {
        controller.undo();
        state.PauseTiming();
        controller.redo();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(controller.rows().size());
}

// Three columns of 1,000 rows; their titles hold 10,000 matches of "plan" in all.
void BM_ReplaceAllOverThreeColumns(benchmark::State &state)
{
    std::vector<std::unique_ptr<EditorDocumentController>> columns;
    for (int column = 0; column < 3; ++column) {
        QList<CreatorIdeaDocumentBlock> rows;
        for (int i = 0; i < 1000; ++i) {
            // 4,000 matches in the first column, 3,000 in each of the others.
            const int count = column == 0 ? 4 : 3;
            QStringList words;
            for (int m = 0; m < count; ++m)
                words.push_back(QStringLiteral("plan %1").arg(m));
            rows.push_back({.title = words.join(u' '), .createdAt = Instant::utc(2024, 3, 1)});
        }
        columns.push_back(std::make_unique<EditorDocumentController>(
            rows, EditorControllerOptions{.clock = [] { return Instant::utc(2024, 3, 1); }}));
    }
    int replaced = 0;
    for (auto _ : state) {
        QList<EditorPreparedTextReplacement> prepared;
        for (const auto &column : columns)
            prepared.push_back(*column->prepareContentMatchesReplacement(
                column->findContentMatches(QStringLiteral("plan"), false), QStringLiteral("taslak"),
                column->revision()));
        replaced = EditorDocumentController::applyPreparedTextReplacements(prepared);
        state.PauseTiming();
        for (const auto &column : columns)
            column->undo();
        state.ResumeTiming();
    }
    state.counters["matches"] = replaced;
}

void BM_PasteOfFiveThousandRows(benchmark::State &state)
{
    EditorDocumentController controller(blocks(10000), {.clock = [] { return Instant::utc(2024, 3, 1); }});
    QList<EditorClipboardRow> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back(EditorClipboardRow(DocumentTextFormat(0, {{0, 9, 1}}),
                                          QStringLiteral("Yapıştırılan satır %1").arg(i),
                                          {.blockType = i % 2 ? CreatorIdeaBlockType::todo : CreatorIdeaBlockType::paragraph,
                                           .depth = i % 3}));
    const EditorClipboardFragment fragment(rows);
    const int caret = controller.lineStarts()[5000];
    for (auto _ : state) {
        controller.setSelection(EditorTextSelection::collapsed(caret));
        controller.replaceClipboardFragment(fragment, false);
        state.PauseTiming();
        controller.undo();
        state.ResumeTiming();
    }
    state.counters["pastedRows"] = static_cast<double>(fragment.rows().size());
    state.counters["rows"] = static_cast<double>(controller.rows().size());
}

} // namespace

BENCHMARK(BM_KeystrokeInMiddleRow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeAtEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoOfThousandRowPaste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceAllOverThreeColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOfFiveThousandRows)->Unit(benchmark::kMillisecond);
