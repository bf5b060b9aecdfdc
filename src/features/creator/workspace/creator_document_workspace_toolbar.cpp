/*
 * Builds two toolbars with the same actions, a full row of buttons and a compact row with a menu,
 * and shows the one that fits the width. `_buildToolbars` has to run first, because the refresh
 * and resize code use its widgets without null checks. `_refreshToolbars` then derives texts,
 * visibility and enabled states from the session pool, the busy and frozen flags and the writing
 * mode. Resizing across the width limit and toggling the writing mode both end there.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "editor/session/creator_workspace_sessions.h"
#include "features/creator/workspace/creator_workspace_toolbar_box.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/creator_native_document_editor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString writingModeText(bool writing) { return writing ? u"Yazma görünümünden çık"_s : u"Yazma görünümü"_s; }

} // namespace

void CreatorDocumentWorkspace::_buildToolbars(QVBoxLayout &column)
{
    // The count picker takes a plain callback rather than a connection bound to this object, so
    // the token has to stop a call that arrives after the workspace is gone.
    const std::weak_ptr<int> alive = _alive;
    const auto countPicker = [this, alive](QWidget *parent) {
        auto *picker = new CreatorColumnCountPicker(1, [this, alive](int count) {
            if (!alive.expired())
                setColumnCount(count);
        }, parent);
        picker->setObjectName(u"creator-column-count-picker"_s);
        return picker;
    };
    const auto activeLabel = [](QWidget *parent) {
        auto *label = new QLabel(parent);
        label->setObjectName(u"creator-document-active-column"_s);
        // As high as the buttons beside it, so that its text sits on their middle.
        label->setMinimumHeight(QPushButton().sizeHint().height());
        label->setAlignment(Qt::AlignVCenter);
        return label;
    };
    // Passing `this` as the context lets Qt drop the connection when the workspace is destroyed,
    // so these actions need no alive check.
    const auto button = [this](const QString &text, const QString &key, QWidget *parent, auto action) {
        auto *pushed = new QPushButton(text, parent);
        pushed->setObjectName(key);
        connect(pushed, &QPushButton::clicked, this, action);
        return pushed;
    };

    // Created without a parent, then handed to the toolbar box, and it is the box that goes into
    // the column layout.
    _toolbar = new QWidget;
    _toolbar->setObjectName(u"creator-document-workspace-toolbar"_s);
    auto *tools = new ChipFlowLayout(_toolbar, 8, 4);
    tools->setContentsMargins(0, 0, 0, 0);
    _writingToggle = button(writingModeText(false), u"creator-writing-mode-toggle"_s, _toolbar,
                            [this] { toggleWritingMode(); });
    tools->addWidget(_writingToggle);
    _countPicker = countPicker(_toolbar);
    tools->addWidget(_countPicker);
    _templates = button(u"Şablonlar"_s, u"creator-document-templates-open"_s, _toolbar, [this] { importTemplate(); });
    tools->addWidget(_templates);
    _overview = button(u"Belgede bul"_s, u"creator-document-overview-open"_s, _toolbar, [this] { showOverview(); });
    _overview->setToolTip(u"Tüm sütunlarda arama, başlıklar ve sayım"_s);
    tools->addWidget(_overview);
    _activeLabel = activeLabel(_toolbar);
    tools->addWidget(_activeLabel);
    _replace = button(u"Bul/değiştir"_s, u"creator-document-replace-open"_s, _toolbar, [this] { showReplace(); });
    tools->addWidget(_replace);
    _export = button(u"Dışa aktar"_s, u"creator-document-export-open"_s, _toolbar, [this] { showExport(); });
    tools->addWidget(_export);
    _history = button(u"Kurtarma ve geçmiş"_s, u"creator-document-recovery-open"_s, _toolbar,
                      [this] { showRecoveryHistory(); });
    tools->addWidget(_history);
    _toolbarBox = new CreatorWorkspaceToolbarBox(_toolbar, this);
    column.addWidget(_toolbarBox);

    // Narrow windows get one row: the count, the active column and the actions in a menu.
    _compactToolbar = new QWidget(this);
    // Both toolbars and their matching controls carry the same object names, so a lookup by name
    // alone can return the one from either bar, including the hidden one.
    _compactToolbar->setObjectName(u"creator-document-workspace-toolbar"_s);
    _compactToolbar->setMaximumHeight(kCompactToolbarHeight);
    auto *row = new QHBoxLayout(_compactToolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _compactCountPicker = countPicker(_compactToolbar);
    row->addWidget(_compactCountPicker);
    _compactActiveLabel = activeLabel(_compactToolbar);
    // The ignored width policy keeps a long label from widening the row; the stretch of 1 gives it
    // whatever space the picker and the menu leave.
    _compactActiveLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_compactActiveLabel, 1);
    _actionsMenu = new QToolButton(_compactToolbar);
    _actionsMenu->setObjectName(u"creator-document-actions-menu"_s);
    _actionsMenu->setText(u"⋮"_s);
    _actionsMenu->setToolTip(u"Belge işlemleri"_s);
    _actionsMenu->setAccessibleName(u"Belge işlemleri"_s);
    _actionsMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(_actionsMenu);
    const auto entry = [this, menu](const QString &text, const QString &value, const QString &key, auto action) {
        QAction *added = menu->addAction(text, this, action);
        added->setData(value);
        added->setObjectName(key);
        return added;
    };
    // Kept out of `_compactEntries` because it does not follow their enabled state: it depends on
    // the menu button, which is disabled only while frozen.
    _writingEntry = entry(writingModeText(false), u"writing"_s, u"creator-writing-mode-toggle"_s,
                          [this] { toggleWritingMode(); });
    _compactEntries << entry(u"Şablonlar"_s, u"templates"_s, u"creator-document-templates-open"_s,
                             [this] { importTemplate(); })
                    << entry(u"Belgede bul"_s, u"overview"_s, u"creator-document-overview-open"_s,
                             [this] { showOverview(); })
                    << entry(u"Bul/değiştir"_s, u"replace"_s, u"creator-document-replace-open"_s,
                             [this] { showReplace(); })
                    << entry(u"Dışa aktar"_s, u"export"_s, u"creator-document-export-open"_s, [this] { showExport(); });
    _historyEntry = entry(u"Kurtarma ve geçmiş"_s, u"recovery"_s, u"creator-document-recovery-open"_s,
                          [this] { showRecoveryHistory(); });
    // Listed with the others for its enabled state and also kept in a member, since its visibility
    // is set separately.
    _compactEntries << _historyEntry;
    _actionsMenu->setMenu(menu);
    row->addWidget(_actionsMenu);
    column.addWidget(_compactToolbar);
}

void CreatorDocumentWorkspace::_refreshToolbars()
{
    // Without a pool the count is 0 and both bars are hidden, yet the pickers are still given 1 as
    // their lowest value.
    const int count = _sessions ? _sessions->document().count() : 0;
    // A width of exactly `kCompactWidth` counts as wide; `resizeEvent` uses the same comparison,
    // and the two must stay alike.
    const bool compact = width() < kCompactWidth;
    const bool actionable = !_busy && !_frozen;
    _toolbarBox->setVisible(_sessions && !compact);
    _compactToolbar->setVisible(_sessions && compact);
    for (CreatorColumnCountPicker *picker : {_countPicker, _compactCountPicker}) {
        picker->setCount(std::max(count, 1));
        picker->setEnabled(actionable);
    }
    // Column indexes start at zero, so an `_activeColumn` of 1 reads as column 2.
    const QString active = u"Aktif: "_s + QString::number(_activeColumn + 1) + u". sütun"_s;
    _activeLabel->setVisible(count > 1);
    _activeLabel->setText(active);
    // Emptied rather than hidden for a single column, so the label keeps its stretch and the menu
    // button stays at the end of the row.
    _compactActiveLabel->setText(count > 1 ? active : QString());
    _writingToggle->setText(writingModeText(_writingMode));
    // Stays enabled while busy, unlike the other buttons; `toggleWritingMode` itself ignores the
    // click in that state.
    _writingToggle->setEnabled(!_frozen);
    _writingEntry->setText(writingModeText(_writingMode));
    for (QPushButton *pushed : {_overview, _replace, _templates, _export, _history})
        pushed->setEnabled(actionable);
    for (QAction *action : _compactEntries)
        action->setEnabled(actionable);
    // The history action appears only when there is something to recover, in both bars alike.
    _history->setVisible(_hasRecovery());
    _historyEntry->setVisible(_hasRecovery());
    _actionsMenu->setEnabled(!_frozen);
}

void CreatorDocumentWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box receives the height of the whole workspace, and only when that height has changed.
    if (event->oldSize().height() != event->size().height())
        _toolbarBox->setAvailableHeight(event->size().height());
    // Refreshes only when the width crosses the limit, since a resize that stays on one side
    // cannot change which bar is shown.
    if ((event->oldSize().width() < kCompactWidth) != (event->size().width() < kCompactWidth))
        _refreshToolbars();
}

void CreatorDocumentWorkspace::toggleWritingMode()
{
    if (_busy)
        return;
    _writingMode = !_writingMode;
    // Applies the new width to the existing editors and skips entries whose editor is null.
    for (const auto &[index, editor] : _paneKeys) {
        if (!editor)
            continue;
        // `QWIDGETSIZE_MAX` is Qt's default maximum, so leaving the writing mode lifts the limit.
        editor->setMaximumWidth(_writingMode ? kWritingWidth : QWIDGETSIZE_MAX);
        // Asks the parent to lay out its children again with the new maximum. The event is posted,
        // so it is handled once control returns to the event loop, and Qt's queue takes ownership
        // of it.
        if (QWidget *column = editor->parentWidget())
            QCoreApplication::postEvent(column, new QEvent(QEvent::LayoutRequest));
    }
    _refreshToolbars();
    // The optional callback runs last, when the editors and toolbars already reflect the new mode.
    if (_parameters.onWritingModeChanged)
        _parameters.onWritingModeChanged(_writingMode);
}

} // namespace orvel
