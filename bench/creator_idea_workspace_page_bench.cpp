// The idea workspace as the idea page opens it, on a real SQLite file: an idea of 3 columns of
// 25, 50 and 100 A4 pages each (about 13.5 blocks of some 200 characters a page: 1,011, 2,025
// and 4,050 blocks), its layout stored through the workspace store, shown 1,400 × 900 offscreen
// with its three columns side by side. The window watches the idea's blocks as the page does, so
// the workspace is built over a value the container holds already.
//
// BM_Open: the workspace built over the idea's blocks inside one event of the loop, as the page
// builds it while it renders; the time runs to the first frame that shows every column's first
// screen of text, told from the painted window (each column's view has ink in every band of 64
// pixels from its top to its bottom), with `first_screen_cpu_ms` the UI thread's CPU time until
// then. `empty_frame_ms` is the first frame of all, the workspace's empty frame with its
// progress. `filled_ms` and `filled_cpu_ms` run until every column's editor holds all its blocks
// and the opening has run out (its crash recovery bound); `ready_ms` until the work the opening
// set off has run out; `longest_ui_task_ms` is the longest single event of all that, `ui_cpu_ms`
// the UI thread's CPU time over it, `longest_ui_task_cpu_ms` the most CPU time one event took.
// `opening1_ms` and `opening1_cpu_ms` give the first opening apart: run alone in its process
// (filtered to one size), it is the first time the process builds a workspace.
// BM_Autosave: a letter typed into the middle column (or taken back) and its autosave once the
// session's 550 ms pause ran out: the time runs from the save's start to the session's answer
// (the whole document sent, checked and the layout written), then the workspace's following of
// its own save runs out.
// BM_Keystroke: a key press and release posted to the middle column's editor, its caret taken to
// the end of the text with Ctrl+End, until the frame showing the letter, in the continuous view (paper 0) or with every column in A4 pages
// (paper 1); then the loop runs until it has been idle for 20 ms, as between the keys of a
// fast typist, so the keystroke's deferred work (the workspace's refresh, the toolbar, status
// and counts, the crash draft's staging and its debounced write) lands in `ui_cpu_ms`, the
// UI thread's CPU time per key, and in `longest_ui_task_ms`. `median_ms` and `longest_ms` are
// the keystroke's time to its frame, `median_cpu_ms` and `longest_cpu_ms` the UI thread's CPU time
// until that frame. On a loaded machine the scheduler takes the core away now and then:
// `preempted_keys` counts the keystrokes during which the UI thread was switched out against its
// will, and `longest_unpreempted_ms` is the longest time to the frame among the others.
// `first_ms` and `first_cpu_ms` are the first key after the opening, `later_longest_cpu_ms` the
// longest CPU time of the keys after it.
// BM_FirstKeystroke: the workspace opened afresh for every key, its opening run out, then the
// one key timed as BM_Keystroke times each: the first keystroke after an opening, 8 times over,
// with the caret taken into view by Ctrl+End (caret_shown 1) or left at the end of the text with
// the column scrolled to its top, out of view, so that the key scrolls there too (caret_shown 0).
// `first_scroll_px` and `later_scroll_px` (the later keys' together) of BM_Keystroke and
// `longest_scroll_px` of BM_FirstKeystroke are how far the column scrolled from a key until the
// loop was idle: with the caret already shown, only what the column made up for rows whose
// heights it measured after the caret had been put in view.
//
// Before any of them, the program starts as its user starts it (its heap tuned, its toolkit
// readied, its window shown on a file of its own with the light theme chosen) and runs until what
// its start-up set off after the first frame has run out, the document editor's warm-up among it:
// `startup_ms` (in BM_Open's counters) is the time to that first frame, `after_first_frame_ms`
// and `after_first_frame_cpu_ms` the time and UI-thread CPU from there until the loop was quiet,
// `after_first_frame_longest_task_ms` the longest event in between.
//
// Every one records `longest_ui_task_ms`, the longest single event the UI thread handled in the
// iteration, the figure a frame budget of 16 ms is held against; the CPU column is the UI
// thread's own. `ui_cpu_ms` of the autosave is the UI thread's CPU time inside the save's span.
#include "planner_bench_file.h"
#include "app/startup/desktop_startup.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/toolkit_setup.h"
#include "core/platform/process_heap.h"
#include "data/settings/app_settings.h"
#include "providers/shell/theme_mode_controller.h"
#include "services/diagnostics/local_diagnostics.h"
#include "ui_task_recorder.h"
#include "application/creator/creator_commands.h"
#include "domain/repositories/creator_workspace_store.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/workspace/open_creator_document_workspace.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/painted_text.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>

using namespace orvel;
using bench::UiTaskRecordingApplication;

namespace {

constexpr int kColumns = 3;
const QSize kWindow(1400, 900);

int blocksPerColumn(int pages) { return pages * 27 / 2; }

// How often the scheduler has taken the calling thread off its core against its will.
long involuntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

QString blockText(int column, int index)
{
    return QStringLiteral("Sütun %1, paragraf %2: çekim planı, ışık ve ses notları; röportajın soruları, "
                          "kurgu sırası ve kamera açıları burada toplanıyor. Her sahne için yer, saat, "
                          "ekip ve yedek planı ayrıca yazılıyor, böylece gün dağılmıyor.")
        .arg(column)
        .arg(index);
}

// One idea of `pages` A4 pages a column on its own file, its blocks stored by the commands the
// workspace saves through and its layout by the workspace store.
struct IdeaFile {
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::optional<CreatorContentIdea> idea;
    QList<CreatorIdeaTask> tasks;

    explicit IdeaFile(int pages)
        : database(bench::openPlannerFile(QStringLiteral("idea-%1").arg(pages))),
          container(std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(*database)}))
    {
        const auto commands = container->read(creatorCommandsProvider);
        idea = commands
                   ->createIdea(CreatorContentIdea(
                       {.title = QStringLiteral("Belgesel"), .isCritical = false, .createdAt = Instant::utc(2024, 3, 1)}))
                   .value();
        QList<CreatorIdeaDocumentBlock> blocks;
        for (int column = 0; column < kColumns; ++column)
            for (int i = 0; i < blocksPerColumn(pages); ++i)
                blocks.push_back({.title = blockText(column, i), .createdAt = Instant::utc(2024, 3, 1)});
        tasks = commands->replaceIdeaDocument(*idea->id(), blocks, {}, true).value();
        Json assignments = Json::object();
        for (qsizetype i = 0; i < tasks.size(); ++i)
            assignments.get_ref<Json::object_t &>().emplace_back(std::to_string(*tasks[i].id()),
                                                                 int(i / blocksPerColumn(pages)));
        const Json layout{{"count", kColumns}, {"weights", Json::array({1.0, 1.0, 1.0})}, {"assignments", assignments}};
        container->read(creatorWorkspaceStoreProvider)
            ->write(QStringLiteral("layout:%1").arg(*idea->id()), layout, std::nullopt);
    }
};

IdeaFile &ideaFile(int pages)
{
    static std::map<int, std::unique_ptr<IdeaFile>> files;
    std::unique_ptr<IdeaFile> &file = files[pages];
    if (!file)
        file = std::make_unique<IdeaFile>(pages);
    return *file;
}

// A shown window the workspace is put into, as the idea page's document box holds it.
struct WorkspaceWindow {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    CreatorDocumentWorkspace *workspace = nullptr;
    std::optional<CreatorTaskProgress> shownProgress;

    // The page watches the idea's blocks and builds the workspace once they are there.
    WatchedValue<CreatorIdeaDetail> detail;

    explicit WorkspaceWindow(IdeaFile &file)
    {
        UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
        detail.watch(*file.container, creatorIdeaDetailProvider(*file.idea->id()), [] {});
        app.runUntil([&] { return detail.hasValue(); });
        column->setContentsMargins(0, 0, 0, 0);
        window.resize(kWindow);
        window.show();
        UiTaskRecordingApplication::instance().watchFrames(&window);
        UiTaskRecordingApplication::instance().settle();
    }
    ~WorkspaceWindow() { close(); }

    // Opens the workspace inside one event of the loop, as the idea page builds it while it renders.
    void open(IdeaFile &file)
    {
        QTimer::singleShot(0, &window, [this, &file] {
            CreatorDocumentWorkspaceParameters parameters =
                creatorDocumentWorkspaceParameters(*file.container, *file.idea, file.tasks);
            // The page shows the idea's progress beside the document and hides its header in the writing view.
            parameters.showsTitle = false;
            parameters.onProgress = [this](const CreatorTaskProgress &progress) { shownProgress = progress; };
            parameters.onWritingModeChanged = [](bool) {};
            workspace = new CreatorDocumentWorkspace(std::move(parameters));
            column->addWidget(workspace);
        });
    }
    // Every column has its editor.
    bool opened() const
    {
        if (!workspace)
            return false;
        for (int index = 0; index < kColumns; ++index)
            if (!workspace->paneEditor(index))
                return false;
        return true;
    }
    // Every column shows its text from the top of its view to the bottom, as the last frame
    // painted it into the window.
    bool firstScreensPainted() const
    {
        if (!workspace)
            return false;
        for (int index = 0; index < kColumns; ++index) {
            const CreatorNativeDocumentEditor *editor = workspace->paneEditor(index);
            if (!editor || !testing::paintedTextFills(*editor->surface()->viewport()))
                return false;
        }
        return true;
    }
    // Every column's editor holds all `blocks` of its column and the opening has run out.
    bool filled(int blocks) const
    {
        if (!workspace || workspace->isLoading())
            return false;
        for (int index = 0; index < kColumns; ++index) {
            const CreatorNativeDocumentEditor *editor = workspace->paneEditor(index);
            if (!editor || editor->session().document().rows().size() != blocks)
                return false;
        }
        return true;
    }
    bool sideBySide() const
    {
        return workspace && workspace->columns()
               && workspace->columns()->arrangement() == CreatorColumnsArrangement::sideBySide;
    }
    // Every column in A4 pages, laid out before anything is measured.
    void showPages()
    {
        for (int index = 0; index < kColumns; ++index)
            workspace->paneEditor(index)->findChild<QAbstractButton *>(QStringLiteral("creator-paper-mode-toggle"))->click();
        UiTaskRecordingApplication::instance().settle();
    }
    void close()
    {
        delete workspace;
        workspace = nullptr;
        UiTaskRecordingApplication::instance().settle();
    }
    // Opens the workspace, lets its opening run out and puts the caret at the end of the middle
    // column, whose editor it answers.
    CreatorNativeDocumentEditor &openWithCaretAtEnd(IdeaFile &file)
    {
        UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
        open(file);
        app.runUntil([&] { return opened(); });
        app.settle();
        CreatorNativeDocumentEditor &editor = *workspace->paneEditor(kColumns / 2);
        EditorDocumentController &controller = editor.session().document();
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
        return editor;
    }
};

// The program as its user starts it, on a file of its own with the light theme chosen: its
// window painted, and what its start-up sets off after that first frame run out.
struct StartedProgram {
    std::unique_ptr<AppDatabase> file = bench::openPlannerFile(QStringLiteral("program"));
    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    StartupStopwatch stopwatch;
    std::optional<DesktopStartup> startup;
    double startupMs = 0, afterFirstFrameMs = 0, afterFirstFrameCpuMs = 0, afterFirstFrameLongestMs = 0;

    StartedProgram()
    {
        UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
        writeAppSetting(*file, ThemeModeSetting::key(), ThemeModeSetting::encode(ThemeMode::light));
        stopwatch.start();
        startup.emplace(*file, buildRootView, diagnostics, stopwatch);
        startup->start();
        app.runUntil([&] { return stopwatch.elapsed().has_value(); });
        startupMs = double(stopwatch.elapsed().value_or(std::chrono::microseconds(0)).count()) / 1e3;
        app.reset();
        QElapsedTimer quiet;
        quiet.start();
        const double cpuAtStart = bench::threadCpuMs();
        app.settle();
        afterFirstFrameMs = double(quiet.nsecsElapsed()) / 1e6 - app.sinceLastTaskMs();
        afterFirstFrameCpuMs = bench::threadCpuMs() - cpuAtStart;
        afterFirstFrameLongestMs = app.longestTaskMs();
    }
};

StartedProgram *startedProgram = nullptr;

void BM_Open(benchmark::State &state)
{
    IdeaFile &file = ideaFile(int(state.range(0)));
    UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
    WorkspaceWindow shown(file);
    const int blocks = blocksPerColumn(int(state.range(0)));
    double longest = 0, longestCpu = 0, ready = 0, cpu = 0, emptyFrame = 0, screenCpu = 0, filled = 0, filledCpu = 0;
    std::optional<std::pair<double, double>> firstOpening;
    for (auto _ : state) {
        app.reset();
        QElapsedTimer clock;
        clock.start();
        const double cpuAtStart = bench::threadCpuMs();
        // Each frame's painted window is looked at once it is shown; the time the looking
        // takes is the benchmark's own and is taken off the figures.
        std::optional<double> screenMs, screenCpuMs;
        double watchingMs = 0, watchingCpuMs = 0;
        app.setFrameWatcher([&] {
            if (screenMs)
                return;
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            const double cpuMs = bench::threadCpuMs();
            if (shown.firstScreensPainted()) {
                screenMs = ms - watchingMs;
                screenCpuMs = cpuMs - cpuAtStart - watchingCpuMs;
            }
            watchingMs += double(clock.nsecsElapsed()) / 1e6 - ms;
            watchingCpuMs += bench::threadCpuMs() - cpuMs;
        });
        shown.open(file);
        const bool framed = app.runUntil([&] { return shown.workspace && app.frames() > 0; });
        emptyFrame += double(clock.nsecsElapsed()) / 1e6 - watchingMs;
        const bool painted = app.runUntil([&] { return screenMs.has_value(); });
        state.SetIterationTime(screenMs.value_or(0) / 1e3);
        const bool complete = app.runUntil([&] { return shown.filled(blocks); });
        filled += double(clock.nsecsElapsed()) / 1e6 - watchingMs;
        filledCpu += bench::threadCpuMs() - cpuAtStart - watchingCpuMs;
        app.settle();
        app.setFrameWatcher({});
        ready += double(clock.nsecsElapsed()) / 1e6 - app.sinceLastTaskMs() - watchingMs;
        cpu += bench::threadCpuMs() - cpuAtStart - watchingCpuMs;
        screenCpu += screenCpuMs.value_or(0);
        if (!firstOpening)
            firstOpening.emplace(screenMs.value_or(0), screenCpuMs.value_or(0));
        longest = std::max(longest, app.longestTaskMs());
        longestCpu = std::max(longestCpu, app.longestTaskCpuMs());
        if (!framed || !painted || !complete || !shown.sideBySide())
            state.SkipWithError("the workspace showed no columns side by side with their text");
        state.PauseTiming();
        shown.close();
        state.ResumeTiming();
    }
    const auto mean = [&](double total) { return total / double(state.iterations()); };
    state.counters["first_screen_cpu_ms"] = mean(screenCpu);
    state.counters["opening1_ms"] = firstOpening ? firstOpening->first : 0.0;
    state.counters["opening1_cpu_ms"] = firstOpening ? firstOpening->second : 0.0;
    state.counters["empty_frame_ms"] = mean(emptyFrame);
    state.counters["filled_ms"] = mean(filled);
    state.counters["filled_cpu_ms"] = mean(filledCpu);
    state.counters["longest_ui_task_ms"] = longest;
    state.counters["longest_ui_task_cpu_ms"] = longestCpu;
    state.counters["ready_ms"] = mean(ready);
    state.counters["ui_cpu_ms"] = mean(cpu);
    state.counters["blocks"] = double(file.tasks.size());
    state.counters["startup_ms"] = startedProgram->startupMs;
    state.counters["after_first_frame_ms"] = startedProgram->afterFirstFrameMs;
    state.counters["after_first_frame_cpu_ms"] = startedProgram->afterFirstFrameCpuMs;
    state.counters["after_first_frame_longest_task_ms"] = startedProgram->afterFirstFrameLongestMs;
}

void BM_Autosave(benchmark::State &state)
{
    IdeaFile &file = ideaFile(int(state.range(0)));
    UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
    WorkspaceWindow shown(file);
    DocumentEditingSession &session = shown.openWithCaretAtEnd(file).session();
    EditorDocumentController &controller = session.document();
    std::optional<QElapsedTimer> saving;
    std::optional<double> cpuAtStart;
    qint64 savedNs = 0;
    double saveCpuMs = 0;
    const int listener = session.addListener([&] {
        if (session.isSaving() && !saving) {
            saving.emplace();
            saving->start();
            cpuAtStart = bench::threadCpuMs();
        } else if (!session.isSaving() && saving && !savedNs) {
            savedNs = saving->nsecsElapsed();
            saveCpuMs = bench::threadCpuMs() - *cpuAtStart;
        }
    });
    bool typed = false;
    double longest = 0, longestCpu = 0, cpu = 0;
    for (auto _ : state) {
        app.reset();
        saving.reset();
        savedNs = 0;
        QTimer::singleShot(0, &shown.window, [&] {
            if (typed)
                controller.deleteBackward();
            else
                controller.replaceSelection(QStringLiteral("a"));
        });
        const bool saved = app.runUntil([&] { return savedNs > 0; });
        app.settle();
        state.SetIterationTime(double(savedNs) / 1e9);
        longest = std::max(longest, app.longestTaskMs());
        longestCpu = std::max(longestCpu, app.longestTaskCpuMs());
        cpu += saveCpuMs;
        if (!saved || session.hasUnsavedChanges() || session.errorMessage())
            state.SkipWithError("the autosave did not store the column");
        typed = !typed;
    }
    session.removeListener(listener);
    state.counters["longest_ui_task_ms"] = longest;
    state.counters["longest_ui_task_cpu_ms"] = longestCpu;
    state.counters["ui_cpu_ms"] = cpu / double(state.iterations());
    state.counters["blocks"] = double(file.tasks.size());
}

// The shown workspace's middle column made ready for typing at the end of its text, in the
// continuous view or in A4 pages, and each key typed into it timed to its frame. The caret goes
// there as Ctrl+End takes it, into view; left where the program put it, with the column then
// scrolled to its top as a user scrolls away, the first key also scrolls the column back to it.
struct TypedKeys {
    WorkspaceWindow &shown;
    CreatorNativeDocumentEditor &editor;
    bool typed = false;

    TypedKeys(WorkspaceWindow &window, IdeaFile &file, bool pages, bool caretShown = true)
        : shown(window), editor(window.openWithCaretAtEnd(file))
    {
        if (pages)
            shown.showPages();
        shown.window.activateWindow();
        QApplication::setActiveWindow(&shown.window);
        editor.surface()->setFocus(Qt::OtherFocusReason);
        if (caretShown) {
            editor.session().document().setSelection(EditorTextSelection::collapsed(0));
            QCoreApplication::postEvent(editor.surface(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier));
            QCoreApplication::postEvent(editor.surface(),
                                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier));
        }
        UiTaskRecordingApplication::instance().settle();
        // A reopened column stands where it was left, near the end; the user scrolls to the top.
        if (!caretShown) {
            editor.surface()->verticalScrollBar()->setValue(0);
            UiTaskRecordingApplication::instance().settle();
        }
    }

    struct Key {
        double ms = 0;
        double cpuMs = 0;
        bool preempted = false;
        bool framed = false;
        // How far the column scrolled from the key until the loop was idle.
        double scrolledPx = 0;
    };
    // A letter typed, or taken back when the last key typed one, until the frame that shows it;
    // the application's task record starts afresh with it.
    Key type()
    {
        UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
        EditorDocumentController &controller = editor.session().document();
        const QString before = controller.value().text;
        const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_A;
        const QString text = typed ? QString() : QStringLiteral("a");
        typed = !typed;
        app.reset();
        QElapsedTimer frame;
        frame.start();
        const double cpuAtStart = bench::threadCpuMs();
        const long switchesAtStart = involuntarySwitches();
        QCoreApplication::postEvent(editor.surface(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(editor.surface(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        Key typedKey;
        typedKey.framed = app.runUntil([&] { return controller.value().text != before && app.frames() > 0; });
        typedKey.ms = double(frame.nsecsElapsed()) / 1e6;
        typedKey.cpuMs = bench::threadCpuMs() - cpuAtStart;
        typedKey.preempted = involuntarySwitches() != switchesAtStart;
        return typedKey;
    }
    // Runs the loop until it has been idle for 20 ms, and gives the key the scroll it caused.
    void settleAfter(Key &key, double offsetBefore)
    {
        UiTaskRecordingApplication::instance().settle(std::chrono::milliseconds(20));
        key.scrolledPx = std::abs(editor.surface()->verticalOffset() - offsetBefore);
    }
    double offset() const { return editor.surface()->verticalOffset(); }
    bool inAskedView(bool pages) const
    {
        return shown.sideBySide() && editor.session().viewportMemory().paperMode == pages;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double largest(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void BM_Keystroke(benchmark::State &state)
{
    IdeaFile &file = ideaFile(int(state.range(0)));
    UiTaskRecordingApplication &app = UiTaskRecordingApplication::instance();
    WorkspaceWindow shown(file);
    TypedKeys keys(shown, file, state.range(1) != 0);
    double longest = 0, cpu = 0, longestUnpreempted = 0;
    int preempted = 0;
    std::vector<double> times, frameCpu, scrolls;
    for (auto _ : state) {
        const double cpuAtStart = bench::threadCpuMs();
        const double offsetBefore = keys.offset();
        TypedKeys::Key key = keys.type();
        times.push_back(key.ms);
        frameCpu.push_back(key.cpuMs);
        if (key.preempted)
            ++preempted;
        else
            longestUnpreempted = std::max(longestUnpreempted, key.ms);
        state.SetIterationTime(key.ms / 1e3);
        state.PauseTiming();
        keys.settleAfter(key, offsetBefore);
        scrolls.push_back(key.scrolledPx);
        state.ResumeTiming();
        cpu += bench::threadCpuMs() - cpuAtStart;
        longest = std::max(longest, app.longestTaskMs());
        if (!key.framed)
            state.SkipWithError("the keystroke showed no frame");
    }
    if (!keys.inAskedView(state.range(1) != 0))
        state.SkipWithError("the columns were not shown side by side in the asked view");
    state.counters["median_ms"] = median(times);
    state.counters["longest_ms"] = largest(times);
    state.counters["median_cpu_ms"] = median(frameCpu);
    state.counters["longest_cpu_ms"] = largest(frameCpu);
    // The first key after the opening apart from the rest, whose longest then shows the steady state.
    state.counters["first_ms"] = times.empty() ? 0.0 : times.front();
    state.counters["first_cpu_ms"] = frameCpu.empty() ? 0.0 : frameCpu.front();
    state.counters["later_longest_cpu_ms"] =
        frameCpu.size() < 2 ? 0.0 : largest(std::vector<double>(frameCpu.begin() + 1, frameCpu.end()));
    // The caret was shown before the first key: a scroll on these keys is the column making
    // up for rows it measured only after the caret had been put in view.
    state.counters["first_scroll_px"] = scrolls.empty() ? 0.0 : scrolls.front();
    state.counters["later_scroll_px"] =
        scrolls.size() < 2 ? 0.0 : std::accumulate(scrolls.begin() + 1, scrolls.end(), 0.0);
    state.counters["preempted_keys"] = preempted;
    state.counters["longest_unpreempted_ms"] = longestUnpreempted;
    state.counters["longest_ui_task_ms"] = longest;
    state.counters["ui_cpu_ms"] = cpu / double(state.iterations());
    state.counters["blocks"] = double(file.tasks.size());
}

void BM_FirstKeystroke(benchmark::State &state)
{
    IdeaFile &file = ideaFile(int(state.range(0)));
    WorkspaceWindow shown(file);
    std::vector<double> times, frameCpu;
    double longestScroll = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TypedKeys keys(shown, file, state.range(1) != 0, state.range(2) != 0);
        const double offsetBefore = keys.offset();
        state.ResumeTiming();
        TypedKeys::Key key = keys.type();
        times.push_back(key.ms);
        frameCpu.push_back(key.cpuMs);
        state.SetIterationTime(key.ms / 1e3);
        if (!key.framed || !keys.inAskedView(state.range(1) != 0))
            state.SkipWithError("the first keystroke showed no frame in the asked view");
        state.PauseTiming();
        keys.settleAfter(key, offsetBefore);
        longestScroll = std::max(longestScroll, key.scrolledPx);
        shown.close();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
    state.counters["longest_ms"] = largest(times);
    state.counters["median_cpu_ms"] = median(frameCpu);
    state.counters["longest_cpu_ms"] = largest(frameCpu);
    // With the caret shown, the most a first key scrolled to make up for rows measured late;
    // with it out of view, the scroll to the end of the text as well.
    state.counters["longest_scroll_px"] = longestScroll;
    // The first opening apart: with the benchmark run alone in its process (filtered to one
    // set of arguments), its column has never been laid out at the end, so its key lands in
    // rows still carrying estimated heights.
    state.counters["opening1_ms"] = times.empty() ? 0.0 : times.front();
    state.counters["opening1_cpu_ms"] = frameCpu.empty() ? 0.0 : frameCpu.front();
    state.counters["blocks"] = double(file.tasks.size());
}

} // namespace

BENCHMARK(BM_Open)->Arg(25)->Arg(50)->Arg(100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autosave)->Arg(25)->Arg(50)->Arg(100)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{25, 50, 100}, {0, 1}})
    ->ArgNames({"pages", "paper"})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeystroke)
    ->ArgsProduct({{25, 50, 100}, {0, 1}, {1, 0}})
    ->ArgNames({"pages", "paper", "caret_shown"})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    tuneProcessHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    UiTaskRecordingApplication application(argc, argv);
    prepareToolkit();
    StartedProgram program;
    startedProgram = &program;
    if (QApplication::palette() != OrvelTheme::light().palette()) {
        std::fputs("The program did not start in the light theme.\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
