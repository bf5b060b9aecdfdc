/*
 * Shows the recorded time of one category and lets single entries be deleted. Three watched
 * values, the entry history, the categories and the time snapshot, each schedule the same rebuild,
 * which picks the loading, error or content view and refreshes the figures. Deleting goes through
 * the command provider, and the list on screen changes only when the watched history does. The
 * free functions at the end open the page in the workspace, either for a given category or for an
 * id looked up among the loaded categories.
 */
#include "features/categories/category_time_entries_page.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_route_keys.h"
#include "core/errors/errors.h"
#include "domain/services/category_index.h"
#include "domain/services/category_time.h"
#include "features/categories/category_time_entry_list.h"
#include "features/categories/category_tree.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/related_record_pages.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kTimeEntriesMessageDuration = 4s;
// Must agree with the number written in the limit note's text and with the number of entries the
// history delivers.
constexpr std::size_t kShownEntryLimit = 200;
constexpr int kSummaryCardIconSize = 24;

// The label is created without a parent; the stack or layout it is added to takes ownership.
QLabel *timeEntriesStateText(const QString &key, const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// A card of the page: an icon, the title over its explanation, and a figure at the end.
class CategoryTimeSummaryCard : public DashboardCard {
public:
    // The value label gets its own object name, the card's key plus "-value", so the figure can be
    // found apart from the card. It starts empty until setValue() is called.
    CategoryTimeSummaryCard(const QString &key, OrvelIcon icon, const QString &title, const QString &text, QFont figureFont)
        : _value(new QLabel)
    {
        setObjectName(key);
        _value->setObjectName(key + u"-value"_s);
        _value->setFont(figureFont);
        auto *iconLabel = new QLabel;
        iconLabel->setPixmap(orvelIconPixmap(icon, OrvelTheme::primary(), kSummaryCardIconSize));
        iconLabel->setAlignment(Qt::AlignTop);
        auto *heading = new QLabel(title);
        heading->setFont(smallTitleFont(heading->font()));
        auto *explanation = new QLabel(text);
        explanation->setWordWrap(true);
        explanation->setFont(smallBodyFont(explanation->font()));
        explanation->setForegroundRole(QPalette::PlaceholderText);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(heading);
        texts->addWidget(explanation);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        row->addWidget(iconLabel);
        // The texts take all spare width, which keeps the figure at the far end whatever its
        // length.
        row->addLayout(texts, 1);
        row->addWidget(_value, 0, Qt::AlignVCenter);
    }

    void setValue(const QString &value) { _value->setText(value); }

private:
    QLabel *_value;
};

// Holds the page's widgets and watched values. The watch callbacks and the list's delete callback
// capture `this`, so the object must stay at one address for as long as the page lives.
class CategoryTimeEntriesPage::Impl {
public:
    Impl(CategoryTimeEntriesPage &page, const ProviderContainer &container, Category category);

private:
    void _rebuild();
    QString _totalText() const;
    void _deleteEntry(const CategoryTimeEntry &entry);

    CategoryTimeEntriesPage &_page;
    const ProviderContainer &_container;
    Category _category;
    WatchedValue<CategoryTimeEntryHistory> _history;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<FocusTimeSnapshot> _snapshot;
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
    // Generation of the history last given to `_entries`; it lets a rebuild tell new entries from
    // a change in the other two values.
    quint64 _shownHistory = 0;

    QStackedWidget *_body;
    QWidget *_loading;
    QLabel *_error;
    QScrollArea *_scroll;
    CategoryTimeSummaryCard *_total;
    CategoryTimeSummaryCard *_direct;
    QLabel *_empty;
    CategoryTimeEntryModel *_entries;
    QWidget *_entryCard;
    QLabel *_limit;
};

CategoryTimeEntriesPage::Impl::Impl(CategoryTimeEntriesPage &page, const ProviderContainer &container, Category category)
    : _page(page), _container(container), _category(std::move(category))
{
    auto *title = new QLabel(_category.name() + u" · Süre kayıtları"_s);
    title->setObjectName(u"category-time-title"_s);
    title->setFont(mediumTitleFont(title->font()));
    QWidget *relatedNotes = newRelatedNotesAction(_container, NoteLinkKind::category, _category.id(), _category.name());
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(24, 10, 12, 10);
    bar->addWidget(title, 1);
    bar->addWidget(relatedNotes);

    _body = new QStackedWidget;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(_body, 1);
    // A category without an id has nothing to watch. Returning here leaves the widget pointers
    // declared after `_body` unset, which holds only because no watch is started and _rebuild() is
    // not called; code added to this path must not touch them.
    if (!_category.id()) {
        _body->addWidget(timeEntriesStateText(u"category-time-missing"_s, u"Kategori kaydı bulunamadı."_s));
        return;
    }

    _loading = new QWidget;
    _loading->setObjectName(u"category-time-loading"_s);
    (new QVBoxLayout(_loading))->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _error = timeEntriesStateText(u"category-time-error"_s);
    QFont figure = smallTitleFont(page.font());
    _total = new CategoryTimeSummaryCard(u"category-time-total"_s, OrvelIcon::accountTree,
                                 u"Kayıtlı toplam · Alt kategoriler dahil"_s,
                                 u"Görev, rutin ve doğrudan kategori sürelerinin toplamı. Devam eden oturum, durdurulup "
                                 "kaydedilince eklenir. Alt kategori toplamlarını buna ayrıca eklemeyin."_s,
                                 figure);
    // The card takes its font by value, so enlarging `figure` now affects the direct figure and
    // leaves the total's font as it was.
    figure.setPixelSize(22);
    _direct = new CategoryTimeSummaryCard(u"category-time-direct"_s, OrvelIcon::timer, u"Doğrudan kategori süresi"_s,
                                  u"Yukarıdaki toplamın içindeki, yalnız bu kategoriye doğrudan tutulan kayıtlar "
                                  "aşağıdadır. Görev ve rutin kayıtları kendi ayrıntı sayfalarından yönetilir."_s,
                                  figure);
    _empty = timeEntriesStateText(u"category-time-empty"_s, u"Doğrudan kategori süre kaydı bulunmuyor."_s);
    // Owned by the page and not by the list, which only refers to it.
    _entries = new CategoryTimeEntryModel(&page);
    FittedListView *list = createCategoryTimeEntryList(_entries, [this](const CategoryTimeEntry &entry) {
        _deleteEntry(entry);
    });
    list->setObjectName(u"category-time-entry-list"_s);
    _entryCard = new DashboardCard;
    (new QVBoxLayout(_entryCard))->addWidget(list);
    _entryCard->layout()->setContentsMargins(0, 4, 0, 4);
    _limit = timeEntriesStateText(u"category-time-limit-note"_s,
                         u"En yeni 200 kayıt gösteriliyor. Toplam süre tüm geçmişi içerir."_s);

    auto *content = new QWidget;
    auto *parts = new QVBoxLayout(content);
    parts->setContentsMargins(24, 8, 24, 24);
    parts->setSpacing(12);
    // The casts give the braced list a single element type; without them the differing pointer
    // types would not compile.
    for (QWidget *part : {static_cast<QWidget *>(_total), static_cast<QWidget *>(_direct),
                          static_cast<QWidget *>(_empty), _entryCard, static_cast<QWidget *>(_limit)})
        parts->addWidget(part);
    parts->addStretch(1);
    _scroll = new QScrollArea;
    _scroll->setObjectName(u"category-time-scroll"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so the wrapped explanations reflow instead of
    // being cut off at the side.
    _scroll->setWidgetResizable(true);
    _scroll->setWidget(content);
    // A stacked widget shows the first widget it is given, so the loading state comes first.
    for (QWidget *state : {_loading, static_cast<QWidget *>(_error), static_cast<QWidget *>(_scroll)})
        _body->addWidget(state);

    const qint64 id = *_category.id();
    // The id is certain to be present here because of the early return above. Each callback only
    // schedules, so the rebuild does not run inside the notification itself.
    _history.watch(container, categoryTimeEntryHistoryProvider(id), [this] { _rebuilds.schedule(); });
    _categories.watch(container, categoriesProvider, [this] { _rebuilds.schedule(); });
    _snapshot.watch(container, focusTimeSnapshotProvider, [this] { _rebuilds.schedule(); });
    // Fills the page at once from whatever the watched values already hold, without waiting for a
    // first change.
    _rebuild();
}

// The total needs both the category tree and the directly booked seconds, so it has a text of its
// own while either is absent. Values are tested before errors: when both are there, a figure is
// shown even if one of them also reports an error. The history does not matter here, so a total
// that failed to load leaves the entries below it usable.
QString CategoryTimeEntriesPage::Impl::_totalText() const
{
    if (_categories.hasValue() && _snapshot.hasValue()) {
        const std::map<qint64, qint64> totals =
            aggregateCategoryTotals(*_categories.value(), _snapshot.value()->directSecondsByCategory());
        return formatCategoryTime(valueOr(totals, *_category.id()));
    }
    if (_categories.error() || _snapshot.error())
        return u"Yüklenemedi"_s;
    return u"Yükleniyor…"_s;
}

void CategoryTimeEntriesPage::Impl::_rebuild()
{
    // This run reads the current values, so a rebuild still waiting would only repeat it.
    _rebuilds.cancel();
    // An error counts only once no refresh is running. During a retry the page falls through to
    // the loading view or, if a value is there, to the content.
    if (_history.error() && !_history.isRefreshing()) {
        _error->setText(u"Süre kayıtları yüklenemedi: "_s + describeError(_history.error()));
        _body->setCurrentWidget(_error);
        return;
    }
    if (!_history.hasValue()) {
        _body->setCurrentWidget(_loading);
        return;
    }
    _body->setCurrentWidget(_scroll);
    _total->setValue(_totalText());
    const CategoryTimeEntryHistory &history = *_history.value();
    // Taken from the history's own total, not summed from the listed entries, because the list can
    // stop at 200.
    _direct->setValue(formatCategoryTime(history.totalSeconds));
    // A model reset drops the view's selection and current row, so it is done only for a new
    // history; a changed category name or snapshot leaves the list alone.
    if (_shownHistory != _history.generation()) {
        _shownHistory = _history.generation();
        _entries->setEntries(history.entries);
    }
    // Exactly one of the empty text and the entry card is visible.
    _empty->setVisible(history.entries.empty());
    _entryCard->setVisible(!history.entries.empty());
    // A full list cannot tell whether older entries exist, so 200 entries show the note and 199 do
    // not.
    _limit->setVisible(history.entries.size() >= kShownEntryLimit);
}

// Asks first and deletes only on a yes. An entry without an id is ignored, as the command needs
// one.
void CategoryTimeEntriesPage::Impl::_deleteEntry(const CategoryTimeEntry &entry)
{
    if (!entry.id())
        return;
    // The answer may come after the page has been closed, so the callback tests this pointer
    // before it uses anything reached through `this`.
    const QPointer<CategoryTimeEntriesPage> page(&_page);
    const TaskConfirmation question{
        .name = u"category-time-entry-delete"_s,
        .title = u"Süre kaydı silinsin mi?"_s,
        .text = u"Bu doğrudan kategori kronometre kaydı kalıcı olarak silinecek."_s,
        .confirmText = u"Sil"_s,
    };
    // Copied out because `entry` refers into the model, whose entries may be replaced while the
    // question is open.
    const qint64 id = *entry.id();
    showTaskConfirmation(&_page, question, [this, page, id](bool confirmed) {
        if (!confirmed || !page)
            return;
        // Only a failure is reported here; after a success there is nothing to update by hand.
        if (const auto failure = _container.read(timeEntryCommandsProvider)->deleteCategoryEntry(id).failure())
            SnackBarOverlay::of(&_page).showMessage(u"Süre kaydı silinemedi: "_s + failure->message, kTimeEntriesMessageDuration);
    });
}

CategoryTimeEntriesPage::CategoryTimeEntriesPage(const ProviderContainer &container, Category category, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"category-time-entries-page"_s);
    _impl = std::make_unique<Impl>(*this, container, std::move(category));
}

// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares that class.
CategoryTimeEntriesPage::~CategoryTimeEntriesPage() = default;

void openCategoryTimeEntriesPage(QWidget *context, const ProviderContainer &container, const Category &category,
                                 std::function<void()> closed)
{
    // The factory captures the container by address, so the container itself is not copied, and
    // the category by value, so the caller's reference need not live until the page is built.
    const ProviderContainer *const shared = &container;
    openWorkspacePage(
        context, [shared, category] { return new CategoryTimeEntriesPage(*shared, category); },
        categoryTimeRouteKey(category.id().value_or(0)), [closed = std::move(closed)](std::exception_ptr) {
            if (closed)
                closed();
        });
}

// Works only with what is loaded at this moment: it returns false when the categories have no
// value yet or the id is not among them, and does not wait or try again. True means the page was
// asked to open.
bool openLinkedCategoryPage(QWidget *context, const ProviderContainer &container, qint64 categoryId)
{
    const AsyncValue<std::vector<Category>> categories = container.read(categoriesProvider);
    if (!categories.hasValue())
        return false;
    // The id is wrapped in an optional to match what Category::id returns, so a category without
    // an id can never match. `found` points into the local `categories`, which outlives the call
    // below.
    const auto found = std::ranges::find(categories.value(), std::optional(categoryId), &Category::id);
    if (found == categories.value().end())
        return false;
    openCategoryTimeEntriesPage(context, container, *found);
    return true;
}

} // namespace orvel
