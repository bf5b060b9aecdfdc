/*
 * Carries out the editor's commands on the current selection: styles, links, headings, the task
 * timer, paper mode, clipboard and table actions. Commands that open a dialog capture a target
 * first, enter the blocking state, and check the target again when the answer arrives, because the
 * document may have changed by then. Commands that work at once check an input capability or a
 * given target before they touch the controller.
 */
#include "features/shared/creator_native_document_editor.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/creator_document_link_dialog.h"
#include "features/shared/creator_text_style_dialog.h"
#include "features/shared/task_confirmation.h"
#include "services/document_link/document_link_launcher.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The rows from the selection's start to the row of its last character (the start row alone
// for a caret).
std::pair<int, int> selectedRowRange(const EditorDocumentController &controller, const EditorTextSelection &selection)
{
    const int first = controller.rowAtOffset(selection.start());
    // The end offset is exclusive. A selection that ends at offset 10, where the next row starts,
    // looks up offset 9 and so leaves that row out.
    const int last = selection.isCollapsed() ? first : std::max(first, controller.rowAtOffset(selection.end() - 1));
    return {first, last};
}

} // namespace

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
    // The running id is tested first, because a row that has no id yet could otherwise match an
    // absent one.
    if (!_parameters.runningTaskId || !selection.isValid())
        return false;
    const auto [first, last] = selectedRowRange(controller, selection);
    for (int index = first; index <= last; ++index)
        if (controller.rows()[index].id() == _parameters.runningTaskId)
            return true;
    return false;
}

void CreatorNativeDocumentEditor::_editInlineStyle()
{
    // Captured before the dialog opens, so that the answer is applied only to the selection the
    // user started from. A caret is refused, as it holds no characters to style.
    const Target target = _captureTarget();
    if (!target.capability->isCurrent() || _isComposing() || !target.selection.isValid() ||
        target.selection.isCollapsed())
        return;
    // An empty function means the blocking state was not granted, and no dialog may open.
    // Otherwise it has to be called once the dialog is answered.
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    showCreatorInlineStyleDialog(this, _controller().selectionInlineStyle(),
                                 [alive = QPointer(this), release, target](std::optional<CreatorInlineStyleTransform> answer) {
                                     // Released before any other test, so the blocking state also
                                     // ends when the dialog was cancelled, the editor is gone or
                                     // the target is outdated.
                                     release();
                                     if (!answer || !alive || !alive->_styleTargetIsCurrent(target))
                                         return;
                                     // `answer` is captured by reference, so the formatting
                                     // callback has to run before this call returns.
                                     alive->_runTextFormatting(
                                         [&answer](EditorDocumentController &c) { c.applyInlineStyle(*answer); }, true,
                                         target.capability);
                                 });
}

void CreatorNativeDocumentEditor::_editParagraphStyle()
{
    // Unlike the inline style, a caret is enough here, because the style belongs to the block and
    // not to characters.
    const Target target = _captureTarget();
    if (!target.capability->isCurrent() || _isComposing() || !target.selection.isValid())
        return;
    const std::function<void()> release = _enterBlockingDialog();
    if (!release)
        return;
    showCreatorParagraphStyleDialog(this, _controller().selectionBlockStyle(),
                                    [alive = QPointer(this), release, target](std::optional<CreatorBlockStyleTransform> answer) {
                                        release();
                                        if (!answer || !alive || !alive->_styleTargetIsCurrent(target))
                                            return;
                                        alive->_runTextFormatting(
                                            [&answer](EditorDocumentController &c) { c.applyBlockStyle(*answer); },
                                            false, target.capability);
                                    });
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
    // The launcher is captured apart from the editor, so opening the address does not go through
    // the editor pointer. The launcher has to outlive the dialog.
    const QPointer<CreatorNativeDocumentEditor> alive(this);
    UrlLauncher *launcher = _parameters.linkLauncher;
    showCreatorDocumentLinkDialog(
        this,
        {*link,
         [alive, target, link] {
             // The link is compared as well as the target, so an edit that changes or removes the
             // link under the selection makes the dialog's copy outdated.
             return alive && alive->_blockTargetIsCurrent(target) && alive->_controller().selectionLink() == link;
         },
         [launcher](const QString &address, RecoveryAnswer<bool> done) {
             done(launchDocumentLink(*launcher, address), nullptr);
         }},
        [release](bool) { release(); });
}

void CreatorNativeDocumentEditor::_goToHeading(int rowKey)
{
    EditorDocumentController &controller = _controller();
    const EditorInputCapability capability = controller.captureInputCapability();
    if (!capability.isCurrent() || _isComposing())
        return;
    const EditorRowList &rows = controller.rows();
    for (int index = 0; index < rows.size(); ++index) {
        // The key is matched against the rows as they are now, and a row that has meanwhile lost
        // its heading level is skipped. With no match the selection and the scroll position stay
        // as they are.
        if (rows[index].localKey() != rowKey || rows[index].textFormat().headingLevel() < 1)
            continue;
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[index]));
        // Setting the selection can have effects on the document, so the capability is checked
        // again before focus and scrolling use the index found above.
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
    // The row's local key is noted before the flush, since saving can change the rows and their
    // offsets. The loop below uses it to find the same row again.
    const int rowKey = controller.rows()[controller.rowAtOffset(selection.extentOffset)].localKey();
    // A new todo has no task id until it is saved.
    if (!flush() || &_controller() != &controller || !capability.isCurrentFor(controller))
        return;
    for (const EditorRow &row : controller.rows()) {
        if (row.localKey() != rowKey)
            continue;
        if (!row.id() || !row.isTodo())
            return;
        // The callback gets the session's persisted task, not the row. If the session is of
        // another type or holds no task with this id, nothing happens.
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
    // The table flush stands last so that it runs only when no composition or pending table work
    // has already refused the switch. If the flush fails, the mode stays unchanged.
    if (_isComposing() || _tableCompositionActive || (_surface && _surface->hasActiveComposition()) ||
        _tablesArePending() || !_flushTableSurfaces())
        return;
    // The mode lives in the session's viewport memory and not in this widget, so the refresh has
    // to read it from there.
    EditorViewportMemory &memory = _session->viewportMemory();
    memory.paperMode = !memory.paperMode;
    _refresh();
}

void CreatorNativeDocumentEditor::_clipboard(const Target &target, const QString &command)
{
    if (!target.capability || !_blockTargetIsCurrent(target) || !_surface)
        return;
    // Find is a command of the surface itself; every other name is passed on unchanged.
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
    // The extent end of the captured selection picks the row. It is kept as a copy, so it does not
    // depend on the controller's row list staying as it is.
    const EditorRow row = controller.rows()[controller.rowAtOffset(target.selection.extentOffset)];
    // Copy is handled before the further table check, which only cut and delete have to pass.
    if (value == u"copy"_s) {
        if (row.table() && _surface)
            _surface->performTableClipboardAction(row.localKey());
        return;
    }
    if (!_tableTargetIsCurrent(target))
        return;
    if (!row.table())
        return;
    if (value == u"cut"_s) {
        if (_surface)
            _surface->performTableClipboardAction(row.localKey(), true);
    } else if (value == u"delete"_s) {
        const std::function<void()> release = _enterBlockingDialog();
        if (!release)
            return;
        // The dialog's answer refers to the table by its local key, because a row index may point
        // elsewhere by then. Focus returns to the blocks only if the removal reports success.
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
