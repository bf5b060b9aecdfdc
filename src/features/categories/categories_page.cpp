/*
 * Builds the category screen and keeps it in step with the provider container. The category list,
 * the usage counts and the focus time snapshot are watched, and a change in one of them schedules
 * a rebuild that refreshes the count, the parent picker, the tree model and the state shown in the
 * stacked body. User actions run the other way: the input field, the card controls and the drags
 * reach a handler, which runs a command read from the container. The handlers leave the tree model
 * alone, so what a card shows changes through the watched values and the timer subscription.
 */
#include "features/categories/categories_page.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "ui/widgets/desktop_workspace_header.h"
#include "ui/widgets/desktop_workspace_hint.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "features/categories/categories_page_layout.h"
#include "features/categories/category_input_field.h"
#include "features/categories/category_parent_picker.h"
#include "features/categories/category_time_entries_page.h"
#include "features/categories/category_tree_view.h"
#include "features/shared/widgets/breakpoint_row.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/planner/planner_layout.h"
#include "features/shared/planner/task_confirmation.h"
#include "services/focus_timer/focus_timer_commands.h"

#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kCategoriesMessageDuration = 4s;
constexpr int kParentPickerWidth = 280;
constexpr int kCategoriesHeaderGap = 12;

// Highest first. A new category starts at 3, the middle entry, and the card painter fills the flag
// from 4 up.
const std::vector<ChoiceMenuEntry> kPriorityEntries = {
    {u"5 · En yüksek"_s, 5}, {u"4 · Yüksek"_s, 4}, {u"3 · Normal"_s, 3}, {u"2 · Düşük"_s, 2}, {u"1 · En düşük"_s, 1},
};

// The label has no parent yet; the stacked body takes ownership when it is added there. Word wrap
// lets a long error text break instead of widening the page.
QLabel *categoriesStateText(const QString &key)
{
    auto *label = new QLabel;
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Holds the page's widgets, the watched values and the small state of the add row. The widget
// pointers are plain because Qt's parent chain owns the widgets. As a member of the page, Impl is
// destroyed first, and the QWidget base deletes the children after it.
class CategoriesPage::Impl {
public:
    Impl(CategoriesPage &page, const ProviderContainer &container);
    // The timer listener uses the model through this, so the subscriptions go before any member is
    // destroyed.
    ~Impl() { _subscriptions.clear(); }

    void focusInput() { _input->setFocus(Qt::OtherFocusReason); }

private:
    template <class T, class P>
    void _watch(WatchedValue<T> &value, const P &provider);
    void _rebuild();
    void _show(const QString &message);
    void _addCategory();
    void _control(const Category &category, CategoryCardControl control, QPoint at);
    void _toggleTimer(const Category &category);
    void _updatePriority(const Category &category, qint64 priority);
    void _openTimeEntries(const Category &category);
    void _deleteCategory(const Category &category);
    void _moveCategory(const std::optional<CategoryMove> &move);

    CategoriesPage &_page;
    const ProviderContainer &_container;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<CategoryUsageCounts> _counts;
    WatchedValue<FocusTimeSnapshot> _snapshot;
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
    // Generations of categories, counts and snapshot, in that order, as last put into the model.
    // Empty until the first build, which therefore fills everything.
    std::optional<std::array<quint64, 3>> _shownGenerations;
    std::vector<ProviderSubscription> _subscriptions;

    // Parent for the next added category; empty means top level. It is reset after a successful
    // add and when the chosen category leaves the list.
    std::optional<qint64> _selectedParent;
    // True while the create command runs, so that a second submit is ignored.
    bool _adding = false;

    CategoryInputField *_input;
    CategoryParentPicker *_picker;
    QLabel *_count;
    QStackedWidget *_body;
    QWidget *_loading;
    QLabel *_error;
    QLabel *_empty;
    CategoryTreeModel *_model;
    CategoryTreeView *_tree;
};

CategoriesPage::Impl::Impl(CategoriesPage &page, const ProviderContainer &container) : _page(page), _container(container)
{
    _input = new CategoryInputField([this] { _addCategory(); });
    // The page holds the selection, not the picker: the picker reports a choice here and is told
    // in return what to show.
    _picker = new CategoryParentPicker([this](std::optional<qint64> parent) {
        _selectedParent = parent;
        _picker->setSelected(parent);
    });
    auto *addRow = new BreakpointRow({{.widget = _input, .wideStretch = 1},
                                      {.widget = _picker, .wideWidth = kParentPickerWidth, .wideOrder = 1, .narrowOrder = 1}},
                                     kCategoriesHeaderGap);
    addRow->followOwnWidth(kPlannerNarrowWidth);

    _count = new QLabel(u"0 kategori"_s);
    _count->setObjectName(u"category-count"_s);
    auto *hint = new DesktopWorkspaceHint(u"Sıralamak için tutamacı sürükleyin. Alt kategori yapmak için klasör simgesini "
                                          "başka bir kategorinin üzerine bırakın."_s);
    hint->setObjectName(u"category-help"_s);
    auto *infoRow = new BreakpointRow(
        {{.widget = _count}, {.widget = hint, .wideStretch = 1, .wideOrder = 1, .narrowOrder = 1}}, kCategoriesHeaderGap);
    infoRow->followOwnWidth(kPlannerNarrowWidth);

    _loading = new QWidget;
    _loading->setObjectName(u"category-loading"_s);
    auto *spinning = new QVBoxLayout(_loading);
    spinning->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _error = categoriesStateText(u"category-error"_s);
    _empty = categoriesStateText(u"category-empty"_s);
    _empty->setText(u"Henüz kategori yok"_s);
    _model = new CategoryTreeModel(&page);
    _tree = new CategoryTreeView(_model);
    _tree->setObjectName(u"category-tree"_s);
    _tree->setLanesFrom(kCategoryLanesWidth);
    // Both kinds of drag end in _moveCategory(). A reorder arrives as two list positions and is
    // translated against the model's current tree, while a drop already names both categories.
    // Either translation may yield no move.
    _tree->setCallbacks({
        .control = [this](const Category &category, CategoryCardControl control,
                          QPoint at) { _control(category, control, at); },
        .reorder = [this](int oldIndex,
                          int newIndex) { _moveCategory(narrowCategoryReorder(_model->tree(), oldIndex, newIndex)); },
        .drop = [this](const Category &dragged, CategoryDragIntent intent,
                       const Category &target) { _moveCategory(categoryDropMove(dragged, intent, target)); },
    });
    // The stack's pages are chosen by pointer later on, so their order here has no meaning. The
    // casts give the loop's list one common element type.
    _body = new QStackedWidget;
    for (QWidget *state : {_loading, static_cast<QWidget *>(_error), static_cast<QWidget *>(_empty),
                           static_cast<QWidget *>(_tree)})
        _body->addWidget(state);

    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(32, 16, 32, 24);
    column->setSpacing(12);
    column->addWidget(new DesktopWorkspaceHeader(u"category"_s, addRow, infoRow));
    column->addWidget(_body, 1);

    // The shortcut fires while the focus is on the page or one of its children, which is why
    // showEvent() gives the page the focus.
    auto *toInput = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &page);
    toInput->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(toInput, &QShortcut::activated, &page, [this] { focusInput(); });

    // The watches come before the closing _rebuild(), which reads the values and generations they
    // hold.
    _watch(_categories, categoriesProvider);
    _watch(_counts, categoryUsageCountsProvider);
    _watch(_snapshot, focusTimeSnapshotProvider);
    // The page is not rebuilt by the timer: the cards' timer buttons follow its target in place,
    // and the running time is counted at the next build.
    _subscriptions.push_back(container.listen(focusTimerProvider,
                                              [this](const FocusTimerState &timer) { _model->setTimer(timer); }));
    // The first build runs at once, so a page just made already shows its list, its spinner or its
    // error.
    _rebuild();
}

// Ties one provider to its watched value. A change only schedules a rebuild, so no widget is
// touched from inside the provider's notification.
template <class T, class P>
void CategoriesPage::Impl::_watch(WatchedValue<T> &value, const P &provider)
{
    value.watch(_container, provider, [this] { _rebuilds.schedule(); });
}

// Brings the widgets in line with the watched values. The count and the visible state are set on
// every run, the model only when a generation has moved, so a rebuild caused by a mere loading or
// error change need not reset the tree.
void CategoriesPage::Impl::_rebuild()
{
    // This run covers whatever was scheduled, so a pending request would only repeat it.
    _rebuilds.cancel();
    // Stands in until the categories have a value; being static, it outlives the reference bound
    // to it below.
    static const std::vector<Category> kNone;
    const std::vector<Category> &categories = _categories.valueOr(kNone);
    _count->setText(QString::number(categories.size()) + u" kategori"_s);

    // The order matters, as index 0 decides about the picker below. Going from {3, 5, 2} to {3, 6,
    // 2} refills the model and leaves the picker alone; {4, 6, 2} does both.
    const std::array<quint64, 3> generations{_categories.generation(), _counts.generation(), _snapshot.generation()};
    if (_shownGenerations != generations) {
        if (!_shownGenerations || (*_shownGenerations)[0] != generations[0]) {
            _picker->setCategories(categories);
            // A parent that left the list cannot take a new category.
            if (_selectedParent && std::ranges::none_of(categories, [&](const Category &listed) {
                    // The selected parent is known to be set here, so a listed category without an
                    // id cannot match it.
                    return listed.id() == _selectedParent;
                }))
                _selectedParent.reset();
            // Set again even when unchanged, because the picker has just received a new list.
            _picker->setSelected(_selectedParent);
        }
        _shownGenerations = generations;
        static const CategoryUsageCounts kNoCounts;
        static const FocusTimeSnapshot kNoSnapshot;
        // The timer display is read once here rather than watched, so a passing second does not
        // refill the tree.
        _model->setContent(CategoryTree(categories), _counts.valueOr(kNoCounts),
                           _snapshot.valueOr(kNoSnapshot).directSecondsByCategory(),
                           _container.read(focusTimerDisplayProvider));
    }

    // A settled error wins over an older list. While a refresh is under way the error is held
    // back: the old list stays visible if there is one, otherwise the spinner shows.
    if (_categories.error() && !_categories.isRefreshing()) {
        _error->setText(u"Kategoriler yüklenemedi: "_s + describeError(_categories.error()));
        _body->setCurrentWidget(_error);
    } else if (!_categories.hasValue()) {
        _body->setCurrentWidget(_loading);
    } else {
        _body->setCurrentWidget(categories.empty() ? static_cast<QWidget *>(_empty) : _tree);
    }
}

void CategoriesPage::Impl::_show(const QString &message)
{
    SnackBarOverlay::of(&_page).showMessage(message, kCategoriesMessageDuration);
}

// Creates a category from the field and the chosen parent. A blank name is dropped without a
// message. After success the row is emptied and focused again, ready for the next name.
void CategoriesPage::Impl::_addCategory()
{
    const QString name = _input->text().trimmed();
    if (name.isEmpty() || _adding)
        return;
    // Set before the command and cleared after it, so a submit arriving in between returns early.
    _adding = true;
    _input->setBusy(true);
    // Each category added here starts with sort order 0 and priority 3, whatever its parent.
    const auto result = _container.read(categoryCommandsProvider)->create(Category(CategoryFields{
        .name = name,
        .parentId = _selectedParent,
        .createdAt = Instant::now(),
        .sortOrder = 0,
        .priority = 3,
    }));
    _adding = false;
    _input->setBusy(false);
    // Returning before the clearing below keeps the typed name and the parent, so the user can try
    // again.
    if (const auto failure = result.failure()) {
        _show(failure->message);
        return;
    }
    _input->clear();
    _selectedParent.reset();
    _picker->setSelected(std::nullopt);
    focusInput();
}

// Sends a click on a card control to its handler. The point is used for placing the priority menu;
// the two drag handles and the card body fall to the default and do nothing on a click.
void CategoriesPage::Impl::_control(const Category &category, CategoryCardControl control, QPoint at)
{
    switch (control) {
    case CategoryCardControl::timer:
        _toggleTimer(category);
        return;
    case CategoryCardControl::priority:
        // The category is captured by value, since the choice may come after the caller's
        // reference has ended.
        showChoiceMenu(&_page, u"category-priority-menu"_s, kPriorityEntries, at,
                       [this, category](int priority) { _updatePriority(category, priority); });
        return;
    case CategoryCardControl::timeEntries:
        _openTimeEntries(category);
        return;
    case CategoryCardControl::remove:
        _deleteCategory(category);
        return;
    default:
        return;
    }
}

// The command settles whether this starts or stops the timer. The button changes through the
// listener on focusTimerProvider, not from here.
void CategoriesPage::Impl::_toggleTimer(const Category &category)
{
    // A refused start changes nothing on the card, and this page says nothing of it.
    _container.read(focusTimerCommandsProvider)->toggleCategory(category);
}

void CategoriesPage::Impl::_updatePriority(const Category &category, qint64 priority)
{
    // Without an id the command has no category to address.
    if (!category.id())
        return;
    // A refusal is told: the flag would otherwise just show the old priority again.
    if (const auto failure = _container.read(categoryCommandsProvider)->updatePriority(*category.id(), priority).failure())
        _show(failure->message);
}

void CategoriesPage::Impl::_openTimeEntries(const Category &category)
{
    // The entries page may close after this page has gone, so the callback holds a guarded pointer
    // and the container, and nothing of Impl.
    const QPointer<CategoriesPage> page(&_page);
    const ProviderContainer *const container = &_container;
    openCategoryTimeEntriesPage(&_page, _container, category, [page, container] {
        // The totals are read again once the entries page has closed, in case entries went.
        if (page)
            container->invalidate(focusTimeSnapshotProvider);
    });
}

// Asks first and deletes on a confirmed answer. The category is copied into the callback, so the
// answer applies to the one the question named.
void CategoriesPage::Impl::_deleteCategory(const Category &category)
{
    const QPointer<CategoriesPage> page(&_page);
    const TaskConfirmation question{
        .name = u"category-delete"_s,
        .title = u"Kategori silinsin mi?"_s,
        .text = u"“"_s + category.name()
                + u"” ve alt kategorileri listeden kaldırılacak. Bağlı görev ve rutinler kategorisiz kalacak; geçmiş "
                  "süre kayıtları korunacak."_s,
        .confirmText = u"Sil"_s,
    };
    showTaskConfirmation(&_page, question, [this, page, category](bool confirmed) {
        // The page is checked before _container is reached through this, because Impl dies with
        // the page.
        if (!confirmed || !page || !category.id())
            return;
        const auto failure = _container.read(categoryCommandsProvider)->deleteCategory(*category.id()).failure();
        _show(failure ? failure->message : u"Kategori silindi."_s);
    });
}

// Runs the move a drag came to. An empty move sends no command, and success gives no message,
// unlike a deletion.
void CategoriesPage::Impl::_moveCategory(const std::optional<CategoryMove> &move)
{
    if (!move)
        return;
    const auto result = _container.read(categoryCommandsProvider)->move(move->id, move->parentId, move->beforeId);
    if (const auto failure = result.failure())
        _show(failure->message);
}

CategoriesPage::CategoriesPage(const ProviderContainer &container, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"categories-page"_s);
    // Lets the page itself hold the keyboard focus, by click, by tab or from showEvent().
    setFocusPolicy(Qt::StrongFocus);
    _impl = std::make_unique<Impl>(*this, container);
}

// Defaulted here because the unique_ptr needs the complete Impl to delete it.
CategoriesPage::~CategoriesPage() = default;

// Takes the focus at each showing, so Ctrl+N works without a click into the page first.
void CategoriesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace orvel
