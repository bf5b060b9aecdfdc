/*
 * Builds the budget page once and then refreshes its widgets from watched provider values. A
 * change of a watched value schedules a rebuild, and _rebuild reads all the values afresh and
 * shows the loading circle, the error or the month. The selected date picks the month's providers,
 * so whatever changes it must call _watchMonth and then _rebuild. The actions open a dialog, send
 * the answer to the budget commands and report the outcome in a short message, without changing
 * the lists themselves.
 */
#include "features/budget/budget_page.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "core/errors/errors.h"
#include "domain/models/money.h"
#include "features/budget/budget_all_time_balance_card.h"
#include "features/budget/budget_category_section.h"
#include "features/budget/budget_entry_editor.h"
#include "features/budget/budget_entry_list.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/budget/budget_month_picker.h"
#include "features/budget/budget_page_layout.h"
#include "features/budget/budget_subscription_editor.h"
#include "features/budget/budget_subscription_section.h"
#include "features/shared/widgets/breakpoint_row.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kBudgetMessageDuration = 4s;
// A marked tile comes to rest with a fifth of the free height above it.
constexpr double kHighlightAlignment = 0.2;

QDate budgetMonthStart(QDate date) { return QDate(date.year(), date.month(), 1); }

// Gives no text when there is no error. Unlike the check on the entries in _rebuild, it reports an
// error even while a refresh is running.
template <class T>
std::optional<QString> loadErrorText(const WatchedValue<T> &value)
{
    return value.error() ? std::optional(describeError(value.error())) : std::nullopt;
}

} // namespace

// Holds the state of the page and the widgets it updates. Its callbacks capture a plain `this`,
// which is valid only while the page lives, because the page owns this object. Callbacks that may
// be answered later therefore test a QPointer to the page first.
class BudgetPage::Impl {
public:
    Impl(BudgetPage &page, const ProviderContainer &container, std::optional<QString> highlightKey,
         std::optional<Instant> focusDate);

    void setInputs(std::optional<QString> highlightKey, std::optional<Instant> focusDate);
    void arrange(int width);

private:
    using SectionKey = std::tuple<BudgetEntryType, int, int>;

    template <class T, class P>
    void _watch(WatchedValue<T> &value, const P &provider);
    void _watchMonth();
    void _rebuild();
    void _showMonth(const std::vector<BudgetEntry> &entries);
    void _showSection(BudgetCategorySection &section, BudgetEntryType type,
                      const WatchedValue<std::vector<BudgetCategorySpending>> &totals);
    void _changeMonth(int delta);
    void _showToday();
    void _ensureHighlightVisible(bool found);
    void _scrollToMarked();

    void _loadBudgetCategories(std::function<void(std::vector<QString>)> use);
    bool _showBudgetFailure(const std::optional<ApplicationFailure> &failure);
    void _show(const QString &message);
    void _editEntry(const std::optional<BudgetEntry> &entry);
    void _deleteEntry(const BudgetEntry &entry);
    void _editSubscription(const std::optional<BudgetSubscription> &subscription);
    void _deleteSubscription(const BudgetSubscription &subscription);
    void _renameBudgetCategory(const QString &name);

    BudgetPage &_page;
    const ProviderContainer &_container;
    std::optional<QString> _highlightKey;
    std::optional<Instant> _focusDate;
    // Only its month and year decide the title, but the day is not always the first: it is today's
    // date at the start without a focus date and after "Bugün".
    QDate _selected;
    // The key that has already been scrolled to. While it equals the highlight key, rebuilds leave
    // the scroll position to the user; resetting it allows one more scroll.
    std::optional<QString> _lastHighlightHandled;
    // Holds only sections the user has toggled; a missing key means expanded.
    std::map<SectionKey, bool> _expanded;

    // The entries, the income and the spending belong to the selected month and are replaced by
    // _watchMonth. The totals, the subscriptions and the names are watched once for the life of
    // the page.
    WatchedValue<std::vector<BudgetEntry>> _entries;
    WatchedValue<BudgetEntryTotals> _totals;
    WatchedValue<std::vector<BudgetSubscription>> _subscriptions;
    WatchedValue<std::vector<QString>> _names;
    WatchedValue<std::vector<BudgetCategorySpending>> _income;
    WatchedValue<std::vector<BudgetCategorySpending>> _spending;
    // What waits for the category names: the editors open once the names have loaded or failed.
    std::vector<std::function<void(std::vector<QString>)>> _waitingForNames;
    // Watched values ask for a rebuild here instead of calling _rebuild themselves; a direct
    // _rebuild cancels the request that is still waiting.
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};

    // These pointers own nothing. The widgets are made once in the constructor, and later calls
    // only change their content and visibility.
    QScrollArea *_scroll;
    QWidget *_content;
    BreakpointRow *_controls;
    BudgetMonthPicker *_monthPicker;
    QWidget *_loading;
    QLabel *_failure;
    QWidget *_month;
    SummaryStrip *_summary;
    BudgetAllTimeBalanceCard *_allTime;
    BreakpointRow *_columns;
    BudgetCategorySection *_incomeSection;
    BudgetCategorySection *_expenseSection;
    BudgetSubscriptionSection *_subscriptionSection;
    BudgetEntryList *_entryList;
};

// The widgets are built before the first watch, because a rebuild uses nearly all of them. The
// closing _rebuild gives the page its first state without waiting for a provider to change.
BudgetPage::Impl::Impl(BudgetPage &page, const ProviderContainer &container, std::optional<QString> highlightKey,
                       std::optional<Instant> focusDate)
    : _page(page), _container(container), _highlightKey(std::move(highlightKey)), _focusDate(focusDate),
      _selected(focusDate ? budgetMonthStart(focusDate->date()) : QDate::currentDate())
{
    QPushButton *add = budgetFilledButton(OrvelIcon::add, u"Gelir veya gider ekle"_s, u"budget-add"_s);
    QObject::connect(add, &QPushButton::clicked, &page, [this] { _editEntry(std::nullopt); });
    _monthPicker = new BudgetMonthPicker([this](int delta) { _changeMonth(delta); }, [this] { _showToday(); });
    // In the wide row the month picker comes first and takes the spare width; in the narrow
    // arrangement the add button comes first.
    _controls = new BreakpointRow({{.widget = _monthPicker, .wideStretch = 1, .wideOrder = 0, .narrowOrder = 1},
                                   {.widget = add, .wideOrder = 1, .narrowOrder = 0}},
                                  12);
    _controls->setObjectName(u"budget-controls"_s);

    _loading = new QWidget;
    _loading->setObjectName(u"budget-month-loading"_s);
    (new QVBoxLayout(_loading))->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _failure = new QLabel;
    _failure->setObjectName(u"budget-month-error"_s);
    _failure->setWordWrap(true);

    _summary = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
    _summary->setObjectName(u"budget-summary"_s);
    _allTime = new BudgetAllTimeBalanceCard;
    const auto rename = [this](const QString &name) { _renameBudgetCategory(name); };
    // Makes one callback for each type. It reads _selected when the section is toggled, not when
    // the callback is made, so the state is stored under the month then on display.
    const auto remembered = [this](BudgetEntryType type) {
        return [this, type](bool expanded) { _expanded[{type, _selected.year(), _selected.month()}] = expanded; };
    };
    _incomeSection = new BudgetCategorySection(BudgetEntryType::income, rename, remembered(BudgetEntryType::income));
    _expenseSection = new BudgetCategorySection(BudgetEntryType::expense, rename, remembered(BudgetEntryType::expense));
    auto *categoryColumn = new QWidget;
    auto *categoryStack = new QVBoxLayout(categoryColumn);
    categoryStack->setContentsMargins(0, 0, 0, 0);
    categoryStack->setSpacing(12);
    categoryStack->addWidget(_incomeSection);
    categoryStack->addWidget(_expenseSection);
    // Takes the leftover height, so the sections keep to the top when the other column is taller.
    categoryStack->addStretch(1);
    _subscriptionSection = new BudgetSubscriptionSection({
        .add = [this] { _editSubscription(std::nullopt); },
        .edit = [this](const BudgetSubscription &subscription) { _editSubscription(subscription); },
        .remove = [this](const BudgetSubscription &subscription) { _deleteSubscription(subscription); },
    });
    auto *subscriptionColumn = new QWidget;
    auto *subscriptionStack = new QVBoxLayout(subscriptionColumn);
    subscriptionStack->setContentsMargins(0, 0, 0, 0);
    subscriptionStack->addWidget(_subscriptionSection);
    subscriptionStack->addStretch(1);
    _columns = new BreakpointRow({{.widget = categoryColumn, .wideStretch = 1},
                                  {.widget = subscriptionColumn, .wideStretch = 1, .wideOrder = 1, .narrowOrder = 1}},
                                 16);
    _columns->setObjectName(u"budget-columns"_s);
    _entryList = new BudgetEntryList({
        .add = [this] { _editEntry(std::nullopt); },
        .edit = [this](const BudgetEntry &entry) { _editEntry(entry); },
        .remove = [this](const BudgetEntry &entry) { _deleteEntry(entry); },
    });

    _month = new QWidget;
    _month->setObjectName(u"budget-month-content"_s);
    auto *monthColumn = new QVBoxLayout(_month);
    monthColumn->setContentsMargins(0, 0, 0, 0);
    monthColumn->setSpacing(16);
    monthColumn->addWidget(_summary);
    monthColumn->addWidget(_allTime);
    monthColumn->addWidget(_columns);
    monthColumn->addWidget(sectionHeading(u"Bu ayın kayıtları"_s, u"budget-entries-heading"_s));
    monthColumn->addWidget(_entryList);

    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(kBudgetSideMargin, 24, kBudgetSideMargin, 32);
    column->setSpacing(16);
    // Of the loading, failure and month widgets exactly one is visible after a rebuild, so they
    // share the place under the controls. The casts give the braced list a single element type,
    // which the loop needs.
    for (QWidget *part : {static_cast<QWidget *>(_controls), _loading, static_cast<QWidget *>(_failure), _month})
        column->addWidget(part);
    column->addStretch(1);
    _scroll = new QScrollArea;
    _scroll->setObjectName(u"budget-scroll"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why no horizontal scroll bar is
    // needed.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_content);
    auto *whole = new QVBoxLayout(&page);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(_scroll);

    // These values do not depend on the month, so they are watched here and not in _watchMonth.
    _watch(_totals, budgetAllTimeTotalsProvider);
    _watch(_subscriptions, budgetSubscriptionsProvider);
    // The names need a callback of their own, because editors may be waiting for them as well as
    // the page.
    _names.watch(container, budgetCategoriesProvider, [this] {
        // The names are settled once there is a value, or an error with no retry under way. After
        // an error the editors still open, with an empty list of names.
        if (_names.hasValue() || (_names.error() && !_names.isRefreshing())) {
            // The waiting list is emptied before the first callback runs, so each one runs once
            // and a callback that queues another does not disturb this loop.
            for (const auto &use : std::exchange(_waitingForNames, {}))
                use(_names.valueOr({}));
        }
        _rebuilds.schedule();
    });
    _watchMonth();
    _rebuild();
}

template <class T, class P>
void BudgetPage::Impl::_watch(WatchedValue<T> &value, const P &provider)
{
    value.watch(_container, provider, [this] { _rebuilds.schedule(); });
}

// Leaves the widgets as they are, so the callers follow it with _rebuild to show the new month or
// its loading state.
void BudgetPage::Impl::_watchMonth()
{
    // A new month shows its own values only: nothing of the month shown before stays.
    const Instant key = budgetMonthKey(_selected);
    _entries = {};
    _income = {};
    _spending = {};
    _watch(_entries, budgetEntriesProvider(key));
    _watch(_income, budgetCategoryIncomeProvider(key));
    _watch(_spending, budgetCategorySpendingProvider(key));
}

// A null focus date keeps the month on display but is still stored. Passing a date, then null,
// then the same date again therefore moves the page back to that month, even if the user has left
// it in between.
void BudgetPage::Impl::setInputs(std::optional<QString> highlightKey, std::optional<Instant> focusDate)
{
    if (focusDate && focusDate != _focusDate) {
        _lastHighlightHandled.reset();
        _selected = budgetMonthStart(focusDate->date());
        _watchMonth();
    }
    // Must compare before the new key is moved in below. With the reset, going from one key to
    // none and back to the first scrolls to the item again.
    if (highlightKey != _highlightKey)
        _lastHighlightHandled.reset();
    _highlightKey = std::move(highlightKey);
    _focusDate = focusDate;
    _rebuild();
}

// Takes the width of the whole page, margins included. The columns stand side by side from 1044,
// as 1044 - 2 * 32 = 980, and are stacked at 1043. The controls follow the planner's own limit
// instead.
void BudgetPage::Impl::arrange(int width)
{
    _controls->setWide(!isPlannerNarrow(width));
    _columns->setWide(budgetColumnsSideBySide(width));
}

void BudgetPage::Impl::_rebuild()
{
    // This run reads every current value, so a rebuild still waiting would only repeat it.
    _rebuilds.cancel();
    _monthPicker->setMonth(_selected);
    // An error during a refresh does not count as failed: the page shows the entries it has, or
    // the loading circle if it has none. Once the refresh is over, an error hides the month even
    // when older entries are still held.
    const bool failed = _entries.error() && !_entries.isRefreshing();
    _failure->setVisible(failed);
    _loading->setVisible(!failed && !_entries.hasValue());
    _month->setVisible(!failed && _entries.hasValue());
    if (failed || !_entries.hasValue()) {
        if (failed)
            _failure->setText(u"Bütçe kayıtları yüklenemedi: "_s + describeError(_entries.error()));
        // The list is shown anew once the month is back.
        _entryList->collapse();
        // Nothing below the controls is filled in this case, and the highlight is not marked as
        // handled, so it can still scroll when the entries arrive.
        return;
    }
    _showMonth(*_entries.value());
}

// Runs only when the entries have a value. The other values may still be loading or have failed,
// and each part is given that state or an empty list in their place.
void BudgetPage::Impl::_showMonth(const std::vector<BudgetEntry> &entries)
{
    const QPalette palette = _page.palette();
    const BudgetMonthFigures figures = budgetMonthFigures(entries);
    _summary->setItems({
        {OrvelIcon::wallet, u"Bakiye"_s, formatBudgetMinorUnits(figures.balance), budgetBalanceColor(palette, figures.balance)},
        {OrvelIcon::arrowDown, u"Gelir"_s, formatBudgetMinorUnits(figures.income), kBudgetGreen},
        {OrvelIcon::arrowUp, u"Gider"_s, formatBudgetMinorUnits(figures.expense), budgetErrorColor(palette)},
        {OrvelIcon::receipt, u"Kayıt"_s, QString::number(figures.count), OrvelTheme::primary()},
    });
    // The value, the error and the busy state are passed separately, so a total already known can
    // be shown while a refresh runs or after one has failed.
    _allTime->setState(_totals.hasValue() ? std::optional(*_totals.value()) : std::nullopt, _totals.error() != nullptr,
                       _totals.isLoading() || _totals.isRefreshing());
    _showSection(*_incomeSection, BudgetEntryType::income, _income);
    _showSection(*_expenseSection, BudgetEntryType::expense, _spending);

    // Static, so the reference taken below cannot outlive the fallback list.
    static const std::vector<BudgetSubscription> kNoSubscriptions;
    const std::vector<BudgetSubscription> &subscriptions = _subscriptions.valueOr(kNoSubscriptions);
    _subscriptionSection->setSubscriptions(subscriptions, _highlightKey, loadErrorText(_subscriptions));
    _entryList->setEntries(entries, _highlightKey);

    // The key is looked for in both lists, but its prefix lets it match in one only: "budget-7"
    // never marks subscription 7. An entry of another month is not found, and its key stays
    // unhandled until that month is shown.
    const bool found = std::ranges::any_of(entries, [&](const BudgetEntry &entry) { return budgetKeyMarks(_highlightKey, entry); })
                       || std::ranges::any_of(subscriptions, [&](const BudgetSubscription &subscription) {
                              return budgetKeyMarks(_highlightKey, subscription);
                          });
    _ensureHighlightVisible(found);
}

// The names are shared by both sections, so while they load or after they fail, the income and the
// expense section both show it; the totals affect their own section only.
void BudgetPage::Impl::_showSection(BudgetCategorySection &section, BudgetEntryType type,
                                    const WatchedValue<std::vector<BudgetCategorySpending>> &totals)
{
    static const std::vector<QString> kNoNames;
    static const std::vector<BudgetCategorySpending> kNoTotals;
    section.setContent({
        .selected = _selected,
        .names = _names.valueOr(kNoNames),
        .totals = totals.valueOr(kNoTotals),
        .loading = _names.isLoading() || totals.isLoading(),
        .failed = _names.error() || totals.error(),
    });
    // A month without a stored state opens expanded. Collapsing the expenses in May leaves June
    // open, and returning to May finds them collapsed again.
    const auto remembered = _expanded.find({type, _selected.year(), _selected.month()});
    section.setExpanded(remembered == _expanded.end() || remembered->second);
}

// Lands on the first of the month: from 31 May a delta of 1 gives 1 June. The watches are renewed
// before the rebuild, which would otherwise show the old entries under the new month's name.
void BudgetPage::Impl::_changeMonth(int delta)
{
    _selected = budgetMonthAfter(_selected, delta);
    _watchMonth();
    _rebuild();
}

// Reads the clock at each click, so a page left open past midnight still goes to the current day.
// The full date is kept, not the first of the month.
void BudgetPage::Impl::_showToday()
{
    _selected = QDate::currentDate();
    _watchMonth();
    _rebuild();
}

// Called at the end of each rebuild that shows a month, but scrolls once for each key. The entries
// are not among the loading checks, because this point is reached only when they have a value.
void BudgetPage::Impl::_ensureHighlightVisible(bool found)
{
    // A key that is not found is not recorded as handled, so a later rebuild that brings its item
    // still scrolls.
    if (!found || !_highlightKey || _highlightKey == _lastHighlightHandled)
        return;
    // What stands above the lists still growing would push the tile away after the scroll, so
    // the scroll waits for the rebuild that brings the last of them.
    if (_totals.isLoading() || _subscriptions.isLoading() || _names.isLoading() || _income.isLoading()
        || _spending.isLoading())
        return;
    // Recorded before the timer fires, so another rebuild in the meantime does not queue a second
    // scroll. With the page as its context, the timer drops the call if the page is destroyed
    // first.
    _lastHighlightHandled = _highlightKey;
    // Once the rebuilt page has been laid out.
    QTimer::singleShot(0, &_page, [this] { _scrollToMarked(); });
}

void BudgetPage::Impl::_scrollToMarked()
{
    // Delivers the layout requests still queued, for all receivers, so that the tile positions
    // read below are those of the rebuilt page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The scroll area may not have taken the rebuilt content's height yet; without it the
    // scroll range is still the old one and the position would be cut short.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(_scroll, &relayout);
    // The rectangle is asked for in the coordinates of the scrolled content, which are also those
    // of the scroll bar. The subscriptions are tried only when no entry tile is marked.
    std::optional<QRect> tile = _entryList->markedTileRect(_content);
    if (!tile)
        tile = _subscriptionSection->markedTileRect(_content);
    if (!tile)
        return;
    const int visible = _scroll->viewport()->height();
    QScrollBar *bar = _scroll->verticalScrollBar();
    // With a viewport of 600 and a tile of height 100 at 1000, the free height is 500, a fifth of
    // it is 100, and the bar goes to 900. The scroll bar limits the value to its range, so a tile
    // near the top simply leaves the page at 0.
    bar->setValue(int(std::lround(tile->top() - kHighlightAlignment * (visible - tile->height()))));
}

// Calls `use` at once when the names are settled, otherwise keeps it for the callback of the names
// watch. Both places must test the same condition, or a request could wait although the names are
// already there.
void BudgetPage::Impl::_loadBudgetCategories(std::function<void(std::vector<QString>)> use)
{
    if (_names.hasValue() || (_names.error() && !_names.isRefreshing())) {
        use(_names.valueOr({}));
        return;
    }
    _waitingForNames.push_back(std::move(use));
}

// Returns whether there was a failure and it was shown, so callers give their success message only
// on false.
bool BudgetPage::Impl::_showBudgetFailure(const std::optional<ApplicationFailure> &failure)
{
    if (!failure)
        return false;
    _show(failure->message);
    return true;
}

void BudgetPage::Impl::_show(const QString &message)
{
    SnackBarOverlay::of(&_page).showMessage(message, kBudgetMessageDuration);
}

// A null entry means a new one. The work goes through two waits, first for the category names and
// then for the user's answer, and the page is tested after each because it may be gone by then.
void BudgetPage::Impl::_editEntry(const std::optional<BudgetEntry> &entry)
{
    const QPointer<BudgetPage> page(&_page);
    _loadBudgetCategories([this, page, entry](std::vector<QString> names) {
        if (!page)
            return;
        showBudgetEntryEditor(&_page, names, entry, [this, page, entry](std::optional<BudgetEntryDraft> draft) {
            // No draft means that nothing is to be saved. The page is tested before any member is
            // used, and an entry being changed must have an id, or it would be stored as a new
            // one.
            if (!draft || !page || (entry && !entry->id()))
                return;
            // A changed entry keeps its id and creation time and takes everything else from the
            // draft. A new one has no id yet and is stamped with the current time.
            const BudgetEntry saved(BudgetEntryFields{
                .id = entry ? entry->id() : std::nullopt,
                .type = draft->type,
                .title = draft->title,
                .amountMinor = draft->amountMinor,
                .category = draft->category,
                .entryDate = draft->entryDate,
                .note = draft->note,
                .createdAt = entry ? entry->createdAt() : Instant::now(),
            });
            // The command gets the entry as it was before along with the new one; for an added
            // entry that is null.
            if (_showBudgetFailure(_container.read(budgetCommandsProvider)->saveEntry(saved, entry).failure()))
                return;
            if (entry)
                _show(u"Bütçe kaydı güncellendi."_s);
            else
                _show((draft->type == BudgetEntryType::income ? u"Gelir"_s : u"Gider"_s) + u" kaydı eklendi."_s);
        });
    });
}

void BudgetPage::Impl::_deleteEntry(const BudgetEntry &entry)
{
    if (!entry.id())
        return;
    const QPointer<BudgetPage> page(&_page);
    // The id is copied because the answer comes later, when the entry behind the reference may
    // have been replaced by a rebuild.
    const qint64 id = *entry.id();
    showTaskConfirmation(&_page,
                         {.name = u"budget-entry-delete"_s,
                          .title = u"Kayıt silinsin mi?"_s,
                          .text = u"“"_s + entry.title() + u"” bütçe kaydı silinecek."_s,
                          .confirmText = u"Sil"_s},
                         [this, page, id](bool confirmed) {
                             if (!confirmed || !page)
                                 return;
                             if (!_showBudgetFailure(_container.read(budgetCommandsProvider)->deleteEntry(id).failure()))
                                 _show(u"Bütçe kaydı silindi."_s);
                         });
}

// Follows the same two waits as _editEntry, with the same tests of the page after each.
void BudgetPage::Impl::_editSubscription(const std::optional<BudgetSubscription> &subscription)
{
    const QPointer<BudgetPage> page(&_page);
    _loadBudgetCategories([this, page, subscription](std::vector<QString> names) {
        if (!page)
            return;
        showBudgetSubscriptionEditor(
            &_page, names, subscription, [this, page, subscription](std::optional<BudgetSubscriptionDraft> draft) {
                // The page test stands before the first use of a member. A subscription without an
                // id cannot be changed, so its draft is dropped.
                if (!draft || !page || (subscription && !subscription->id()))
                    return;
                // As with entries, the id and the creation time survive a change, while the active
                // state comes from the draft like the other fields.
                const BudgetSubscription saved(BudgetSubscriptionFields{
                    .id = subscription ? subscription->id() : std::nullopt,
                    .name = draft->name,
                    .amountMinor = draft->amountMinor,
                    .billingCycle = draft->billingCycle,
                    .nextBillingDate = draft->nextBillingDate,
                    .category = draft->category,
                    .note = draft->note,
                    .isActive = draft->isActive,
                    .createdAt = subscription ? subscription->createdAt() : Instant::now(),
                });
                // Whether a subscription was passed in, not the result of the command, decides
                // between the "updated" and the "added" message.
                if (!_showBudgetFailure(
                        _container.read(budgetCommandsProvider)->saveSubscription(saved, subscription).failure()))
                    _show(subscription ? u"Abonelik güncellendi."_s : u"Abonelik eklendi."_s);
            });
    });
}

void BudgetPage::Impl::_deleteSubscription(const BudgetSubscription &subscription)
{
    if (!subscription.id())
        return;
    const QPointer<BudgetPage> page(&_page);
    // Copied for the later answer, as in _deleteEntry, so the callback does not hold the caller's
    // reference.
    const qint64 id = *subscription.id();
    showTaskConfirmation(&_page,
                         {.name = u"budget-subscription-delete"_s,
                          .title = u"Abonelik silinsin mi?"_s,
                          .text = u"“"_s + subscription.name() + u"” aboneliği silinecek."_s,
                          .confirmText = u"Sil"_s},
                         [this, page, id](bool confirmed) {
                             if (!confirmed || !page)
                                 return;
                             if (!_showBudgetFailure(
                                     _container.read(budgetCommandsProvider)->deleteSubscription(id).failure()))
                                 _show(u"Abonelik silindi."_s);
                         });
}

void BudgetPage::Impl::_renameBudgetCategory(const QString &name)
{
    const QPointer<BudgetPage> page(&_page);
    // The old name is captured by value, as the dialog answers after this call's reference may
    // have ended. It serves the comparison, the command and the message.
    showBudgetCategoryRenameDialog(&_page, name, [this, page, name](std::optional<QString> renamed) {
        // A change of letter case is a rename too.
        if (!renamed || *renamed == name || !page)
            return;
        if (!_showBudgetFailure(_container.read(budgetCommandsProvider)->renameCategory(name, *renamed).failure()))
            _show(u"“"_s + name + u"” kategorisi “"_s + *renamed + u"” oldu."_s);
    });
}

BudgetPage::BudgetPage(const ProviderContainer &container, std::optional<QString> highlightKey,
                       std::optional<Instant> focusDate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"budget-page"_s);
    // Made in the constructor body, when the QWidget base is complete, because the implementation
    // installs its layout on the page and reads from it.
    _impl = std::make_unique<Impl>(*this, container, std::move(highlightKey), focusDate);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
BudgetPage::~BudgetPage() = default;

void BudgetPage::setInputs(std::optional<QString> highlightKey, std::optional<Instant> focusDate)
{
    _impl->setInputs(std::move(highlightKey), focusDate);
}

// The one place where the arrangement is chosen. Qt delivers a resize event before a widget is
// first shown, so the constructor need not call arrange.
void BudgetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _impl->arrange(width());
}

} // namespace orvel
