#pragma once

#include <QColor>
#include <QPixmap>

namespace orvel {

// Every line icon the program draws itself, so that it looks the same on every desktop: on a
// 24-unit grid, in one colour with round caps and joins. Each is a row of the glyph table.
enum class LineGlyph {
    // The workspace chrome.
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
    // The table views and the table editor dialog.
    tableGrid, error, moreVertical, addRow, removeRow, addColumn, removeColumn, cellEdit, cellCopy, retry,
    cellClose, boxTicked, boxEmpty, numberedList,
    // The document editor's formatting tools.
    undo, redo, outdent, indent, todo, insertTable, newline, bold, italic, underline, strikeThrough, clearFormat,
    bulletedList, textFormat, alignLeft, openInNew, page, stream, moreTools,
};

// `glyph` in `color`, `size` logical pixels square, sharp on screens of twice the density, its
// strokes `penWidth` grid units wide. Drawn once per glyph, colour, size and width, then shared:
// a screen asks for the same few icons on every row it builds.
QPixmap lineGlyphPixmap(LineGlyph glyph, const QColor &color, int size, qreal penWidth);

} // namespace orvel
