/*
 * Shows tasks as rows with a checkbox, three icon buttons and a chevron. The model holds the
 * tasks, the delegate paints them, and createTaskDetailSubtaskList builds the list and turns hits
 * on a row into calls of the given actions. Painting and hit testing both take their rectangles
 * from taskDetailSubtaskGeometry, so a control reacts where it is drawn. A control is identified
 * by a key made from its kind and the task id, which is built again for comparison when a click or
 * tooltip arrives.
 */
#include "features/tasks/detail/task_detail_subtask_list.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/texts/task_texts.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskDetailSubtaskHeight = 52;
// The whole button box reacts to clicks; the 18 pixel icon is centred in it with 7 pixels free on
// each side.
constexpr int kTaskDetailSubtaskButton = 32;
constexpr int kTaskDetailSubtaskIcon = 18;
constexpr int kTaskDetailSubtaskChevron = 20;
constexpr int kTaskDetailSubtaskGap = 8;

QRect taskDetailSubtaskCentred(const QRect &box, int size)
{
    return QRect(box.x() + (box.width() - size) / 2, box.y() + (box.height() - size) / 2, size, size);
}

// `control` brings its own trailing dash: "menu-" and id 7 give "task-detail-subtask-menu-7". A
// task without an id counts as 0, so several such tasks share their keys.
QString taskDetailSubtaskKey(const char *control, const Task &task)
{
    return u"task-detail-subtask-"_s + QLatin1StringView(control) + QString::number(task.id().value_or(0));
}

} // namespace

void TaskDetailSubtaskModel::setSubtasks(std::vector<Task> subtasks)
{
    // The reset makes attached views drop their old indexes, so the swap has to stay between the
    // two calls. It does not change the height of the list; fitToRows does that.
    beginResetModel();
    _subtasks = std::move(subtasks);
    endResetModel();
}

int TaskDetailSubtaskModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_subtasks.size());
}

QVariant TaskDetailSubtaskModel::data(const QModelIndex &index, int role) const
{
    // The range check comes first because the row is used to look up the task right after it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Task &task = subtask(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return task.title();
    case keyRole:
        // The key of the whole row carries no control part, as in "task-detail-subtask-7".
        return u"task-detail-subtask-"_s + QString::number(task.id().value_or(0));
    default:
        return {};
    }
}

// Places the checkbox from the left edge and the rest from the right, each button starting from
// its right neighbour. QRect::right() is the last pixel inside, hence the + 1 corrections. In a
// row 400 wide and 52 high at the origin, the checkbox starts at x 4, the chevron at 372, the menu
// at 337, defer at 305 and priority at 273; the text takes 44 to 264.
TaskDetailSubtaskGeometry taskDetailSubtaskGeometry(const QRect &row)
{
    TaskDetailSubtaskGeometry geometry;
    const int middle = row.center().y();
    const auto button = [&](int right) {
        return QRect(right - kTaskDetailSubtaskButton + 1, middle - kTaskDetailSubtaskButton / 2, kTaskDetailSubtaskButton,
                     kTaskDetailSubtaskButton);
    };
    geometry.checkbox = QRect(row.left() + 4, middle - kTaskDetailSubtaskButton / 2, kTaskDetailSubtaskButton,
                              kTaskDetailSubtaskButton);
    geometry.chevron = QRect(row.right() - 8 - kTaskDetailSubtaskChevron + 1, middle - kTaskDetailSubtaskChevron / 2,
                             kTaskDetailSubtaskChevron, kTaskDetailSubtaskChevron);
    geometry.menu = button(geometry.chevron.left() - 4);
    geometry.defer = button(geometry.menu.left() - 1);
    geometry.priority = button(geometry.defer.left() - 1);
    const int textLeft = geometry.checkbox.right() + 1 + kTaskDetailSubtaskGap;
    // A row too narrow for the buttons gets a text width of 0 instead of a negative one.
    geometry.text = QRect(textLeft, row.top(), std::max(0, geometry.priority.left() - kTaskDetailSubtaskGap - textLeft),
                          row.height());
    return geometry;
}

QSize TaskDetailSubtaskDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kTaskDetailSubtaskHeight);
}

void TaskDetailSubtaskDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The cast holds only while the list uses TaskDetailSubtaskModel directly, as
    // createTaskDetailSubtaskList sets it up; a proxy model in between would break it.
    const Task &task = static_cast<const TaskDetailSubtaskModel &>(*index.model()).subtask(index.row());
    const QPalette &palette = option.palette;
    const TaskDetailSubtaskGeometry geometry = taskDetailSubtaskGeometry(option.rect);
    const bool completed = task.status() == TaskStatus::completed;
    painter->save();
    // The separator lies inside the top pixel of each row but the first, so it adds nothing to the
    // row height.
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          palette.color(QPalette::Mid));

    QStyleOptionButton box;
    box.initFrom(option.widget);
    // Rectangle and state are set after initFrom, which would otherwise overwrite them with those
    // of the whole list widget.
    box.rect = taskDetailSubtaskCentred(geometry.checkbox, 18);
    box.state = QStyle::State_Enabled | (completed ? QStyle::State_On : QStyle::State_Off);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    QFont title = option.font;
    title.setStrikeOut(completed);
    const QFont due = smallBodyFont(option.font);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics dueMetrics(due);
    const QString dueText = task.plannedDate() ? u"Son tarih: "_s + formatTaskDueDate(task.plannedDate()) : QString();
    // Title and due date are centred as one block. With line heights of 16 and 14 the block is 16
    // + 2 + 14 = 32 high and starts 16 above the middle; without a date the title alone is
    // centred.
    const int textHeight = titleMetrics.height() + (dueText.isEmpty() ? 0 : 2 + dueMetrics.height());
    const int top = geometry.text.center().y() - textHeight / 2;
    painter->setFont(title);
    painter->setPen(palette.color(completed ? QPalette::PlaceholderText : QPalette::Text));
    painter->drawText(QRect(geometry.text.left(), top, geometry.text.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(task.title(), Qt::ElideRight, geometry.text.width()));
    if (!dueText.isEmpty()) {
        painter->setFont(due);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(geometry.text.left(), top + titleMetrics.height() + 2, geometry.text.width(),
                                dueMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, dueText);
    }

    const QColor iconColor = palette.color(QPalette::ButtonText);
    const auto icon = [&](const QRect &button, OrvelIcon kind, const QColor &color) {
        painter->drawPixmap(taskDetailSubtaskCentred(button, kTaskDetailSubtaskIcon),
                            orvelIconPixmap(kind, color, kTaskDetailSubtaskIcon));
    };
    if (task.isPrioritized())
        icon(geometry.priority, OrvelIcon::flagFilled, OrvelTheme::primary());
    else
        icon(geometry.priority, OrvelIcon::flag, iconColor);
    icon(geometry.defer, OrvelIcon::deferToEnd, iconColor);
    icon(geometry.menu, OrvelIcon::more, iconColor);
    // The chevron rectangle already has the size of its icon, so no centring is needed.
    painter->drawPixmap(geometry.chevron, orvelIconPixmap(OrvelIcon::forward, palette.color(QPalette::PlaceholderText),
                                                          kTaskDetailSubtaskChevron));
    painter->restore();
}

TaskDetailRowList *createTaskDetailSubtaskList(TaskDetailSubtaskModel *model, TaskDetailSubtaskActions actions,
                                               QWidget *parent)
{
    TaskDetailRowList::Behaviour behaviour;
    // The callbacks keep the plain model pointer, so the model must outlive the list. The chevron
    // is not among the controls: a click on it counts as one on the row and opens the task.
    behaviour.controls = [model](int row, const QRect &rowRect) {
        const Task &task = model->subtask(row);
        const TaskDetailSubtaskGeometry geometry = taskDetailSubtaskGeometry(rowRect);
        return std::vector<TaskDetailRowList::Control>{
            {taskDetailSubtaskKey("checkbox-", task), geometry.checkbox},
            {taskDetailSubtaskKey("priority-", task), geometry.priority},
            {taskDetailSubtaskKey("defer-", task), geometry.defer},
            {taskDetailSubtaskKey("menu-", task), geometry.menu},
        };
    };
    behaviour.clicked = [model, actions](int row, const QString &control, QPoint globalPosition) {
        // A copy, so the task stays valid even if an action replaces the subtasks in the model
        // while it runs.
        const Task task = model->subtask(row);
        const auto is = [&](const char *kind) { return control == taskDetailSubtaskKey(kind, task); };
        // The actions are called without a check, so each one must be set; calling an empty
        // std::function throws.
        if (is("checkbox-"))
            actions.toggle(task);
        else if (is("priority-"))
            actions.togglePrioritized(task);
        else if (is("defer-"))
            actions.defer(task);
        else if (is("menu-"))
            actions.menu(task, globalPosition);
        else
            actions.open(task);
    };
    behaviour.contextMenu = [model, actions](int row, QPoint globalPosition) {
        actions.contextMenu(model->subtask(row), globalPosition);
    };
    // The checkbox and the rest of the row fall through to an empty text, which hides the tooltip.
    behaviour.toolTip = [model](int row, const QString &control) {
        const Task &task = model->subtask(row);
        if (control == taskDetailSubtaskKey("priority-", task))
            return task.isPrioritized() ? u"Önceliği kaldır"_s : u"Önceliklendir"_s;
        if (control == taskDetailSubtaskKey("defer-", task))
            return u"Görevi sona ertele"_s;
        if (control == taskDetailSubtaskKey("menu-", task))
            return u"Alt görev işlemleri"_s;
        return QString();
    };
    auto *list = new TaskDetailRowList(u"task-detail-subtasks"_s, std::move(behaviour), parent);
    list->setModel(model);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it. The model is not owned by the view either and stays with the caller.
    list->setItemDelegate(new TaskDetailSubtaskDelegate(list));
    return list;
}

} // namespace orvel
