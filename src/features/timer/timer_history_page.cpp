/*
 * Builds the screen that lists finished timer records and their trash, with search, filters,
 * paging and actions. The controls change one query state and call rebuild, which derives a filter
 * from it, watches the matching provider if the filter differs, and redraws the action buttons and
 * the body. Results from the watches schedule the same rebuild, so user input and new data end in
 * the same drawing code. Record actions run commands and report in a snack bar; their answers may
 * come after the page is closed, so they hold a guarded pointer to it.
 */
#include "features/timer/timer_history_page.h"

#include "application/timer_history/timer_history_commands.h"
#include "features/shared/widgets/breakpoint_row.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/texts/error_text.h"
#include "features/shared/widgets/outlined_dropdown.h"
#include "features/shared/document/text_styles.h"
#include "features/timer/timer_history_list.h"
#include "features/timer/timer_history_query.h"
#include "features/timer/timer_question.h"
#include "features/timer/timer_record_editor.h"
#include "features/timer/timer_recovery_dialog.h"
#include "providers/command_providers.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/focus_timer_recovery_host.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_route_keys.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr int kFiltersInOneRow = 720;
constexpr std::chrono::milliseconds kHistoryMessageDuration = 4000ms;
// The type drop-down lists these in this order after its entry for all types, so entry i stands
// for kTypeChoices[i - 1]: entry 2 is routine.
constexpr TimerRecordType kTypeChoices[] = {TimerRecordType::task,        TimerRecordType::routine,
                                            TimerRecordType::category,    TimerRecordType::creatorIdea,
                                            TimerRecordType::creatorTask, TimerRecordType::creatorPlatform};
// Here the drop-down index is used directly, with no entry in front. Its first entry is shown at
// the start without a report, so the state has to begin with the same range.
constexpr TimerRange kRangeChoices[] = {TimerRange::all, TimerRange::today, TimerRange::sevenDays,
                                        TimerRange::thirtyDays};

// A drop-down of fixed entries that reports the index chosen.
class ChoiceDropdown : public OutlinedDropdown {
public:
    ChoiceDropdown(const QString &key, OrvelIcon icon, const QStringList &entries, std::function<void(int)> picked)
        : OutlinedDropdown(Look{.leading = icon}), _picked(std::move(picked))
    {
        setObjectName(key);
        addItems(entries);
        showEntry(0);
        setMinimumWidth(170);
        setFixedHeight(40);
    }

protected:
    void chosen(int index) override
    {
        // Shown before it is reported, so the drop-down already displays the choice while the page
        // rebuilds.
        showEntry(index);
        _picked(index);
    }

private:
    std::function<void(int)> _picked;
};

// The parent lends its palette for the icon colour and nothing else; the button gets a parent when
// a layout of a widget takes it in.
QPushButton *textButton(const QString &key, const QString &text, OrvelIcon icon, QWidget *parent)
{
    auto *button = new QPushButton(orvelIcon(icon, parent->palette().color(QPalette::ButtonText)), text);
    button->setObjectName(key);
    button->setFlat(true);
    return button;
}

// The question before a record action; `confirmed` runs only for the confirm button.
void confirmTimerAction(QWidget *page, const QString &title, const QString &message, const QString &confirmText,
                        std::function<void()> confirmed)
{
    askTimerQuestion(page, u"timer-history-confirm"_s, title, message, confirmText,
                     [confirmed = std::move(confirmed)](bool yes) {
                         if (yes)
                             confirmed();
                     });
}

} // namespace

// Holds the query state, the watches and the widgets of the page. The page owns it, so the
// reference back to the page stays valid for its lifetime; the container must outlive it as well.
struct TimerHistoryPage::Impl {
    Impl(TimerHistoryPage &page, const ProviderContainer &container);

    void rebuild();
    void watchQuery(const TimerHistoryFilter &filter);
    void showAction();
    void showBody();
    void resetAndRebuild();
    void refresh();
    void openEditor(std::optional<TimerHistoryEntry> entry);
    void pressed(int row, int button);
    void moveToTrash(const TimerHistoryEntry &entry);
    void restore(qint64 trashId);
    void permanentlyDelete(qint64 trashId);
    void emptyTrash();
    void report(const std::optional<QString> &failure, const QString &success, const QString &prefix);

    TimerHistoryPage &page;
    const ProviderContainer &container;
    Clock clock;
    TimerHistoryQueryState state;
    // True while the command that empties the trash runs; it disables the button and stops a
    // second start.
    bool emptying = false;
    // Empty until the first rebuild, which makes any filter differ from it and so starts the first
    // watch.
    std::optional<TimerHistoryFilter> watchedFilter;
    // Of these two, just the one for the current mode is watched; watchQuery clears both before it
    // starts one.
    WatchedValue<std::vector<TimerHistoryEntry>> history;
    WatchedValue<std::vector<TimerTrashEntry>> trash;
    // A look at a single trash entry, without search, type or range. It tells whether there is
    // anything to empty even when the chosen filters hide every entry; it exists in trash mode
    // only.
    std::optional<WatchedValue<std::vector<TimerTrashEntry>>> probe;
    // The generation of the watched value that the model was last filled from, with 0 for none
    // since the watch began. A loaded value whose generation was 0 would not reach the model.
    quint64 shownGeneration = 0;
    RebuildScheduler rebuilds{[this] { rebuild(); }};

    QPushButton *add = nullptr;
    QPushButton *empty = nullptr;
    QLineEdit *search = nullptr;
    QAction *clear = nullptr;
    QStackedWidget *body = nullptr;
    BusyCircle *loading = nullptr;
    QWidget *error = nullptr;
    QLabel *errorText = nullptr;
    QScrollArea *content = nullptr;
    TimerHistoryModel *model = nullptr;
    FittedListView *list = nullptr;
    QWidget *emptyState = nullptr;
    OrvelIconLabel *emptyIcon = nullptr;
    QLabel *emptyText = nullptr;
    QPushButton *newer = nullptr;
    QLabel *pageLabel = nullptr;
    QPushButton *older = nullptr;
    QPushButton *latest = nullptr;
};

// Builds the widgets first and joins them to the page's layout at the end. The clock is copied
// once from the timer environment and then asked at each rebuild.
TimerHistoryPage::Impl::Impl(TimerHistoryPage &owner, const ProviderContainer &reader)
    : page(owner), container(reader), clock(reader.read(focusTimerEnvironmentProvider).clock)
{
    const QColor ink = page.palette().color(QPalette::ButtonText);
    auto *title = new QLabel(u"Kronometre kayıtları"_s);
    title->setObjectName(u"timer-history-title"_s);
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);
    add = new QPushButton(orvelIcon(OrvelIcon::add, OrvelTheme::onPrimary()), u"Manuel kayıt"_s);
    add->setObjectName(u"timer-history-add"_s);
    styleFilledDialogAction(*add, false);
    empty = new QPushButton(orvelIcon(OrvelIcon::deleteForever, ink), u"Çöpü boşalt"_s);
    empty->setObjectName(u"timer-history-empty-trash"_s);
    QObject::connect(add, &QPushButton::clicked, &page, [this] { openEditor(std::nullopt); });
    QObject::connect(empty, &QPushButton::clicked, &page, [this] { emptyTrash(); });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(add);
    titleRow->addWidget(empty);

    search = new QLineEdit;
    search->setObjectName(u"timer-history-search"_s);
    search->setPlaceholderText(u"Kayıt, kategori veya not ara"_s);
    search->setMinimumHeight(40);
    search->addAction(orvelIcon(OrvelIcon::search, page.palette().color(QPalette::PlaceholderText)),
                      QLineEdit::LeadingPosition);
    clear = search->addAction(orvelIcon(OrvelIcon::close, page.palette().color(QPalette::PlaceholderText)),
                              QLineEdit::TrailingPosition);
    clear->setObjectName(u"timer-history-search-clear"_s);
    clear->setToolTip(u"Aramayı temizle"_s);
    // Clearing changes the text, which sends textChanged below, so this action needs no rebuild of
    // its own.
    QObject::connect(clear, &QAction::triggered, search, &QLineEdit::clear);
    QObject::connect(search, &QLineEdit::textChanged, &page, [this](const QString &text) {
        state.search = text;
        resetAndRebuild();
    });

    QStringList types{u"Tüm türler"_s};
    for (const TimerRecordType type : kTypeChoices)
        types << label(type);
    auto *type = new ChoiceDropdown(u"timer-history-type"_s, OrvelIcon::label, types, [this](int index) {
        // Entry 0 lifts the type filter; the others are shifted by one against kTypeChoices.
        state.recordType = index == 0 ? std::nullopt : std::optional(kTypeChoices[index - 1]);
        resetAndRebuild();
    });
    QStringList ranges;
    for (const TimerRange range : kRangeChoices)
        ranges << label(range);
    auto *range = new ChoiceDropdown(u"timer-history-range"_s, OrvelIcon::dateRange, ranges, [this](int index) {
        state.range = kRangeChoices[index];
        resetAndRebuild();
    });
    auto *modes = new QWidget;
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto *modeGroup = new QButtonGroup(modes);
    int modeId = 0;
    for (const auto &[key, text, icon] : {std::tuple{u"timer-history-mode-records"_s, u"Kayıtlar"_s, OrvelIcon::history},
                                          std::tuple{u"timer-history-mode-trash"_s, u"Çöp kutusu"_s, OrvelIcon::deleteBin}}) {
        auto *segment = new QPushButton(orvelIcon(icon, ink), text);
        segment->setObjectName(key);
        segment->setCheckable(true);
        segment->setMinimumHeight(40);
        segment->setStyleSheet(u"QPushButton { border: 1px solid palette(mid); padding: 6px 12px; }"
                               "QPushButton:checked { background: %1; }"_s.arg(
                                   mixColors(page.palette().color(QPalette::Base), OrvelTheme::primary(), 0.28).name()));
        modeGroup->addButton(segment, modeId++);
        modeRow->addWidget(segment);
    }
    modeGroup->button(0)->setChecked(true);
    QObject::connect(modeGroup, &QButtonGroup::idClicked, &page, [this](int id) {
        // A click on the segment already checked also arrives here. Returning early keeps the
        // current page instead of jumping back to the first.
        if (state.trash == (id == 1))
            return;
        state.trash = id == 1;
        resetAndRebuild();
    });
    auto *controls = new QWidget;
    controls->setObjectName(u"timer-history-filter-controls"_s);
    auto *flow = new ChipFlowLayout(controls, 8, 8);
    for (QWidget *control : {static_cast<QWidget *>(type), static_cast<QWidget *>(range), modes})
        flow->addWidget(control);
    // Side by side, the controls keep their one line.
    auto *filters = new BreakpointRow(
        {{.widget = search, .wideStretch = 1}, {.widget = controls, .wideWidth = controls->sizeHint().width()}}, 8);
    filters->setObjectName(u"timer-history-filters"_s);
    filters->followOwnWidth(kFiltersInOneRow);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);

    body = new QStackedWidget;
    loading = new BusyCircle(32);
    // showBody reaches this box as the parent of the busy circle, so the circle has to stay its
    // direct child.
    auto *loadingBox = new QWidget;
    (new QVBoxLayout(loadingBox))->addWidget(loading, 0, Qt::AlignCenter);
    error = new QWidget;
    error->setObjectName(u"timer-history-error"_s);
    auto *errorColumn = new QVBoxLayout(error);
    errorText = new QLabel;
    errorText->setObjectName(u"timer-history-error-text"_s);
    errorText->setWordWrap(true);
    errorText->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(orvelIcon(OrvelIcon::restart, ink), u"Yeniden dene"_s);
    retry->setObjectName(u"timer-history-retry"_s);
    // Retrying needs refresh, not just rebuild: with the filter unchanged, a rebuild would keep
    // the watch and its failure.
    QObject::connect(retry, &QPushButton::clicked, &page, [this] { refresh(); });
    errorColumn->addStretch(1);
    errorColumn->addWidget(errorText);
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);

    model = new TimerHistoryModel(&page);
    list = createTimerHistoryList(model, [this](int row, int button) { pressed(row, button); });
    list->setObjectName(u"timer-history-list"_s);
    emptyState = new QWidget;
    emptyState->setObjectName(u"timer-history-empty"_s);
    auto *emptyColumn = new QVBoxLayout(emptyState);
    emptyIcon = new OrvelIconLabel(OrvelIcon::history, ThemeInk::mutedText, 48);
    emptyText = new QLabel;
    emptyText->setObjectName(u"timer-history-empty-text"_s);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    newer = textButton(u"timer-history-newer"_s, u"Daha yeni"_s, OrvelIcon::back, &page);
    pageLabel = new QLabel;
    pageLabel->setObjectName(u"timer-history-page"_s);
    older = textButton(u"timer-history-older"_s, u"Daha eski"_s, OrvelIcon::forward, &page);
    latest = textButton(u"timer-history-latest"_s, u"En yeniye dön"_s, OrvelIcon::restart, &page);
    // Dropping the last cursor returns to the page before it. The first entry stays, so a press on
    // the newest page changes nothing.
    QObject::connect(newer, &QPushButton::clicked, &page, [this] {
        if (state.pages.size() > 1)
            state.pages.pop_back();
        rebuild();
    });
    QObject::connect(older, &QPushButton::clicked, &page, [this] {
        // The cursor of the last card shown; the record after it opens the next page.
        if (model->rowCount() == 0)
            return;
        // Counted from the model, since the loaded list can be one page plus surplus. With a page
        // size of N and N + 1 records loaded, this is N - 1, the last visible card; taking the
        // last loaded record would skip one between pages.
        const auto last = std::size_t(model->rowCount() - 1);
        state.pages.push_back(state.trash ? trash.value()->at(last).cursor() : history.value()->at(last).cursor());
        rebuild();
    });
    // Going back to the newest page also reloads the data, unlike stepping there with the newer
    // button.
    QObject::connect(latest, &QPushButton::clicked, &page, [this] { refresh(); });
    auto *pager = new QHBoxLayout;
    pager->addStretch(1);
    for (QWidget *part : {static_cast<QWidget *>(newer), static_cast<QWidget *>(pageLabel),
                          static_cast<QWidget *>(older), static_cast<QWidget *>(latest)})
        pager->addWidget(part);
    pager->addStretch(1);
    auto *listPage = new QWidget;
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 8, 0, 16);
    listColumn->addWidget(list);
    listColumn->addWidget(emptyState, 1);
    listColumn->addLayout(pager);
    listColumn->addStretch(1);
    content = new QScrollArea;
    content->setObjectName(u"timer-history-scroll"_s);
    content->setFrameShape(QFrame::NoFrame);
    content->setWidgetResizable(true);
    content->setWidget(listPage);
    body->addWidget(loadingBox);
    body->addWidget(error);
    body->addWidget(content);

    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 16, 24, 0);
    column->setSpacing(12);
    column->addLayout(titleRow);
    column->addWidget(filters);
    column->addWidget(divider);
    column->addWidget(body, 1);
    // Has to come last: it reads the search field, the model, the body and the pager, all created
    // above.
    rebuild();
}

// The one path from state to screen. It may run at any time and as often as wanted, since the
// watch is renewed only for a new filter and the model is refilled only for a new generation.
void TimerHistoryPage::Impl::rebuild()
{
    // This run covers whatever a waiting one would have done, so the waiting one is dropped.
    rebuilds.cancel();
    clear->setVisible(!search->text().isEmpty());
    // The clock is read afresh, so a filter that depends on the present moment can differ from the
    // last one though no control was touched.
    const TimerHistoryFilter filter = timerHistoryFilter(state, clock());
    // Without this test each result would schedule a rebuild that throws the result away and asks
    // again, without end.
    if (filter != watchedFilter)
        watchQuery(filter);
    // Started once on entering the trash and kept while filters change there, as it does not
    // depend on them; leaving the trash drops it.
    if (state.trash && !probe) {
        probe.emplace();
        probe->watch(container, timerTrashProvider(TimerHistoryFilter{.trash = true, .limit = 1}),
                     [this] { rebuilds.schedule(); });
    } else if (!state.trash) {
        probe.reset();
    }
    showAction();
    showBody();
}

// Moves the page to another query. The caller compares filters first, because a call with the same
// filter would still discard the loaded list.
void TimerHistoryPage::Impl::watchQuery(const TimerHistoryFilter &filter)
{
    // A fresh watch, so the list of another query never stands in while this one loads.
    history = {};
    trash = {};
    if (filter.trash)
        trash.watch(container, timerTrashProvider(filter), [this] { rebuilds.schedule(); });
    else
        history.watch(container, timerHistoryProvider(filter), [this] { rebuilds.schedule(); });
    watchedFilter = filter;
    // Generations belong to a watch, so a number from the old one means nothing for the new.
    // Without the reset an equal number would leave the old cards standing.
    shownGeneration = 0;
    // The new list is read from its top, not from where the old one was scrolled to.
    content->verticalScrollBar()->setValue(0);
}

// Called by rebuild, and directly by emptyTrash to show the busy state before its command runs.
void TimerHistoryPage::Impl::showAction()
{
    add->setVisible(!state.trash);
    empty->setVisible(state.trash);
    // While the probe is loading or has failed, the trash counts as holding nothing and the button
    // stays disabled.
    const bool holdsRecords = probe && probe->hasValue() && !probe->value()->empty() && !probe->error();
    empty->setEnabled(holdsRecords && !emptying);
    const QColor ink = page.palette().color(QPalette::ButtonText);
    empty->setIcon(emptying ? QIcon(busyCirclePixmap(18, 2, OrvelTheme::primary())) : orvelIcon(OrvelIcon::deleteForever, ink));
}

// Chooses between error, busy circle and content, in that order, from the watch of the current
// mode alone.
void TimerHistoryPage::Impl::showBody()
{
    const std::exception_ptr failed = state.trash ? trash.error() : history.error();
    const bool refreshing = state.trash ? trash.isRefreshing() : history.isRefreshing();
    const bool loaded = state.trash ? trash.hasValue() : history.hasValue();
    // A failure is held back while a new attempt runs, so after a retry the page shows the busy
    // circle, or the earlier list if there is one.
    if (failed && !refreshing) {
        // The function needs its namespace here, because the label member of the same name hides
        // it.
        errorText->setText(u"Kronometre kayıtları yüklenemedi: "_s + orvel::errorText(failed));
        body->setCurrentWidget(error);
        return;
    }
    if (!loaded) {
        body->setCurrentWidget(loading->parentWidget());
        return;
    }
    const quint64 generation = state.trash ? trash.generation() : history.generation();
    // A rebuild that brings no new value, such as one after the probe answers, leaves the model
    // alone and spares the view a full reset.
    if (generation != shownGeneration) {
        shownGeneration = generation;
        std::vector<TimerHistoryCard> cards;
        if (state.trash) {
            // The trash id and deletion time must be filled in here: button keys and presses in
            // trash mode dereference the id.
            for (const TimerTrashEntry &row : *trash.value())
                cards.push_back({row.entry(), row.id(), row.deletedAt()});
        } else {
            for (const TimerHistoryEntry &entry : *history.value())
                cards.push_back({entry});
        }
        // Records beyond the page size are loaded to show that an older page exists. They are cut
        // from the cards but stay in the watched value.
        if (cards.size() > std::size_t(TimerHistoryQueryState::kPageSize))
            cards.erase(cards.begin() + TimerHistoryQueryState::kPageSize, cards.end());
        model->setCards(std::move(cards), state.trash);
    }
    // Taken from the watched value, not from the model, which has already been cut to the page
    // size.
    const std::size_t loadedCount = state.trash ? trash.value()->size() : history.value()->size();
    body->setCurrentWidget(content);
    const int shown = model->rowCount();
    list->setVisible(shown > 0);
    emptyState->setVisible(shown == 0);
    emptyIcon->setIcon(state.trash ? OrvelIcon::deleteBin : OrvelIcon::history, ThemeInk::mutedText);
    emptyText->setText(state.trash ? u"Çöp kutusu boş."_s : u"Bu filtrelerde süre kaydı yok."_s);
    newer->setEnabled(state.pageNumber() > 1);
    pageLabel->setText(u"Sayfa %1 · %2 kayıt"_s.arg(state.pageNumber()).arg(shown));
    // With a page size of N, N + 1 loaded records enable the button, while exactly N mean this is
    // the last page.
    older->setEnabled(loadedCount > std::size_t(TimerHistoryQueryState::kPageSize));
    latest->setVisible(state.pageNumber() > 1);
}

// The cursors collected so far belong to the previous query and would point into the wrong list,
// so a changed query starts at its first page.
void TimerHistoryPage::Impl::resetAndRebuild()
{
    state.resetPages();
    rebuild();
}

// The invalidation has to come before the rebuild and is what brings new data: if the filter is
// unchanged, rebuild keeps the existing watch. The focus time providers are renewed as well as the
// history, so what is derived from the records is worked out again.
void TimerHistoryPage::Impl::refresh()
{
    state.resetPages();
    const ProviderRef ref = container.ref();
    ref.invalidate(timerHistoryProvider, timerTrashProvider, timerRecordTargetsProvider);
    ref.bump(focusTimeSnapshotRevisionProvider);
    ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider, focusWeeklyPlanProvider);
    rebuild();
}

// An empty entry opens the editor for a new manual record, a filled one for changing that record.
// After the editor reports back, the list returns to its first page, as a changed record may have
// moved in it.
void TimerHistoryPage::Impl::openEditor(std::optional<TimerHistoryEntry> entry)
{
    const QPointer<TimerHistoryPage> alive(&page);
    showTimerRecordEditor(&page, container, {.existing = std::move(entry)}, [alive] {
        if (alive)
            alive->_impl->resetAndRebuild();
    });
}

void TimerHistoryPage::Impl::pressed(int row, int button)
{
    // A copy, because the actions below can lead to new cards being set, and a reference into the
    // model would then dangle.
    const TimerHistoryCard card = model->card(row);
    if (!state.trash && button == 0)
        openEditor(card.entry);
    else if (!state.trash)
        moveToTrash(card.entry);
    else if (button == 0)
        restore(*card.trashId);
    else
        permanentlyDelete(*card.trashId);
}

// An empty failure means success. Otherwise the prefix and the failure text are joined into one
// message.
void TimerHistoryPage::Impl::report(const std::optional<QString> &failure, const QString &success, const QString &prefix)
{
    SnackBarOverlay::of(&page).showMessage(failure ? prefix + *failure : success, kHistoryMessageDuration);
}

// The cards are not touched here; they change when the watch brings a new value. The entry is
// captured by value because the card it came from is gone once the question is answered.
void TimerHistoryPage::Impl::moveToTrash(const TimerHistoryEntry &entry)
{
    const QPointer<TimerHistoryPage> alive(&page);
    confirmTimerAction(&page, u"Kaydı çöp kutusuna taşı"_s, entry.title() + u" süre kaydı çöp kutusuna taşınsın mı?"_s,
                       u"Taşı"_s, [alive, entry] {
                           // The page can be closed while the question is open; nothing is moved
                           // then, even on a yes.
                           if (!alive)
                               return;
                           Impl &impl = *alive->_impl;
                           const auto failure = commandFailureMessage(
                               impl.container.read(timerHistoryCommandsProvider)->moveToTrash(entry));
                           // Checked again since the command itself may have led to the page being
                           // closed, and impl belongs to the page.
                           if (alive)
                               impl.report(failure, u"Süre kaydı çöp kutusuna taşındı."_s, u"Kayıt silinemedi: "_s);
                       });
}

// Runs without a question, unlike the other trash actions, since a restored record can be moved to
// the trash again.
void TimerHistoryPage::Impl::restore(qint64 trashId)
{
    const auto failure = commandFailureMessage(container.read(timerHistoryCommandsProvider)->restore(trashId));
    report(failure, u"Süre kaydı geri yüklendi."_s, u"Kayıt geri yüklenemedi: "_s);
}

// Asks first because the deletion is final. The id is held by value until the answer, so a list
// that changes meanwhile does not alter which record is meant.
void TimerHistoryPage::Impl::permanentlyDelete(qint64 trashId)
{
    const QPointer<TimerHistoryPage> alive(&page);
    confirmTimerAction(
        &page, u"Kalıcı olarak sil"_s, u"Bu işlem geri alınamaz. Süre kaydı kalıcı olarak silinsin mi?"_s,
        u"Kalıcı sil"_s, [alive, trashId] {
            if (!alive)
                return;
            Impl &impl = *alive->_impl;
            const auto failure =
                commandFailureMessage(impl.container.read(timerHistoryCommandsProvider)->permanentlyDelete(trashId));
            if (alive)
                impl.report(failure, u"Süre kaydı kalıcı olarak silindi."_s, u"Kayıt kalıcı olarak silinemedi: "_s);
        });
}

// The command takes no filter: the whole trash goes, including entries the current search or range
// hides, as the question says.
void TimerHistoryPage::Impl::emptyTrash()
{
    if (emptying)
        return;
    const QPointer<TimerHistoryPage> alive(&page);
    confirmTimerAction(
        &page, u"Kronometre çöpünü boşalt?"_s,
        u"Çöp kutusundaki bütün kronometre kayıtları kalıcı olarak silinecek. Bu işlem geri alınamaz."_s,
        u"Çöpü boşalt"_s, [alive] {
            if (!alive)
                return;
            Impl &impl = *alive->_impl;
            // Set after the yes, not when the question opens, so answering no leaves nothing to
            // undo.
            impl.emptying = true;
            impl.showAction();
            const auto failure = commandFailureMessage(impl.container.read(timerHistoryCommandsProvider)->emptyTrash());
            // Stands before the flag is cleared, as impl is destroyed along with the page.
            if (!alive)
                return;
            // Cleared ahead of the rebuild, which would otherwise draw the button as still busy.
            // This also happens after a reported failure, so the user can try again.
            impl.emptying = false;
            impl.rebuild();
            impl.report(failure, u"Kronometre çöp kutusu boşaltıldı."_s, u"Çöp kutusu boşaltılamadı: "_s);
        });
}

// _impl is assigned after the Impl constructor has returned, so code running inside that
// constructor must not reach for it through the page.
TimerHistoryPage::TimerHistoryPage(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"timer-history-page"_s);
    _impl = std::make_unique<Impl>(*this, container);
}

// Defaulted here, where Impl is a complete type; in the header the unique_ptr could not delete it.
TimerHistoryPage::~TimerHistoryPage() = default;

QWidget *createTimerHistoryScreen(const ProviderContainer &container)
{
    auto *page = new TimerHistoryPage(container);
    // The banner's review opens the dialog from the page itself, so its messages land there.
    return new FocusTimerRecoveryHost(container, page, [page, &container] { showActiveTimerRecoveryDialog(page, container); });
}

// The builder holds the container by reference, so the container must live as long as the
// workspace may call it and as long as the page it creates.
void openTimerHistory(const QWidget *context, const ProviderContainer &container)
{
    openWorkspacePage(context, [&container] { return createTimerHistoryScreen(container); }, timerHistoryRouteKey());
}

} // namespace orvel
