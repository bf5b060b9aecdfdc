// The document controller on a long column: reconciling one typed character into a
// document of 1,000, 10,000 and 100,000 rows, in its middle row and at its end, and
// undoing a paste of 1,000 lines. A keystroke replaces only the touched row in place;
// what still grows with the document is comparing the incoming text with the old one
// (the input connection sends the whole value) and moving the later line starts, both
// plain memory passes, so the three sizes show how much the document's length costs.
#include "editor/controller/editor_document_controller.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_KeystrokeInMiddleRow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeAtEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoOfThousandRowPaste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
