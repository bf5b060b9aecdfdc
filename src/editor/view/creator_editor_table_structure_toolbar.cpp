/*
 * Builds a framed bar with a size label, two insert buttons and a drop-down menu, and forwards
 * clicks to callbacks supplied by its owner. The child widgets are made once in the constructor;
 * showFor then points the same bar at a table by renaming the objects, refreshing the counts and
 * replacing the callbacks. Handlers read the stored callbacks at click time, so they act for the
 * table last passed to showFor, which has to run before the bar is used.
 */
#include "editor/view/creator_editor_table_structure_toolbar.h"

#include "domain/document/document_table.h"
#include "editor/tables/editor_table_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kToolbarIconSize = 18;

QToolButton *toolbarButton(QWidget *parent, const QString &tooltip, EditorTableIcon icon, const QSize &size)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    button->setIcon(editorTableIcon(icon, parent->palette().color(QPalette::WindowText), kToolbarIconSize));
    return button;
}

} // namespace

CreatorEditorTableStructureToolbar::CreatorEditorTableStructureToolbar(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 2, 2);
    layout->setSpacing(0);
    _size = new QLabel(this);
    layout->addWidget(_size);
    layout->addSpacing(4);
    _addRow = toolbarButton(this, u"Satır ekle"_s, EditorTableIcon::addRow, QSize(32, 32));
    connect(_addRow, &QToolButton::clicked, this, [this] { _actions.insertRow(false); });
    layout->addWidget(_addRow);
    _addColumn = toolbarButton(this, u"Sütun ekle"_s, EditorTableIcon::addColumn, QSize(32, 32));
    connect(_addColumn, &QToolButton::clicked, this, [this] { _actions.insertColumn(false); });
    layout->addWidget(_addColumn);
    _more = toolbarButton(this, u"Satır ve sütun işlemleri"_s, EditorTableIcon::moreVertical, QSize(28, 32));
    _menu = new QMenu(_more);
    // Refilled at each opening, because the enabled entries depend on the current cell and on the
    // counts at that moment.
    connect(_menu, &QMenu::aboutToShow, this, [this] { _fillMenu(); });
    _more->setMenu(_menu);
    _more->setPopupMode(QToolButton::InstantPopup);
    _more->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    layout->addWidget(_more);
}

// The row key ends each object name, so for row 7 the add-row button becomes
// creator-paged-table-add-row-7. The insert and remove callbacks are called without a null test
// and must be set; position may be empty.
void CreatorEditorTableStructureToolbar::showFor(int rowKey, const DocumentTable &table, bool enabled, Actions actions)
{
    const QString key = QString::number(rowKey);
    setObjectName(u"creator-paged-table-actions-"_s + key);
    _size->setObjectName(u"creator-paged-table-size-"_s + key);
    _addRow->setObjectName(u"creator-paged-table-add-row-"_s + key);
    _addColumn->setObjectName(u"creator-paged-table-add-column-"_s + key);
    _more->setObjectName(u"creator-paged-table-more-"_s + key);
    _rows = static_cast<int>(table.rows().size());
    _columns = static_cast<int>(table.columns().size());
    _size->setText(u"%1 × %2"_s.arg(_rows).arg(_columns));
    for (QToolButton *button : {_addRow, _addColumn, _more})
        button->setEnabled(enabled);
    _actions = std::move(actions);
    // The new label text can change the width, so the bar is resized before it is shown.
    adjustSize();
    show();
    raise();
}

void CreatorEditorTableStructureToolbar::_fillMenu()
{
    // Clearing deletes the actions the menu owns along with their connections, so reopening does
    // not pile up entries.
    _menu->clear();
    // Without a current cell, the entries that need a position are disabled; adding below or to
    // the right stays available.
    const bool current = _actions.position && _actions.position().has_value();
    const auto add = [this](const QString &value, const QString &text, bool enabled, std::function<void()> run) {
        QAction *action = _menu->addAction(text);
        action->setObjectName(value);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    add(u"row-above"_s, u"Üstüne satır ekle"_s, current, [this] { _actions.insertRow(true); });
    add(u"row-below"_s, u"Altına satır ekle"_s, true, [this] { _actions.insertRow(false); });
    add(u"column-left"_s, u"Soluna sütun ekle"_s, current, [this] { _actions.insertColumn(true); });
    add(u"column-right"_s, u"Sağına sütun ekle"_s, true, [this] { _actions.insertColumn(false); });
    _menu->addSeparator();
    // The last row or column cannot be removed: a 1 × 3 table offers column removal but not row
    // removal.
    add(u"remove-row"_s, u"Satırı sil"_s, current && _rows >= 2, [this] { _actions.remove(false); });
    add(u"remove-column"_s, u"Sütunu sil"_s, current && _columns >= 2, [this] { _actions.remove(true); });
}

} // namespace orvel
