// A content idea's document in columns: a keystroke in one column (the edit, the session's
// change tracking and the recovery rows the journal stages of that column alone) and an
// autosave of that column (the whole document sent through the column document, the answer
// checked one to one, the columns re-partitioned and the layout written as JSON). Two
// documents: 3 columns of 100 A4 pages (4,000 blocks, about 40 per page) and 1,000 columns of
// 3 blocks each, with one session open as a narrow window has. The store answers from memory,
// so the figures are the session's own cost, not SQLite's.
#include "core/utils/json.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"

#include "../tests/editor/session/creator_document_test_store.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

namespace {

const Instant kCreated = Instant::utc(2024, 3, 1);

struct ColumnWorkspace {
    testing::InMemoryIdeaDocument store;
    std::unique_ptr<CreatorWorkspaceSessions> pool;
    CreatorNativeDocumentSession *session = nullptr;
    std::string layoutText;

    ColumnWorkspace(int columns, int blocksPerColumn)
    {
        QList<CreatorIdeaDocumentBlock> blocks;
        Json assignments = Json::object();
        for (int column = 0; column < columns; ++column)
            for (int i = 0; i < blocksPerColumn; ++i)
                blocks.push_back({.title = QStringLiteral("Sütun %1, satır %2: çekim planı ve notlar").arg(column).arg(i),
                                  .createdAt = kCreated});
        const QList<CreatorIdeaTask> tasks = store.replace(blocks, {});
        for (qsizetype i = 0; i < tasks.size(); ++i)
            assignments[std::to_string(*tasks[i].id())] = int(i / blocksPerColumn);
        auto document = std::make_unique<CreatorColumnDocument>(
            Json{{"count", columns}, {"assignments", assignments}},
            store.saveFunction(), tasks);
        CreatorColumnDocument *columnsDocument = document.get();
        pool = std::make_unique<CreatorWorkspaceSessions>(
            [this, columnsDocument] { layoutText = writeJsonUtf8(columnsDocument->layout()); }, std::move(document),
            [](int, CreatorNativeDocumentSession &) {}, [](std::chrono::milliseconds, std::function<void()>) {},
            [] { return kCreated; });
        session = &pool->at(columns / 2);
        EditorDocumentController &controller = session->document();
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    }

    // Types a letter at the caret, or takes the last one back, so the column keeps its length.
    void keystroke(bool typed)
    {
        EditorDocumentController &controller = session->document();
        if (typed)
            controller.deleteBackward();
        else
            controller.replaceSelection(QStringLiteral("a"));
    }
};

void BM_KeystrokeStaging(benchmark::State &state)
{
    ColumnWorkspace workspace(int(state.range(0)), int(state.range(1)));
    bool typed = false;
    for (auto _ : state) {
        workspace.keystroke(typed);
        benchmark::DoNotOptimize(workspace.session->recoveryRows());
        typed = !typed;
    }
    state.counters["columns"] = double(state.range(0));
    state.counters["blocks"] = double(state.range(0) * state.range(1));
}

void BM_Autosave(benchmark::State &state)
{
    ColumnWorkspace workspace(int(state.range(0)), int(state.range(1)));
    bool typed = false;
    for (auto _ : state) {
        workspace.keystroke(typed);
        if (!workspace.session->flush())
            state.SkipWithError("the autosave failed");
        typed = !typed;
    }
    state.counters["columns"] = double(state.range(0));
    state.counters["blocks"] = double(state.range(0) * state.range(1));
}

} // namespace

BENCHMARK(BM_KeystrokeStaging)->Args({3, 1334})->Args({1000, 3})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Autosave)->Args({3, 1334})->Args({1000, 3})->Unit(benchmark::kMillisecond);
