/*
 * Lists time entries as rows with a title, a start day, a duration and a delete button. The model
 * holds the rows and derives a stable key from each entry; the delegate paints a row, and the
 * factory at the end joins both to a row list with its click and tooltip behaviour. Painting and
 * hit testing share one rectangle function, so the drawn icon and the clickable area cannot drift
 * apart. The button keys are likewise built in one place, for reporting the controls and for
 * recognising a click.
 */
#include "features/tasks/detail/task_detail_time_entry_list.h"

#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/detail/task_detail_duration.h"
#include "features/shared/texts/task_texts.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskDetailTimeRowHeight = 48;
constexpr int kTaskDetailTimeButton = 32;
constexpr int kTaskDetailTimeIcon = 18;
constexpr int kTaskDetailTimeInset = 16;
constexpr int kTaskDetailTimeGap = 12;

// Entry 42 gives "task-detail-time-entry-42-delete", and the live entry gives
// "task-detail-time-entry-live-delete".
QString taskDetailTimeDeleteKey(const TimeEntry &entry) { return TaskDetailTimeEntryModel::keyOf(entry) + u"-delete"_s; }

} // namespace

// Picks the cheapest update: equal rows do nothing, an equal count is announced as changed data,
// and a different count resets the model. Views drop their selection and current row on a reset,
// so a ticking timer must not cause one.
void TaskDetailTimeEntryModel::setRows(std::vector<TaskDetailTimeRow> rows)
{
    if (rows == _rows)
        return;
    if (rows.size() == _rows.size()) {
        // The live row's duration grows every second: repaint in place.
        _rows = std::move(rows);
        // Two empty lists are equal and have returned above, so there is at least one row here and
        // the last index is valid.
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int TaskDetailTimeEntryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TaskDetailTimeEntryModel::data(const QModelIndex &index, int role) const
{
    // row() does not check its index, so the range is tested before it is called.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TaskDetailTimeRow &shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.title;
    case Qt::AccessibleDescriptionRole:
        return formatTaskDetailDuration(shown.entry.durationSeconds());
    case keyRole:
        return keyOf(shown.entry);
    default:
        return {};
    }
}

QString TaskDetailTimeEntryModel::keyOf(const TimeEntry &entry)
{
    return entry.id() ? u"task-detail-time-entry-"_s + QString::number(*entry.id()) : u"task-detail-time-entry-live"_s;
}

QRect taskDetailTimeEntryDeleteRect(const QRect &row)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row at 0, 0 of 400 by 48 gives x =
    // 399 - 8 - 32 + 1 = 360 and y = 23 - 16 = 7, which leaves 8 pixels free at the right edge.
    return QRect(row.right() - 8 - kTaskDetailTimeButton + 1, row.center().y() - kTaskDetailTimeButton / 2,
                 kTaskDetailTimeButton, kTaskDetailTimeButton);
}

QSize TaskDetailTimeEntryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kTaskDetailTimeRowHeight);
}

void TaskDetailTimeEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // The cast requires the view to use a TaskDetailTimeEntryModel directly; a proxy model in
    // between would make it invalid.
    const TaskDetailTimeRow &shown = static_cast<const TaskDetailTimeEntryModel &>(*index.model()).row(index.row());
    const QPalette &palette = option.palette;
    const QRect remove = taskDetailTimeEntryDeleteRect(option.rect);
    painter->save();
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          palette.color(QPalette::Mid));

    QFont figure = option.font;
    figure.setWeight(QFont::DemiBold);
    const QFontMetrics figureMetrics(figure);
    const QString duration = formatTaskDetailDuration(shown.entry.durationSeconds());
    const int durationWidth = figureMetrics.horizontalAdvance(duration);
    // Laid out from the right, so the duration is never elided. With the button at 360 and a
    // duration 60 wide it starts at 296, and the title gets 296 - 12 - 16 = 268 pixels.
    const QRect durationRect(remove.left() - 4 - durationWidth, option.rect.top(), durationWidth, option.rect.height());
    painter->setFont(figure);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(durationRect, Qt::AlignRight | Qt::AlignVCenter, duration);

    const int textLeft = option.rect.left() + kTaskDetailTimeInset;
    // In a very narrow row the difference turns negative, so it is held at zero.
    const int textWidth = std::max(0, durationRect.left() - kTaskDetailTimeGap - textLeft);
    const QFont title = option.font;
    const QFont day = smallBodyFont(option.font);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics dayMetrics(day);
    const int top = option.rect.center().y() - (titleMetrics.height() + dayMetrics.height()) / 2;
    painter->setFont(title);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(shown.title, Qt::ElideRight, textWidth));
    painter->setFont(day);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(textLeft, top + titleMetrics.height(), textWidth, dayMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, formatTaskDueDate(shown.entry.startedAt()));

    // The centre of an even-sized rectangle rounds down, and the + 1 makes up for it: a button at
    // 360 has its centre at 375, so the icon starts at 367 with 7 pixels on either side.
    const QRect icon(remove.center().x() - kTaskDetailTimeIcon / 2 + 1, remove.center().y() - kTaskDetailTimeIcon / 2 + 1,
                     kTaskDetailTimeIcon, kTaskDetailTimeIcon);
    painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::deleteBin, palette.color(QPalette::ButtonText), kTaskDetailTimeIcon));
    painter->restore();
}

TaskDetailRowList *createTaskDetailTimeEntryList(TaskDetailTimeEntryModel *model,
                                                 std::function<void(const TimeEntry &)> remove, QWidget *parent)
{
    // The callbacks hold the bare model pointer, so the model must live as long as the list can
    // call them.
    TaskDetailRowList::Behaviour behaviour;
    behaviour.controls = [model](int row, const QRect &rowRect) {
        return std::vector<TaskDetailRowList::Control>{
            {taskDetailTimeDeleteKey(model->row(row).entry), taskDetailTimeEntryDeleteRect(rowRect)}};
    };
    behaviour.clicked = [model, remove](int row, const QString &control, QPoint) {
        // Copied, not referenced, because remove may lead to setRows, which replaces the stored
        // rows during the call. A click elsewhere on the row matches no key and does nothing.
        const TimeEntry entry = model->row(row).entry;
        if (control == taskDetailTimeDeleteKey(entry))
            remove(entry);
    };
    behaviour.toolTip = [](int, const QString &control) { return control.isEmpty() ? QString() : u"Süre kaydını sil"_s; };
    auto *list = new TaskDetailRowList(u"task-detail-time-entries"_s, std::move(behaviour), parent);
    list->setModel(model);
    list->setItemDelegate(new TaskDetailTimeEntryDelegate(list));
    return list;
}

} // namespace orvel
