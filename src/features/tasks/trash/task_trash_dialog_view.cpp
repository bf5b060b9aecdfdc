/*
 * Shows the archived trees and carries out restoring, loading more and emptying through the
 * callbacks it was given. _tasks is the single source: it holds roots and descendants in one flat
 * list, and _refresh derives the model's items, the button states and the list's height from it.
 * Each operation sets its busy state, refreshes, makes the call, checks that the dialog is still
 * there and visible, then updates _tasks or the failures and refreshes again. A change to that
 * state without a following _refresh does not reach the screen.
 */
#include "features/tasks/trash/task_trash_dialog_view.h"

#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/tasks/trash/task_trash_delegate.h"
#include "features/tasks/trash/task_trash_list.h"
#include "features/tasks/trash/task_trash_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskTrashBodyWidth = 520;
constexpr int kTaskTrashTitleIcon = 24;
constexpr int kTaskTrashTitlePixelSize = 20;
constexpr int kTaskTrashActionIcon = 18;
constexpr int kTaskTrashEmptyingBusy = 16;
constexpr int kTaskTrashMinListHeight = 240;
// What the title, the actions and the margins take of the window's height.
constexpr int kTaskTrashChromeHeight = 260;
constexpr int kTaskTrashTurnMs = 80;

// Three descendants give "3 alt görev ile birlikte"; a root without any gets the plain restorable
// text.
QString taskTrashDetail(qint64 descendants)
{
    return descendants > 0 ? QString::number(descendants) + u" alt görev ile birlikte"_s : u"Geri döndürülebilir"_s;
}

} // namespace

// The model and the delegate are children of the dialog, and the widgets get their parent from the
// layout. The delegate is created in the body, and has to exist before the closing _refresh, which
// asks it for row heights.
TaskTrashDialog::TaskTrashDialog(QWidget *root, const ArchivedTaskPage &initialPage, TaskTrashCalls calls)
    : QDialog(root), _calls(std::move(calls)), _tasks(initialPage.tasks), _hasMore(initialPage.hasMore),
      _model(new TaskTrashModel(this)), _list(new QListView), _empty(new QLabel(u"Çöp kutusunda görev yok."_s)),
      _emptyTrashButton(new QPushButton(u"Çöp kutusunu boşalt"_s))
{
    setObjectName(u"task-trash-dialog"_s);
    setWindowTitle(u"Çöp kutusu"_s);

    auto *icon = new OrvelIconLabel(OrvelIcon::deleteSweep, ThemeInk::text, kTaskTrashTitleIcon);
    auto *title = new QLabel(u"Çöp kutusu"_s);
    title->setObjectName(u"task-trash-title"_s);
    QFont large = title->font();
    large.setPixelSize(kTaskTrashTitlePixelSize);
    title->setFont(large);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(icon);
    heading->addWidget(title, 1);

    // The list's own click handling finishes before the items change under it.
    _delegate = new TaskTrashDelegate(
        {.restore = [this](qint64 id) { QTimer::singleShot(0, this, [this, id] { _restore(id); }); },
         .loadMore = [this] { QTimer::singleShot(0, this, [this] { _loadMore(); }); }},
        this);
    _list->setObjectName(u"task-trash-list"_s);
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->viewport()->setAutoFillBackground(false);
    _list->setFixedWidth(kTaskTrashBodyWidth);
    _empty->setObjectName(u"task-trash-empty"_s);
    _empty->setForegroundRole(QPalette::PlaceholderText);
    _empty->setFixedWidth(kTaskTrashBodyWidth);

    _emptyTrashButton->setObjectName(u"task-trash-empty-trash"_s);
    _emptyTrashButton->setIconSize(QSize(kTaskTrashActionIcon, kTaskTrashActionIcon));
    styleTextDialogAction(*_emptyTrashButton);
    auto *close = new QPushButton(u"Kapat"_s);
    close->setObjectName(u"task-trash-close"_s);
    styleTextDialogAction(*close);
    connect(_emptyTrashButton, &QPushButton::clicked, this, [this] { _emptyTrash(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    column->addLayout(heading);
    column->addWidget(_list);
    column->addWidget(_empty);
    column->addLayout(dialogActionRow({_emptyTrashButton, close}));
    // Ties the dialog's size to its layout, so it grows and shrinks when _fitList changes the
    // list's height or the empty label replaces the list.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Twelve steps of 30 make a full turn in 960 ms, with 330 wrapping to 0. Only the viewport is
    // repainted; the model's items stay as they are.
    _busyTurn.setInterval(kTaskTrashTurnMs);
    connect(&_busyTurn, &QTimer::timeout, this, [this] {
        _busyPhase = (_busyPhase + 30) % 360;
        _delegate->setBusyPhase(_busyPhase);
        _list->viewport()->update();
    });
    _refresh();
}

TaskTrashDialog::~TaskTrashDialog() = default;

// Compares the key with the one each row's control would have, such as "task-trash-restore-7" for
// the root with id 7, and then asks the delegate for the same rectangle it paints and hit-tests.
QRect TaskTrashDialog::controlRect(const QString &key) const
{
    for (int row = 0; row < _model->rowCount(); ++row) {
        const TaskTrashItem &item = _model->item(row);
        const QString control = item.kind == TaskTrashItem::Kind::loadMore
                                    ? TaskTrashModel::keyOf(item)
                                    : u"task-trash-restore-"_s + QString::number(item.taskId);
        if (control != key)
            continue;
        const QRect itemRect = _list->visualRect(_model->index(row));
        return itemRect.isValid() ? TaskTrashDelegate::controlRect(item, row, itemRect, _list->fontMetrics()) : QRect();
    }
    return {};
}

// One restore runs at a time: a press during another, or for an id no longer listed, does nothing.
void TaskTrashDialog::_restore(qint64 rootId)
{
    if (_restoringTaskId)
        return;
    const auto root = std::find_if(_tasks.begin(), _tasks.end(), [&](const Task &task) { return task.id() == rootId; });
    if (root == _tasks.end())
        return;
    // A copy, so the task handed to the callback does not depend on _tasks staying unchanged
    // during the call.
    const Task task = *root;
    _restoringTaskId = rootId;
    _refresh();
    const QPointer<TaskTrashDialog> alive(this);
    const std::optional<QString> failure = _calls.restore(task);
    // `alive` has to be tested first: if the dialog was destroyed during the call, even
    // isVisible() would touch freed memory.
    if (!alive || !isVisible())
        return;
    _restoringTaskId.reset();
    if (failure) {
        // The tree is still in the trash: it stays listed, and says why.
        _restoreFailures[rootId] = *failure;
    } else {
        // Collected before anything is erased, because the descendants are worked out from the
        // tasks still in the list. Restoring root 4 with children 5 and 6 drops all three; tasks
        // without an id stay.
        std::set<qint64> dropped = taskTrashDescendantIds(rootId, _tasks);
        dropped.insert(rootId);
        std::erase_if(_tasks, [&](const Task &listed) { return listed.id() && dropped.contains(*listed.id()); });
        _restoreFailures.erase(rootId);
    }
    _refresh();
}

// Does nothing while a page is on its way or when the last one reported no more. With 50 roots
// loaded and 2 restored before the first press, reading starts at 48, and at 98 after that page.
void TaskTrashDialog::_loadMore()
{
    if (_isLoadingMore || !_hasMore)
        return;
    // Counted at the first press, so roots restored from the first page do not push the next
    // page past roots not yet shown.
    if (!_nextRootOffset)
        _nextRootOffset = qint64(taskTrashRoots(_tasks).size());
    _isLoadingMore = true;
    _refresh();
    const QPointer<TaskTrashDialog> alive(this);
    // The answer may outlive the dialog, so the callback holds only the guarded pointer and drops
    // the page once the dialog is closed.
    _calls.loadPage(*_nextRootOffset, [alive](const std::optional<ArchivedTaskPage> &page) {
        if (alive && alive->isVisible())
            alive->_loadedMore(page);
    });
}

// Runs only as the answer to _loadMore, which has set the offset dereferenced here. Without a page
// the offset and _hasMore stay, so the next press asks for the same page again.
void TaskTrashDialog::_loadedMore(const std::optional<ArchivedTaskPage> &page)
{
    if (page) {
        // A page can overlap what is already shown; tasks whose id is listed are skipped, while
        // those without an id are appended. The offset still moves by the full page size, however
        // many were added.
        std::set<qint64> listed;
        for (const Task &task : _tasks) {
            if (task.id())
                listed.insert(*task.id());
        }
        for (const Task &task : page->tasks) {
            if (!task.id() || !listed.contains(*task.id()))
                _tasks.push_back(task);
        }
        *_nextRootOffset += kPageSize;
        _hasMore = page->hasMore;
    }
    _isLoadingMore = false;
    _refresh();
}

void TaskTrashDialog::_emptyTrash()
{
    if (_tasks.empty() || _isEmptying)
        return;
    const TaskConfirmation question{
        .name = u"task-trash-empty-confirmation"_s,
        .title = u"Çöp kutusunu boşalt?"_s,
        .text = u"Çöp kutusundaki bütün görevler ve alt görevleri kalıcı olarak silinecek. Bu işlem geri alınamaz."_s,
        .confirmText = u"Kalıcı sil"_s,
    };
    const QPointer<TaskTrashDialog> alive(this);
    // Nothing is deleted until the answer comes, and it counts only if the dialog is still open by
    // then.
    showTaskConfirmation(this, question, [alive](bool confirmed) {
        if (confirmed && alive && alive->isVisible())
            alive->_emptyConfirmed();
    });
}

void TaskTrashDialog::_emptyConfirmed()
{
    // Checked again, since emptying may have begun between the question and this answer.
    if (_isEmptying)
        return;
    _isEmptying = true;
    _refresh();
    const QPointer<TaskTrashDialog> alive(this);
    const bool emptied = _calls.emptyTrash();
    if (!alive || !isVisible())
        return;
    // On failure the list and its messages stay as they were. On success clearing _hasMore also
    // removes the load-more item.
    if (emptied) {
        _tasks.clear();
        _hasMore = false;
        _restoreFailures.clear();
    }
    _isEmptying = false;
    _refresh();
}

// Rebuilds all items from the current state. A stored failure message takes the place of the
// descendant text, and an empty _restoringTaskId equals no id, so then no root is busy.
void TaskTrashDialog::_refresh()
{
    const std::vector<Task> roots = taskTrashRoots(_tasks);
    const std::map<qint64, qint64> counts = taskTrashDescendantCounts(_tasks);
    std::vector<TaskTrashItem> items;
    items.reserve(roots.size() + 1);
    for (const Task &root : roots) {
        const qint64 id = root.id().value_or(0);
        const auto failure = _restoreFailures.find(id);
        const auto count = counts.find(id);
        items.push_back({.kind = TaskTrashItem::Kind::root,
                         .taskId = id,
                         .title = root.title(),
                         .detail = failure != _restoreFailures.end()
                                       ? failure->second
                                       : taskTrashDetail(count == counts.end() ? 0 : count->second),
                         .failed = failure != _restoreFailures.end(),
                         .busy = _restoringTaskId == id});
    }
    if (_hasMore)
        items.push_back({.kind = TaskTrashItem::Kind::loadMore, .busy = _isLoadingMore});
    // Read before the items are replaced and set back after the list has its new height, so the
    // user keeps their place; the scroll bar clamps a value beyond its range.
    const int scrolled = _list->verticalScrollBar()->value();
    _model->setItems(std::move(items));
    _list->setVisible(!roots.empty());
    _empty->setVisible(roots.empty());
    _fitList();
    _list->verticalScrollBar()->setValue(scrolled);

    _emptyTrashButton->setEnabled(!_tasks.empty() && !_isEmptying);
    _emptyTrashButton->setIcon(_isEmptying
                                   ? QIcon(busyCirclePixmap(kTaskTrashEmptyingBusy, 2, palette().color(QPalette::ButtonText)))
                                   : orvelIcon(OrvelIcon::deleteForever, palette().color(QPalette::ButtonText)));
    // Emptying does not count here: its button shows a still circle, set as an icon above, which
    // the timer does not turn.
    if (_isLoadingMore || _restoringTaskId)
        _busyTurn.start();
    else
        _busyTurn.stop();
}

void TaskTrashDialog::_fitList()
{
    // As tall as its items, up to what the window leaves; longer lists scroll inside.
    int height = 0;
    // The delegate's size hint reads only the width from this option, so the heights do not depend
    // on the rest of it.
    QStyleOptionViewItem option;
    option.initFrom(_list);
    for (int row = 0; row < _model->rowCount(); ++row)
        height += _delegate->sizeHint(option, _model->index(row)).height();
    const int window = parentWidget() ? parentWidget()->window()->height() : 0;
    // Three roots and a load-more item need 64 + 65 + 65 + 53 = 247 px. An 800 px window leaves
    // 540, so they fit, while 20 roots need 1299 and scroll. A 400 px window, or no parent at all,
    // falls back to 240.
    const int available = std::max(kTaskTrashMinListHeight, window - kTaskTrashChromeHeight);
    // An empty list still gets a height of 1.
    _list->setFixedHeight(std::max(1, std::min(height, available)));
}

} // namespace orvel
