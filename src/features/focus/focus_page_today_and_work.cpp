/*
 * Works out what the panels show of the running timer and hands each panel its part. setInputs
 * stores the page's values, gives the candidates to the two candidate panels and then draws; each
 * timer update draws again from the stored values. Both ways go through _show, which has
 * focusLiveBlock compute today's rows, the chains and the work time. Sections and chains are
 * passed on only when they differ from the last ones shown. Candidates are not part of that pass
 * and change only through setInputs.
 */
#include "features/focus/focus_page_today_and_work.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "ui/widgets/measured_label.h"
#include "domain/services/live_entry_overlays.h"
#include "domain/services/today_focus_chains.h"
#include "domain/services/today_focus_time_builder.h"
#include "domain/services/work_time_live_overlay.h"
#include "features/focus/chain/focus_chain_panel.h"
#include "features/focus/focus_shared_panels.h"
#include "features/focus/work_time/focus_work_time_sections.h"
#include "features/shared/document/text_styles.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

// Works from its arguments alone and keeps nothing between calls. The stored entries are read, and
// the live session goes into new lists, so running it each second does not add the session to the
// stored values.
FocusLiveBlock focusLiveBlock(const FocusPageInputs &inputs, const TaskIndex &tasks, const FocusTimerState &timer,
                              const Instant &now)
{
    const FocusTimeSnapshot &snapshot = inputs.snapshot.value();
    const std::vector<Category> &categories = inputs.allCategories.value();
    const std::vector<TimeEntry> taskEntries = taskEntriesWithLiveTimer(snapshot.todayTaskEntries(), timer);
    const std::vector<RoutineTimeEntry> routineEntries = routineEntriesWithLiveTimer(snapshot.todayRoutineEntries(), timer);
    const std::vector<CategoryTimeEntry> categoryEntries =
        categoryEntriesWithLiveTimer(snapshot.todayCategoryEntries(), timer);
    // Stays empty while the creator workspace does not count; then the rows get a null workspace
    // and the chains an empty list of creator entries.
    std::optional<CreatorWorkspace> liveCreator;
    if (const CreatorWorkspace *stored = inputs.creatorWorkspace())
        liveCreator = creatorWorkspaceWithLiveTimer(*stored, timer);
    std::vector<CreatorTimeEntry> creatorEntries;
    if (liveCreator) {
        for (const CreatorTimeEntry &entry : liveCreator->todayTimeEntriesWithLive())
            creatorEntries.push_back(entry);
    }

    FocusLiveBlock block;
    // The rows and the chains are built from the same entry lists and the same `now`, so both
    // count the live session up to the same moment. The rows take the creator workspace as a
    // whole, the chains only its entries of today.
    block.todayRows = buildTodayFocusTimeEntries({
        .tasks = inputs.tasks.value(),
        .routines = inputs.routines.value(),
        .categories = categories,
        .taskEntries = taskEntries,
        .routineEntries = routineEntries,
        .categoryEntries = categoryEntries,
        .creatorWorkspace = liveCreator ? &*liveCreator : nullptr,
        .now = now,
        .taskIndex = &tasks,
    });
    block.chains = buildTodayFocusChains({
        .categories = categories,
        .categoryEntries = categoryEntries,
        .creatorEntries = creatorEntries,
        .routineEntries = routineEntries,
        .routines = inputs.routines.value(),
        .taskEntries = taskEntries,
        .tasks = inputs.tasks.value(),
        .now = now,
        .taskIndex = &tasks,
    });
    // The overlay gets the timer and the stored workspace, not `liveCreator`, which already has
    // the live session in it.
    block.workTimeSections =
        workTimeSummaryWithLiveTimer(inputs.derived.value().workTime, categories, timer, inputs.creatorWorkspace())
            .sections();
    return block;
}

// `start` and `onOpenTarget` are copied into each panel and not moved, since more than one panel
// needs them.
FocusTodayAndWork::FocusTodayAndWork(const ProviderContainer &container, FocusCandidateStart start,
                                     FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _container(container), _clock(container.read(focusTimerEnvironmentProvider).clock),
      _taskIndex(container),
      _today(new TodayFocusPanel(container, start, onOpenTarget, this)),
      _prioritization(new FocusPrioritizationPanel(container, start, onOpenTarget, this)),
      _subtitle(new MeasuredLabel({}, this)), _note(new MeasuredLabel({}, this)),
      _workTime(new FocusWorkTimeSections(onOpenTarget, this)),
      _chains(new FocusChainPanel(onOpenTarget, this))
{
    // The parts are made under the block, so each is styled once, where it stays.
    setObjectName(u"focus-today-and-work"_s);
    QLabel *heading = sectionHeading(u"Çalışma süresi"_s, u"focus-work-time-heading"_s);
    _subtitle->setObjectName(u"focus-work-time-subtitle"_s);
    _subtitle->setForegroundRole(QPalette::PlaceholderText);
    _note->setObjectName(u"focus-work-time-note"_s);
    _note->setText(u"Bir fikir birden fazla platforma bağlıysa süresi platformlar arasında paylaşılır; her kronometre "
                   u"kaydı yalnızca bir kez sayılır."_s);
    _note->setWordWrap(true);
    _note->setFont(smallBodyFont(_note->font()));
    _note->setForegroundRole(QPalette::PlaceholderText);
    _note->setContentsMargins(0, 3, 0, 0); // the gap above the note goes with it

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_today);
    column->addSpacing(24);
    column->addWidget(_prioritization);
    column->addSpacing(24);
    column->addWidget(heading);
    column->addSpacing(3);
    column->addWidget(_subtitle);
    column->addWidget(_note);
    column->addSpacing(10);
    column->addWidget(_workTime);
    column->addSpacing(20);
    column->addWidget(_chains);

    // Comes last, when every panel that _show writes to exists. An update before the first
    // setInputs finds no inputs and returns.
    _display = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) { _show(timer); });
}

FocusTodayAndWork::~FocusTodayAndWork() = default;

void FocusTodayAndWork::setInputs(FocusPageInputs inputs, std::vector<FocusCandidate> today,
                                  std::vector<FocusCandidate> ranked)
{
    // Taken before `inputs` is moved from; the texts and both candidate panels below use it.
    const bool creator = inputs.creatorEnabled;
    _inputs = std::move(inputs);
    _today->setCandidates(std::move(today), creator);
    _prioritization->setCandidates(std::move(ranked), creator);
    _subtitle->setText(creator ? u"Kategori hiyerarşisi ve platform dağılımı"_s : u"Kategori hiyerarşisi"_s);
    _note->setVisible(creator);
    // Needs `_inputs` stored, or it would return without drawing. It reads the current timer, so
    // the new values do not wait for a tick.
    _show(_container.read(focusTimerDisplayProvider));
}

void FocusTodayAndWork::_show(const FocusTimerState &timer)
{
    if (!_inputs)
        return;
    // The index is asked for with the same tasks the block is built from, so that rows and chains
    // look tasks up in the list they are given.
    FocusLiveBlock block = focusLiveBlock(*_inputs, _taskIndex.of(_inputs->tasks), timer, _clock());
    // Passed on without a test here, because the panel itself compares the rows with those it has.
    _today->setTrackedRows(std::move(block.todayRows));
    // An optional without a value differs from every list, even an empty one. So the first result
    // reaches the panel even when there are no sections, and after that only changes do; the
    // chains below follow the same rule.
    if (_shownSections != block.workTimeSections) {
        _shownSections = block.workTimeSections;
        _workTime->setSections(block.workTimeSections);
    }
    if (_shownChains != block.chains) {
        _shownChains = block.chains;
        _chains->setChains(block.chains);
    }
}

} // namespace orvel
