/*
 * Draws one routine as a card: a header, a row of chips and either a simple body for today or an
 * advanced body for a selected day. Sources, timer, selected day and completion counts arrive
 * separately, and each arrival leads to _render, which works out one set of facts and redraws only
 * the parts whose facts changed. The card changes no routine itself; clicks go out through
 * _actions and come back as new sources or counts. An advanced body is costly to build, so a
 * placeholder of fixed height takes its place until showBody is called.
 */
#include "features/routines/card/routine_card.h"

#include "providers/container/provider_container.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "core/utils/date_key.h"
#include "features/routines/card/routine_completion_progress.h"
#include "features/routines/card/routine_heatmap.h"
#include "features/routines/routine_labels.h"
#include "features/routines/card/routine_simple_body.h"
#include "features/routines/card/routine_tinted_panel.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/texts/planner_date_text.h"
#include "features/shared/planner/routine_assignment_dropdown.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/document/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kRoutineCardRadius = 14;
constexpr int kAssignmentWidth = 190;
// About the height of an advanced body with a task and no open records, so the list keeps about
// its length while most bodies wait.
constexpr int kWaitingBodyHeight = 430;

// A box whose one child is replaced whenever its part is drawn again.
QWidget *cardSection(const QString &key)
{
    auto *box = new QWidget;
    box->setObjectName(key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return box;
}

// Takes whatever the box holds out of its layout and puts the new content in; a null content
// leaves the box empty. The old widget is hidden at once because deleteLater removes it only when
// control returns to the event loop, and until then it would still be drawn.
void replaceContent(QWidget *box, QWidget *content)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater(); // it may be the sender of the click that led here
        }
        delete item;
    }
    if (content)
        layout->addWidget(content);
}

// One shared empty map, so that a card without counts can pass a reference that stays valid.
const std::map<QString, qint64> &noDayCounts()
{
    static const std::map<QString, qint64> none;
    return none;
}

QLabel *smallText(const QString &text, const QString &key = {})
{
    auto *label = new QLabel(text);
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// Builds only what both kinds of body need. The card stays without content until setSources brings
// a valid day: counts may arrive earlier, but _render returns while _today is invalid.
RoutineCard::RoutineCard(const ProviderContainer &container, qint64 routineId, RoutineCardActions actions,
                         QWidget *parent)
    : QFrame(parent), _container(container), _routineId(routineId), _actions(std::move(actions))
{
    setObjectName(u"routine-card-"_s + QString::number(routineId));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    _buildHeader();
    _chips = new QWidget;
    _chips->setObjectName(u"routine-chips"_s);
    new ChipFlowLayout(_chips);
    _chips->hide();
    _bodies = new QStackedWidget;
    // The simple body counts for _today, while the buttons of the day box count for the selected
    // day.
    _simple = new RoutineSimpleBody({
        .toggleTimer = [this] { _actions.toggleTimer(_sources.routine); },
        .addRepetition = [this] { _actions.changeCompletion(_sources.routine, _today, 1); },
        .removeRepetition = [this] { _actions.changeCompletion(_sources.routine, _today, -1); },
    });
    _bodies->addWidget(_simple);
    column->addWidget(_chips);
    column->addWidget(_bodies);
    // A change to any routine reloads every routine's counts; the cards whose counts came back
    // the same skip working out their facts again.
    _counts.watch(container, routineCompletionCountsProvider(routineId), [this] {
        if (_rendered && _counts.hasValue() && _shownCounts && *_counts.value() == *_shownCounts)
            return;
        // Without a value the remembered counts are emptied, so the next value that arrives is
        // rendered even if it equals an older one.
        _shownCounts = _counts.hasValue() ? std::optional(*_counts.value()) : std::nullopt;
        _render(false);
    });
}

RoutineCard::~RoutineCard() = default;

// Creates the header's widgets once; _renderHeader later fills and shows them. The click handlers
// read _sources.routine when they run, so they act on the routine last set and need no new
// connections after setSources.
void RoutineCard::_buildHeader()
{
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(0.14);
    auto *tile = new RoutineTintedPanel(
        {.fill = tint, .radius = 9, .centre = orvelIconPixmap(OrvelIcon::flame, OrvelTheme::primary(), 20)});
    tile->setFixedSize(36, 36);
    tile->setObjectName(u"routine-tile"_s);

    _title = new ElidedLabel;
    _title->setObjectName(u"routine-title"_s);
    _titleColumn = new QVBoxLayout;
    _titleColumn->setSpacing(2);
    _titleColumn->addWidget(_title);

    _assignment = new RoutineAssignmentDropdown([this](const QString &value) { _actions.assign(_sources.routine, value); },
                                                34);
    _assignment->setObjectName(u"routine-assignment"_s);
    _assignment->setFixedWidth(kAssignmentWidth);
    _assignment->hide();

    // Both timer buttons are made and _renderHeader shows exactly one of them, by density. That is
    // why they can share an object name.
    _denseTimer = new OrvelIconButton(OrvelIcon::play, u"Süre başlat"_s, nullptr, 30);
    _denseTimer->setObjectName(u"routine-timer"_s);
    connect(_denseTimer, &QToolButton::clicked, this, [this] { _actions.toggleTimer(_sources.routine); });
    _fullTimer = new QPushButton(u"Başlat"_s);
    _fullTimer->setObjectName(u"routine-timer"_s);
    _fullTimer->setAutoDefault(false);
    connect(_fullTimer, &QPushButton::clicked, this, [this] { _actions.toggleTimer(_sources.routine); });

    _menu = new QToolButton;
    _menu->setObjectName(u"routine-menu"_s);
    _menu->setToolTip(u"Rutin seçenekleri"_s);
    _menu->setAutoRaise(true);
    _menu->setIcon(orvelIcon(OrvelIcon::more, palette().color(QPalette::ButtonText)));
    _menu->setPopupMode(QToolButton::InstantPopup);
    // The tool button does not take ownership in setMenu, so the menu is given the button as its
    // parent to be deleted with it.
    auto *menu = new QMenu(_menu);
    menu->setObjectName(u"routine-menu-list"_s);
    QAction *settings = menu->addAction(orvelIcon(OrvelIcon::tune, palette().color(QPalette::ButtonText)),
                                        u"Gün ve hedef ayarları"_s);
    settings->setObjectName(u"settings"_s);
    connect(settings, &QAction::triggered, this, [this] { _actions.openSettings(_sources.routine); });
    QAction *remove = menu->addAction(orvelIcon(OrvelIcon::deleteBin, palette().color(QPalette::ButtonText)),
                                      u"Rutini sil"_s);
    remove->setObjectName(u"delete"_s);
    connect(remove, &QAction::triggered, this, [this] { _actions.deleteRoutine(_sources.routine); });
    _menu->setMenu(menu);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(tile, 0, Qt::AlignTop);
    row->addLayout(_titleColumn, 1);
    row->addWidget(_assignment);
    row->addWidget(_denseTimer);
    row->addWidget(_fullTimer);
    row->addWidget(_menu);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

// Passing the same sources and day again costs only the comparison. A new day alone is enough for
// a full render, as the facts and the simple body's buttons depend on it.
void RoutineCard::setSources(RoutineCardSources sources, const QDate &today)
{
    if (_rendered && sources == _sources && today == _today)
        return;
    _sources = std::move(sources);
    _today = today;
    _render(true);
}

// A timer snapshot may well leave the facts as they were, so it is passed on as no change of
// sources and _render can stop after comparing.
void RoutineCard::setTimer(const FocusTimerSnapshot &timer)
{
    _timer = timer;
    _render(false);
}

// The wish is kept in _selected, but the rest of the card reads the day from _facts.selected,
// which routineCardFacts works out from it.
void RoutineCard::selectDay(const QDate &day)
{
    _selected = day;
    _render(false);
}

// Works once; further calls return at once. Before the first render, or for a simple routine, only
// the wish is noted, and a later render builds the advanced body when one is needed.
void RoutineCard::showBody()
{
    if (_bodyWanted)
        return;
    _bodyWanted = true;
    if (_rendered && _sources.advanced)
        _render(true);
}

// True only while the placeholder is the visible page, so a card that has not been rendered or
// shows its simple body does not count as waiting.
bool RoutineCard::bodyWaits() const { return _placeholder && _bodies->currentWidget() == _placeholder; }

// The single path to the screen. It computes the new facts, compares them with those shown, stores
// them and then redraws from _facts, so the methods it calls must not run before that assignment.
// sourcesChanged forces a redraw, because the sources hold things the facts may not show, such as
// the title or the density.
void RoutineCard::_render(bool sourcesChanged)
{
    if (!_today.isValid())
        return;
    RoutineCardFacts facts = routineCardFacts(_sources, _counts.valueOr(noDayCounts()), _selected, _timer, _today);
    std::optional<qint64> runningTask = _timer.isRunning() && _timer.targetType() == TimerTargetType::task
                                            ? _timer.targetId()
                                            : std::nullopt;
    // Compared apart from the facts, since the row of the running task is marked in the list even
    // when the tasks themselves are the same.
    const bool sameTask = runningTask == _runningTaskId;
    const bool loading = _counts.isLoading();
    if (_rendered && !sourcesChanged && facts == _facts && sameTask && loading == _shownLoading)
        return;
    // These comparisons need the old facts and therefore stand before the move below. A timer
    // started on a task changes daysChanged but not recordsChanged, so the records keep their
    // widgets.
    const bool fresh = !_rendered || sourcesChanged;
    const bool daysChanged = fresh || !sameRoutineTasks(facts.dayTasks, _facts.dayTasks) || !sameTask;
    const bool recordsChanged = fresh || facts.dayRecords != _facts.dayRecords || facts.selectedKey != _facts.selectedKey;
    _shownLoading = loading;
    _facts = std::move(facts);
    _runningTaskId = runningTask;
    _rendered = true;
    _renderHeader();
    _renderChips();
    // Three cases: an advanced routine nobody has asked to see gets the placeholder, an advanced
    // one that was wanted or already built gets its body, and the rest get the simple body. An
    // advanced body once built is kept when the routine turns simple, and is shown again without
    // showBody being needed.
    if (_sources.advanced && !_advanced && !_bodyWanted) {
        _showPlaceholder();
    } else if (_sources.advanced) {
        const bool building = !_advanced;
        if (building) {
            _advanced = _buildAdvancedBody();
            _bodies->addWidget(_advanced);
        }
        _showBody(_advanced);
        _dropPlaceholder();
        _renderAdvanced();
        // A body just built has empty sections, so both lists are filled whatever the comparisons
        // said.
        if (building || daysChanged)
            _renderTasks();
        if (building || recordsChanged)
            _renderRecords();
    } else {
        _showBody(_simple);
        _dropPlaceholder();
        _simple->setDay(_sources.routine, localMidnight(_facts.today), _facts.dayCount, _facts.daySeconds,
                        _facts.running, _sources.dense);
    }
    // The card's own frame depends on the overtime facts, and redrawing the children would not
    // repaint it.
    update();
}

void RoutineCard::_showPlaceholder()
{
    if (!_placeholder) {
        _placeholder = new QWidget;
        _placeholder->setObjectName(u"routine-body-placeholder"_s);
        _placeholder->setFixedHeight(kWaitingBodyHeight);
        _bodies->addWidget(_placeholder);
    }
    _showBody(_placeholder);
}

void RoutineCard::_showBody(QWidget *body)
{
    // A stack is as tall as its tallest page: the pages not shown ask for no room, or an
    // advanced body once built would stretch the simple view.
    for (int index = 0; index < _bodies->count(); ++index) {
        QWidget *page = _bodies->widget(index);
        const QSizePolicy::Policy policy = page == body ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
    }
    _bodies->setCurrentWidget(body);
}

// Called after _showBody has made another page current. removeWidget only takes the page out of
// the stack and does not delete it, so that is done here, and the pointer is cleared because
// _showPlaceholder and bodyWaits test it.
void RoutineCard::_dropPlaceholder()
{
    if (!_placeholder)
        return;
    _bodies->removeWidget(_placeholder);
    delete _placeholder;
    _placeholder = nullptr;
}

void RoutineCard::_renderHeader()
{
    const Routine &routine = _sources.routine;
    _title->setText(routine.title());
    _title->setFont(_sources.dense ? smallTitleFont(font()) : mediumTitleFont(font()));
    _colourTitle();
    // The warning is made anew only when the signal differs from the one shown. With no overtime
    // before and none now, two empty optionals are equal and nothing happens; when overtime ends,
    // the old warning goes and none follows.
    const std::optional<OvertimeSignal> overtime = _facts.isOverTime() ? std::optional(_facts.overtime) : std::nullopt;
    if (overtime != _shownOvertime) {
        _shownOvertime = overtime;
        if (_overtime) {
            _overtime->deleteLater();
            _overtime = nullptr;
        }
        if (overtime) {
            _overtime = new OvertimeWarning(*overtime, true);
            _overtime->setObjectName(u"routine-overtime"_s);
            _titleColumn->addWidget(_overtime, 0, Qt::AlignLeft);
        }
    }
    _assignment->setVisible(_sources.advanced);
    if (_sources.advanced) {
        // Missing categories or platforms are passed on as empty lists, so the dropdown gets valid
        // lists either way.
        static const std::vector<Category> noCategories;
        static const std::vector<CreatorPlatform> noPlatforms;
        _assignment->setChoices(_sources.categories ? *_sources.categories : noCategories,
                                _sources.platforms ? *_sources.platforms : noPlatforms);
        _assignment->setAssignment(routine.categoryId(), routine.platformIds());
    }
    _denseTimer->setVisible(_sources.dense);
    _fullTimer->setVisible(!_sources.dense);
    const bool running = _facts.running;
    // A new icon asks the card for another layout: it is set only when the timer starts or stops here.
    if (running == _shownRunning)
        return;
    _shownRunning = running;
    _denseTimer->setIconKind(running ? OrvelIcon::stop : OrvelIcon::play);
    _denseTimer->setToolTip(running ? u"Durdur"_s : u"Süre başlat"_s);
    _fullTimer->setText(running ? u"Durdur"_s : u"Başlat"_s);
    _fullTimer->setIcon(orvelIcon(running ? OrvelIcon::stop : OrvelIcon::play, palette().color(QPalette::ButtonText)));
}

// Collects the wanted chips first and rebuilds the row only if their keys or texts differ from
// those shown. The icon is left out of the comparison because each key goes with one icon.
void RoutineCard::_renderChips()
{
    struct Chip {
        OrvelIcon icon;
        QString key;
        QString text;
    };
    std::vector<Chip> chips;
    const Routine &routine = _sources.routine;
    if (_facts.showsChips) {
        chips.push_back({OrvelIcon::repeat, u"routine-chip-schedule"_s, routineScheduleLabel(routine)});
        if (_facts.showsPlatformChip)
            chips.push_back({OrvelIcon::globe, u"routine-chip-platforms"_s,
                             routinePlatformChipText(routine, _facts.platformNames)});
        if (_facts.showsTargetChip)
            chips.push_back({OrvelIcon::flag, u"routine-chip-target"_s, routineCompletionTargetLabel(routine)});
    }
    std::vector<std::pair<QString, QString>> shown;
    for (const Chip &chip : chips)
        shown.emplace_back(chip.key, chip.text);
    // With no chips wanted and none shown before, this returns too, and the row stays hidden as
    // the constructor left it.
    if (shown == _shownChips)
        return;
    _shownChips = std::move(shown);
    auto *flow = static_cast<ChipFlowLayout *>(_chips->layout());
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _chips->setVisible(!chips.empty());
    for (const Chip &chip : chips)
        flow->addWidget(routineChip(chip.icon, chip.text, chip.key));
}

// Builds the lasting frame of the advanced body, once per card. It leaves the figures blank and
// the sections empty: _renderAdvanced, _renderTasks and _renderRecords fill them, so these must
// run after it.
QWidget *RoutineCard::_buildAdvancedBody()
{
    auto *body = new QWidget;
    body->setObjectName(u"routine-advanced-body"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _pills = cardSection(u"routine-stats"_s);
    auto *pills = new QWidget;
    auto *flow = new ChipFlowLayout(pills, 8, 6);
    // The order here has to match the array of figures in _renderAdvanced, which are matched to
    // the pills by position alone: the second figure is the number of repetitions, so the second
    // pill must be the one for them.
    const struct {
        OrvelIcon icon;
        QString label;
        QString key;
    } stats[] = {
        {OrvelIcon::monthCalendar, u"aktif gün"_s, u"routine-stat-active-days"_s},
        {OrvelIcon::repeat, u"tekrar"_s, u"routine-stat-repetitions"_s},
        {OrvelIcon::timer, u"toplam"_s, u"routine-stat-total"_s},
        {OrvelIcon::checklist, u"günlük görev"_s, u"routine-stat-day-tasks"_s},
    };
    for (const auto &stat : stats) {
        QWidget *pill = routineStatPill(stat.icon, QString(), stat.label, stat.key);
        // Each pill has to contain a label of this name, because _renderAdvanced writes through
        // the stored pointer without testing it.
        _statValues.push_back(pill->findChild<QLabel *>(u"routine-stat-value"_s));
        flow->addWidget(pill);
    }
    _pills->layout()->addWidget(pills);
    column->addWidget(_pills);
    _progress = new RoutineCompletionProgress(RoutineProgressSize::regular);
    column->addWidget(_progress);
    auto *caption = new QHBoxLayout;
    caption->addWidget(smallText(u"Son 365 gün"_s));
    caption->addStretch(1);
    caption->addWidget(smallText(u"Kutular tekrar sayısına göre koyulaşır"_s));
    column->addLayout(caption);
    _heatmap = new RoutineHeatmap([this](const QDate &day) { selectDay(day); });
    column->addWidget(_heatmap);
    _dayBox = cardSection(u"routine-day-box"_s);
    column->addWidget(_dayBox);
    column->addWidget(sectionHeading(u"Günün görevleri"_s, u"routine-day-tasks-heading"_s));

    _taskField = new QLineEdit;
    _taskField->setPlaceholderText(u"Bu güne görev ekle"_s);
    _taskField->setFont(smallBodyFont(_taskField->font()));
    _taskField->addAction(orvelIcon(OrvelIcon::checkBox, palette().color(QPalette::PlaceholderText)),
                          QLineEdit::LeadingPosition);
    connect(_taskField, &QLineEdit::returnPressed, this, [this] { _submitDayTask(); });
    _taskAdd = new OrvelIconButton(OrvelIcon::add, u"Günlük görev ekle"_s, nullptr, 28);
    _taskAdd->setObjectName(u"routine-task-add"_s);
    connect(_taskAdd, &QToolButton::clicked, this, [this] { _submitDayTask(); });
    _taskBusy = new BusyCircle(18);
    _taskBusy->setObjectName(u"routine-task-busy"_s);
    _taskBusy->hide();
    auto *field = new QHBoxLayout;
    field->setSpacing(6);
    field->addWidget(_taskField, 1);
    field->addWidget(_taskAdd);
    field->addWidget(_taskBusy);
    column->addLayout(field);
    _tasks = cardSection(u"routine-day-tasks"_s);
    column->addWidget(_tasks);
    _records = cardSection(u"routine-records"_s);
    column->addWidget(_records);
    _countsLoading = new QProgressBar;
    _countsLoading->setObjectName(u"routine-counts-loading"_s);
    // A range from 0 to 0 makes the bar a busy indicator without a percentage.
    _countsLoading->setRange(0, 0);
    _countsLoading->setTextVisible(false);
    _countsLoading->setFixedHeight(2);
    column->addWidget(_countsLoading);
    return body;
}

// Runs on each render that gets past the comparison in _render, and so only sets values on widgets
// that stay. Rebuilding here would take the focus and the half-typed text from the task field.
void RoutineCard::_renderAdvanced()
{
    const Routine &routine = _sources.routine;
    // The pills stay; only their figures follow the facts.
    const QString figures[] = {QString::number(_facts.activeDays), QString::number(_facts.totalRepetitions),
                               formatRoutineDuration(_facts.totalSeconds),
                               u"%1/%2"_s.arg(_facts.dayTasksDone).arg(_facts.dayTasks.size())};
    for (std::size_t stat = 0; stat < _statValues.size(); ++stat)
        _statValues[stat]->setText(figures[stat]);
    const Instant selected = localMidnight(_facts.selected);
    _progress->setProgress(routine, selected, _facts.dayCount, _facts.daySeconds);
    _heatmap->setInputs({.start = _facts.heatmapStart,
                         .end = _facts.today,
                         .routine = routine,
                         .counts = _counts.valueOr(noDayCounts()),
                         .seconds = _facts.seconds,
                         .selected = _facts.selected});
    _renderDayBox();
    // The name carries the routine and the selected day, so it changes whenever another day is
    // chosen although the field is the same widget.
    _taskField->setObjectName(u"routine-task-input-%1-%2"_s.arg(_routineId).arg(_facts.selectedKey));
    _countsLoading->setVisible(_counts.isLoading());
}

// Keeps the box and changes its texts, unless the target's mode calls for a different set of
// buttons. The rebuild must come first, since it replaces the labels written below.
void RoutineCard::_renderDayBox()
{
    const bool repetitions = _facts.targetInForce.mode() == RoutineCompletionMode::repetitions;
    // Built again only when the target's mode adds or drops the repetition buttons.
    if (_dayBoxRepetitions != repetitions) {
        _dayBoxRepetitions = repetitions;
        replaceContent(_dayBox, _buildDayBox(repetitions));
    }
    _selectedDate->setText(formatSelectedDate(localMidnight(_facts.selected), localMidnight(_facts.today)));
    const QString sessions = QString::number(_facts.dayRecords.size()) + u" oturum"_s;
    // For a repetition target it reads, say, 3 repetitions, the time spent and 2 sessions; for a
    // duration target, the time spent over the target time and the sessions.
    _selectedSummary->setText(
        repetitions ? QString::number(_facts.dayCount) + u" tekrar · "_s + formatRoutineDuration(_facts.daySeconds)
                          + u" · "_s + sessions
                    : formatRoutineDuration(_facts.daySeconds) + u" / "_s
                          + formatRoutineDuration(_facts.targetInForce.target()) + u" · "_s + sessions);
    if (repetitions) {
        // At a count of zero there is nothing to take away, so the minus button is disabled; the
        // plus button stays enabled.
        _removeRepetition->setEnabled(_facts.dayCount != 0);
        _dayCount->setText(QString::number(_facts.dayCount));
    }
}

QWidget *RoutineCard::_buildDayBox(bool repetitions)
{
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(0.08);
    QColor frame = OrvelTheme::primary();
    frame.setAlphaF(0.45);
    auto *box = new RoutineTintedPanel({.fill = tint, .outline = frame, .radius = 10});
    box->setObjectName(u"routine-selected-day"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _selectedDate = new QLabel;
    _selectedDate->setObjectName(u"routine-selected-date"_s);
    _selectedDate->setFont(smallTitleFont(_selectedDate->font()));
    _selectedSummary = smallText(QString(), u"routine-selected-summary"_s);
    texts->addWidget(_selectedDate);
    texts->addWidget(_selectedSummary);
    row->addLayout(texts, 1);
    // The previous box is about to be deleted with its buttons, so the pointers are cleared; in
    // duration mode they stay null, and _renderDayBox leaves them alone there.
    _removeRepetition = nullptr;
    _dayCount = nullptr;
    if (repetitions) {
        _removeRepetition = new OrvelIconButton(OrvelIcon::remove, u"Seçili günden bir tekrar çıkar"_s, nullptr, 30);
        _removeRepetition->setObjectName(u"routine-remove-repetition"_s);
        _dayCount = new QLabel;
        _dayCount->setObjectName(u"routine-day-count"_s);
        _dayCount->setAlignment(Qt::AlignCenter);
        _dayCount->setMinimumWidth(24);
        _dayCount->setFont(smallTitleFont(_dayCount->font()));
        auto *plus = new OrvelIconButton(OrvelIcon::add, u"Seçili güne tekrar ekle"_s, nullptr, 30);
        plus->setObjectName(u"routine-add-repetition"_s);
        // The day is read from the facts at the moment of the click, so the box need not be
        // rebuilt when another day is selected.
        connect(_removeRepetition, &QToolButton::clicked, this,
                [this] { _actions.changeCompletion(_sources.routine, _facts.selected, -1); });
        connect(plus, &QToolButton::clicked, this,
                [this] { _actions.changeCompletion(_sources.routine, _facts.selected, 1); });
        row->addWidget(_removeRepetition);
        row->addWidget(_dayCount);
        row->addWidget(plus);
    }
    return box;
}

// Builds the whole list anew, which is why _render calls it only when the tasks, the running task
// or the sources have changed. A day without tasks gets a line saying so.
void RoutineCard::_renderTasks()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_facts.dayTasks.empty())
        column->addWidget(smallText(u"Bu gün için görev yok."_s, u"routine-no-tasks"_s));
    // The test for an identity comes before the comparison: with no task running, a task without
    // one would otherwise equal the empty _runningTaskId and be drawn as running.
    for (const Task &task : _facts.dayTasks)
        column->addWidget(routineTaskRow(task, task.id() && task.id() == _runningTaskId, _actions.task));
    replaceContent(_tasks, list);
}

// Shows the day's timer records behind a toggle, closed at first; a day without records has no
// section at all. Rows are created only while the section is open.
void RoutineCard::_renderRecords()
{
    if (_facts.dayRecords.empty()) {
        replaceContent(_records, nullptr);
        return;
    }
    // Routine and day together form the key, so each day remembers whether it was opened, and
    // going to another day and back finds it as it was left.
    const QString sectionKey = u"routine-%1-%2"_s.arg(_routineId).arg(_facts.selectedKey);
    const bool open = _openRecordSections.contains(sectionKey);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *toggle = new QToolButton;
    toggle->setObjectName(u"routine-records-toggle"_s);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setText(QString::number(_facts.dayRecords.size()) + u" kronometre kaydı"_s);
    toggle->setIcon(orvelIcon(open ? OrvelIcon::expandLess : OrvelIcon::expandMore, palette().color(QPalette::ButtonText)));
    // open is the state this button was drawn with, so the click turns it round. The rebuild then
    // replaces the very button that sent the signal, which replaceContent allows for by deleting
    // it later.
    connect(toggle, &QToolButton::clicked, this, [this, sectionKey, open] {
        if (open)
            _openRecordSections.erase(sectionKey);
        else
            _openRecordSections.insert(sectionKey);
        _renderRecords();
    });
    column->addWidget(toggle);
    if (open) {
        for (const RoutineTimeEntry &entry : _facts.dayRecords)
            column->addWidget(routineRecordRow(entry, _actions.deleteTimeEntry));
    }
    replaceContent(_records, box);
}

// Text made only of spaces is ignored, and so is a second Enter while the first task is still
// being added.
void RoutineCard::_submitDayTask()
{
    const QString text = _taskField->text().trimmed();
    if (text.isEmpty() || _addingTask)
        return;
    _addingTask = true;
    _taskAdd->hide();
    _taskBusy->show();
    // Taken now and not in the deferred call, so the task lands on the day shown when it was
    // entered even if another is selected before then.
    const QDate day = _facts.selected;
    // On the next turn, so the spinner shows while the task is made.
    QTimer::singleShot(0, this, [this, day, text] {
        // The field is cleared only when the task was added; after a failure the text stays for
        // another try. The add button comes back in both cases.
        if (_actions.addTask(_sources.routine, day, text))
            _taskField->clear();
        _addingTask = false;
        _taskBusy->hide();
        _taskAdd->show();
    });
}

// The page's text colour, inherited so that a theme switch changes it; a warning's colour of
// the theme in place while the routine runs over its time.
void RoutineCard::_colourTitle()
{
    if (!_facts.isOverTime()) {
        // An empty palette removes the override set during overtime, so the label takes its
        // colours from its parent again.
        _title->setPalette(QPalette());
        return;
    }
    QPalette colors = _title->palette();
    colors.setColor(QPalette::WindowText, overtimeTextColor(*this, _facts.overtime.score()));
    _title->setPalette(colors);
}

// The warning colour is computed from the theme and then fixed on the title, so a palette change
// has to compute it again. The event can arrive before the header exists, hence the test of
// _title.
void RoutineCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && _title)
        _colourTitle();
}

void RoutineCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OrvelTheme &theme = OrvelTheme::of(palette());
    const bool over = _facts.isOverTime();
    const double stroke = over ? 2 : 1;
    painter.setPen(QPen(over ? overtimeTextColor(*this, _facts.overtime.score()) : theme.colors().outline, stroke));
    painter.setBrush(theme.colors().surface);
    // The pen is centred on the path, so the rectangle shrinks by half its width to keep the line
    // inside the card: by 1 for the overtime stroke of 2, by 0.5 for the usual stroke of 1.
    const double inset = stroke / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRoutineCardRadius,
                            kRoutineCardRadius);
}

} // namespace orvel
