/*
 * Carries out the tools' actions on a document column: table editing, style and link dialogs,
 * heading jumps, the focus timer, paper mode and clipboard commands. An action that waits for an
 * answer captures a target (controller, revision, selection, capability) first, takes a release
 * from _enterBlockingDialog, and checks the target again in its callback before it touches the
 * document. Callbacks hold the editor through a QPointer, because it can be destroyed while a
 * dialog is open, and they call the release before anything else so the dialog count drops on
 * cancel too. Document changes go through the session's controller, while scrolling, find and
 * clipboard work go to the surface.
 */
#include "features/shared/document/creator_native_document_editor.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/document/dialogs/creator_document_link_dialog.h"
#include "features/shared/document/tables/creator_table_editor_dialog.h"
#include "features/shared/document/dialogs/creator_text_style_dialog.h"
#include "features/shared/planner/task_confirmation.h"
#include "services/document_link/document_link_launcher.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The rows from the selection's start to the row of its last character (the start row alone
// for a caret).
std::pair<int, int> selectedRowRange(const EditorDocumentController &controller, const EditorTextSelection &selection)
{
    const int first = controller.rowAtOffset(selection.start());
    // The selection's end is exclusive, so the last selected character sits at end - 1. With rows
    // starting at offsets 0 and 3, a selection from 0 to 3 looks up offset 2 and yields row 0
    // alone; looking up 3 would wrongly pull in the next row.
    const int last = selection.isCollapsed() ? first : std::max(first, controller.rowAtOffset(selection.end() - 1));
    return {first, last};
}

} // namespace

// Opens the table dialog on a blank table when rowKey is empty, or on a copy of that row's table
// when it is given. The document stays untouched until the dialog calls apply. A key that matches
// no row, or a row without a table, opens nothing.
void CreatorNativeDocumentEditor::_editTable(std::optional<int> rowKey)
{
    EditorDocumentController &controller = _controller();
    const EditorInputCapability capability = controller.captureInputCapability();
    if (_tableEditBusy || !capability.isCurrent() || _isComposing() || _session->hasConflict() ||
        !controller.value().selection.isValid())
        return;
    DocumentTable table = DocumentTable::blank();
    if (rowKey) {
        const EditorRowList &rows = controller.rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const EditorRow &r) { return r.localKey() == *rowKey; });
        if (row == rows.end() || !row->table())
            return;
        table = *row->table();
        // Must run before _captureTarget below: the target records the selection, and moving the
        // caret after the capture would make the target stale and have every apply refused.
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[int(row - rows.begin())]));
    }
    // Held by pointer: GCC 12 at -O3 reads the optional capability in a copied callback as
    // possibly uninitialised.
    const auto target = std::make_shared<const Target>(_captureTarget());
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    // Set only once the release is in hand, so the early return above can't leave the editor
    // marked busy. From here until the dialog's closing callback, isTransitionBusy() reports true
    // and a second table edit is turned away.
    _tableEditBusy = true;
    _refresh();
    const QPointer<CreatorNativeDocumentEditor> alive(this);
    // Returns nothing on success and a message for the user on refusal. An insert goes through the
    // controller at its current selection, which the target check has just confirmed; an update
    // finds its row by local key and can still fail if that row no longer takes a table.
    const auto apply = [alive, target, rowKey](const DocumentTable &edited) -> std::optional<QString> {
        if (!alive || !alive->_tableTargetIsCurrent(*target))
            return u"Belge veya seçim değişti; tablo uygulanmadı. Taslağınız bu pencerede korunuyor."_s;
        if (!rowKey) {
            alive->_controller().insertTable(edited);
            return std::nullopt;
        }
        if (!alive->_controller().updateTable(*rowKey, edited))
            return u"Tablo artık düzenlenemiyor. Taslağınız korunuyor."_s;
        return std::nullopt;
    };
    // Runs when the dialog closes, with no value if nothing was saved. The release comes before
    // the alive check because it is owed whatever happened to the editor. The surface scrolls to
    // the caret's row only after a save, and only if the capability taken at opening still holds
    // for the controller in use now.
    showCreatorTableEditorDialog(this, table, apply, [alive, release, capability](std::optional<DocumentTable> saved) {
        release();
        if (!alive)
            return;
        alive->_tableEditBusy = false;
        alive->_refresh();
        EditorDocumentController &controller = alive->_controller();
        if (saved && capability.isCurrentFor(controller) && alive->_surface)
            alive->_surface->scrollToRow(controller.rowAtOffset(controller.value().selection.extentOffset));
    });
}

bool CreatorNativeDocumentEditor::_selectionHasTable() const
{
    const EditorDocumentController &controller = _controller();
    const EditorTextSelection selection = controller.value().selection;
    if (!selection.isValid())
        return false;
    const auto [first, last] = selectedRowRange(controller, selection);
    for (int index = first; index <= last; ++index)
        if (controller.rows()[index].table())
            return true;
    return false;
}

bool CreatorNativeDocumentEditor::_selectionHasRunningTimer() const
{
    const EditorDocumentController &controller = _controller();
    const EditorTextSelection selection = controller.value().selection;
    // Rows that were never saved have no id. Without this check an empty running id would compare
    // equal to such a row's empty id and report a running timer.
    if (!_parameters.runningTaskId || !selection.isValid())
        return false;
    const auto [first, last] = selectedRowRange(controller, selection);
    for (int index = first; index <= last; ++index)
        if (controller.rows()[index].id() == _parameters.runningTaskId)
            return true;
    return false;
}

// Opens a style dialog on the selection's shared style through `show` and applies the answered
// transformation with `apply`, only to the selection it was opened on.
template <class Transform, class Show, class Style, class Apply>
void CreatorNativeDocumentEditor::_editStyle(Show show, const Style &style, bool requiresSelectedText, Apply apply)
{
    // Captured before the dialog opens, so the answer lands on the selection whose style was
    // shown, or nowhere if that selection has changed by then.
    const Target target = _captureTarget();
    if (!target.capability->isCurrent() || _isComposing() || !target.selection.isValid() ||
        (requiresSelectedText && target.selection.isCollapsed()))
        return;
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    show(this, style, [alive = QPointer(this), release, target, requiresSelectedText, apply](std::optional<Transform> answer) {
        release();
        if (!answer || !alive || !alive->_styleTargetIsCurrent(target))
            return;
        // The captured capability travels along, so the formatting is tied to the input state the
        // dialog was opened under and not to whatever is current at the answer.
        alive->_runTextFormatting([&](EditorDocumentController &c) { apply(c, *answer); }, requiresSelectedText,
                                  target.capability);
    });
}

void CreatorNativeDocumentEditor::_editInlineStyle()
{
    // Passing true demands selected text: with a bare caret the dialog doesn't open.
    _editStyle<CreatorInlineStyleTransform>(
        showCreatorInlineStyleDialog, _controller().selectionInlineStyle(), true,
        [](EditorDocumentController &c, const CreatorInlineStyleTransform &change) { c.applyInlineStyle(change); });
}

void CreatorNativeDocumentEditor::_editParagraphStyle()
{
    // Passing false lets a bare caret through, since a block style applies to a paragraph and
    // needs no selected characters.
    _editStyle<CreatorBlockStyleTransform>(
        showCreatorParagraphStyleDialog, _controller().selectionBlockStyle(), false,
        [](EditorDocumentController &c, const CreatorBlockStyleTransform &change) { c.applyBlockStyle(change); });
}

void CreatorNativeDocumentEditor::_openDocumentLink()
{
    const Target target = _captureTarget();
    const std::optional<QString> link = _controller().selectionLink();
    if (!target.capability->isCurrent() || _isComposing() || !link || !_parameters.linkLauncher)
        return;
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    const QPointer<CreatorNativeDocumentEditor> alive(this);
    // Copied out so that the launch callback below doesn't reach through the editor, which may be
    // gone by then. The launcher itself must outlive the dialog.
    UrlLauncher *launcher = _parameters.linkLauncher;
    showCreatorDocumentLinkDialog(
        this,
        {*link,
         [alive, target, link] {
             // The link is compared as well as the target, so an address the user was shown is not
             // treated as current once the selection carries a different one.
             return alive && alive->_blockTargetIsCurrent(target) && alive->_controller().selectionLink() == link;
         },
         [launcher](const QString &address, RecoveryAnswer<bool> done) {
             done(launchDocumentLink(*launcher, address), nullptr);
         }},
        [release](bool) { release(); });
}

// Finds the heading by local key, not by index, so rows inserted above it since the list was built
// don't send the jump astray. A key whose row has vanished or is no longer a heading does nothing.
void CreatorNativeDocumentEditor::_goToHeading(int rowKey)
{
    EditorDocumentController &controller = _controller();
    const EditorInputCapability capability = controller.captureInputCapability();
    if (!capability.isCurrent() || _isComposing())
        return;
    const EditorRowList &rows = controller.rows();
    for (int index = 0; index < rows.size(); ++index) {
        if (rows[index].localKey() != rowKey || rows[index].textFormat().headingLevel() < 1)
            continue;
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[index]));
        // Changing the selection can notify listeners, so the capability is checked again before
        // the keyboard is taken and the surface scrolled.
        if (!capability.isCurrentFor(controller))
            return;
        _takeKeyboard();
        _surface->scrollToRow(index, true);
        return;
    }
}

void CreatorNativeDocumentEditor::_toggleTimer()
{
    if (!_parameters.onToggleTaskTimer || _parameters.notePane)
        return;
    EditorDocumentController &controller = _controller();
    const EditorInputCapability capability = controller.captureInputCapability();
    const EditorTextSelection selection = controller.value().selection;
    if (!capability.isCurrent() || !selection.isValid())
        return;
    // The local key is remembered instead of the index or the task id: the flush below can give
    // the row its first id, and the key is what finds the row again afterwards.
    const int rowKey = controller.rows()[controller.rowAtOffset(selection.extentOffset)].localKey();
    // A new todo has no task id until it is saved.
    if (!flush() || &_controller() != &controller || !capability.isCurrentFor(controller))
        return;
    for (const EditorRow &row : controller.rows()) {
        if (row.localKey() != rowKey)
            continue;
        if (!row.id() || !row.isTodo())
            return;
        // The callback receives the task as the session has it stored, not one built from the row.
        // If no stored task has the row's id, the timer is left alone.
        if (auto *session = dynamic_cast<CreatorNativeDocumentSession *>(_session))
            for (const CreatorIdeaTask &task : session->persistedTasks())
                if (task.id() == *row.id()) {
                    _parameters.onToggleTaskTimer(task);
                    return;
                }
        return;
    }
}

void CreatorNativeDocumentEditor::_togglePaperMode()
{
    // The flush stands last because it has an effect: it commits open table cells, and should run
    // only when no composition or waiting table draft already rules out the switch.
    if (_isComposing() || _tableCompositionActive || (_surface && _surface->hasActiveComposition()) ||
        _tablesArePending() || !_flushTableSurfaces())
        return;
    // The mode lives in the session's viewport memory, not in this widget. _refresh() then picks
    // it up as one of the inputs the surface is configured from.
    EditorViewportMemory &memory = _session->viewportMemory();
    memory.paperMode = !memory.paperMode;
    _refresh();
}

void CreatorNativeDocumentEditor::_clipboard(const Target &target, const QString &command)
{
    if (!target.capability || !_blockTargetIsCurrent(target) || !_surface)
        return;
    if (command == u"findReplace"_s)
        _surface->openFind();
    else
        _surface->performClipboardAction(command);
}

void CreatorNativeDocumentEditor::_tableAction(const Target &target, const QString &value)
{
    if (_tableEditBusy || !target.capability || !_blockTargetIsCurrent(target))
        return;
    EditorDocumentController &controller = _controller();
    const EditorRow row = controller.rows()[controller.rowAtOffset(target.selection.extentOffset)];
    // Copy leaves the document unchanged, so it is handled before the table target check that
    // insert, edit, cut and delete must pass.
    if (value == u"copy"_s) {
        if (row.table() && _surface)
            _surface->performTableClipboardAction(row.localKey());
        return;
    }
    if (!_tableTargetIsCurrent(target))
        return;
    if (value == u"insert"_s) {
        // Comes before the row.table() test, since a new table can be inserted from a row that
        // holds none.
        _editTable(std::nullopt);
        return;
    }
    if (!row.table())
        return;
    if (value == u"edit"_s) {
        _editTable(row.localKey());
    } else if (value == u"cut"_s) {
        if (_surface)
            _surface->performTableClipboardAction(row.localKey(), true);
    } else if (value == u"delete"_s) {
        const std::function<void()> release = _enterBlockingDialog();
        if (!release)
            return;
        // The row key is captured by value, and the target is checked again after the answer, so a
        // confirmation can't delete a table from a document that changed behind the dialog. Focus
        // returns to the blocks only if the removal succeeded.
        showTaskConfirmation(this,
                             {u"creator-table-delete"_s, u"Tabloyu sil?"_s,
                              u"Tablo, hücreleri ve tablo başlığı silinecek. Altındaki diğer bloklar korunacak. Geri al ile "
                              u"tabloyu geri getirebilirsiniz."_s,
                              u"Tabloyu sil"_s},
                             [alive = QPointer(this), release, target, rowKey = row.localKey()](bool confirmed) {
                                 release();
                                 if (!confirmed || !alive || !alive->_tableTargetIsCurrent(target))
                                     return;
                                 if (alive->_controller().removeTableBlock(rowKey))
                                     alive->_refocusBlocks(target.capability);
                             });
    }
}

} // namespace orvel
