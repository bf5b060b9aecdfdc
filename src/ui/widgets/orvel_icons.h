#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace orvel {

// The line icons of the workspace chrome, drawn by the program so that they look the same
// on every desktop.
enum class OrvelIcon {
    add, back, forward, more, splitView, singlePane, swapPanes, tab, close, search, info,
    // The first-run tour and the release highlights.
    today, timer, cloudDone, lock, check, sparkle, devices, stickyNote, editNote, restore, handshake, share, article,
    // The shared dashboards: the overtime badge and the kinds of tracked time.
    warning, folder, checkBox, flame, lightBulb, globe,
    // The usage-statistics question.
    insights,
    // The task rows: reorder handle, priority, row actions, assignment and the inline subtask bar.
    dragIndicator, flag, flagFilled, indentArrow, deferToEnd, play, deleteBin, expandMore, assignment, arrowUp,
    // The sidebar and the timer dock.
    checklist, monthCalendar, inventory, filmCreation, wallet, settings, barChart, edit, stop, centreFocus,
    // The task menu and the task edit dialog.
    repeat, label, fastForward, copy, notes, eventBusy,
    // The trash and the task detail page.
    deleteSweep, taskAlt, restoreFromTrash, deleteForever, history,
    // The recurrence editor and the tag selector.
    calendarCheck, merge, expandLess,
    // The tasks page: the sort drop-down, the empty states and the quick-add suggestions.
    sort, searchOff, filterOff, newLabel, television,
    // The weekly goal cards: their settings and clearing a carried debt.
    tune, restart,
    // The focus chain panel's heading.
    timeline,
    // The categories page and the budget: the category input and tree, money coming in, the
    // budget's figures and the dates of its editors.
    newFolder, accountTree, arrowDown, receipt, payments, event, schedule, dateRange,
    // The routine cards' repetition buttons.
    remove,
    // The document export dialog's save action.
    save,
    // The editor transition barrier's recovery card.
    shield,
    // The sync status: a cloud, out of reach, sending, checking.
    cloud, cloudOff, cloudUpload, cloudSync,
};

// The icon in `color`; its disabled form in the same colour, faded.
QIcon orvelIcon(OrvelIcon icon, const QColor &color);
// The icon in `color`, `size` logical pixels square, sharp on screens of twice the density.
QPixmap orvelIconPixmap(OrvelIcon icon, const QColor &color, int size);

// A flat tool button showing one of the icons in the palette's button text colour, redrawn
// when the palette changes (a theme switch), at least `minimum` pixels square.
class OrvelIconButton : public QToolButton {
public:
    OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent = nullptr, int minimum = 30);

    void setIconKind(OrvelIcon icon);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paintIcon();

    OrvelIcon _icon;
};

} // namespace orvel
