/*
 * Runs select all, copy, cut and paste as operations that may be overtaken while the clipboard is
 * busy. _begin raises the generation and takes a snapshot of the controller's state; copy and cut
 * then prepare a fragment, turn it into clipboard data and write it, while paste reads, decodes
 * and inserts. A cut or paste compares the snapshot with the live state before it changes the
 * document. Failures become messages through _report, which stays silent once a newer operation
 * has begun.
 */
#include "editor/actions/editor_clipboard_actions.h"

#include "core/platform/platform_editor_clipboard.h"
#include "editor/actions/editor_action_host.h"
#include "editor/actions/editor_caret_movement.h"
#include "editor/actions/editor_clipboard_forms_detail.h"
#include "editor/actions/editor_editing_commands.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row_list.h"

using namespace Qt::StringLiterals;

namespace orvel {

// What an operation was started for.
struct EditorClipboardActions::Operation {
    EditorDocumentController *controller;
    EditorInputCapability capability;
    EditorEditingValue value;
    int revision;
    int generation;
};

void EditorClipboardActions::performClipboardAction(const QString &command)
{
    // Names are checked before _begin, so an unknown command does not make a waiting operation
    // stale.
    static const QStringList commands{u"all"_s, u"copy"_s, u"cut"_s, u"paste"_s, u"pastePlain"_s};
    if (!commands.contains(command))
        return;
    const std::optional<Operation> started = _begin();
    if (!started)
        return;
    const Operation &operation = *started;
    EditorDocumentController *const controller = operation.controller;
    if (command == u"all") {
        // Comes before the selection test below, since selecting everything needs no valid
        // selection to start from.
        if (!controller->compositionIsActive()) {
            _caret.selectAll();
            _returnKeyboard(operation);
        }
        return;
    }
    if (!operation.value.selection.isValid() || controller->compositionIsActive())
        return;
    if (command == u"copy" || command == u"cut")
        _copyOrCut(operation, command == u"cut");
    else
        _paste(operation, command == u"pastePlain");
}

void EditorClipboardActions::performTableClipboardAction(int rowKey, bool cut)
{
    const std::optional<Operation> started = _begin();
    if (!started)
        return;
    const Operation &operation = *started;
    EditorDocumentController *const controller = operation.controller;
    const std::optional<int> row = editorRowIndexOfKey(controller->rows(), rowKey);
    if (controller->compositionIsActive() || !row || !controller->rows()[*row].table())
        return;

    std::optional<EditorPreparedClipboardCut> prepared;
    EditorClipboardData data;
    try {
        if (cut) {
            prepared = controller->prepareTableClipboardCut(rowKey);
            if (!prepared)
                return;
        }
        // A cut writes the fragment of the prepared cut, so what reaches the clipboard belongs to
        // the same preparation that applyPreparedClipboardCut is later given.
        const EditorClipboardFragment fragment =
            prepared ? prepared->fragment() : controller->tableClipboardFragment(rowKey);
        // Rich text may be off here: clipboardDataFor still adds the HTML form for a fragment that
        // has tables.
        data = detail::clipboardDataFor(fragment, true, _host.richText());
    } catch (const std::exception &) {
        _report(operation, u"Tablo panoya hazırlanamadı."_s);
        return;
    }
    // No answer covers a missing clipboard, a failure already reported and a stale operation, and
    // ends quietly; false is a refusal and is reported here.
    const std::optional<bool> written = _write(operation, data, u"Pano yazılamadı; tablo kaynakta korundu."_s);
    if (!written)
        return;
    if (!*written) {
        _report(operation, u"Tablo panoya yazılamadı; kaynak tablo korundu."_s);
        return;
    }
    if (!cut)
        return;
    // The clipboard holds the table now; the user is told when the document keeps it too,
    // so a later paste does not leave a copy they did not expect.
    if (!_isCurrent(operation) || !controller->applyPreparedClipboardCut(*prepared)) {
        _report(operation, u"Kesme uygulanamadı; belge değişti ve tablo kaynakta korundu."_s);
        return;
    }
    _commands.syncAfterCommand();
}

std::optional<EditorClipboardActions::Operation> EditorClipboardActions::_begin()
{
    // Raised before the controller is looked at, so even a command that cannot start makes the
    // waiting ones stale.
    const int generation = ++_generation;
    EditorDocumentController *const controller = _host.controller();
    if (!controller)
        return std::nullopt;
    Operation operation{controller, controller->captureInputCapability(), controller->value(),
                        controller->revision(), generation};
    if (!operation.capability.isCurrentFor(*controller))
        return std::nullopt;
    return operation;
}

bool EditorClipboardActions::_isCurrent(const Operation &operation) const
{
    EditorDocumentController *const controller = operation.controller;
    // The pointer is compared with the host's controller before anything is called through it,
    // because the controller may have been replaced during the wait; the order of these tests
    // matters.
    return _host.isAttached() && _host.controller() == controller && operation.capability.isCurrentFor(*controller)
        && controller->value() == operation.value && controller->revision() == operation.revision
        && !controller->compositionIsActive() && _generation == operation.generation;
}

std::optional<bool> EditorClipboardActions::_write(const Operation &operation, const EditorClipboardData &data,
                                                   const QString &failure)
{
    PlatformEditorClipboard *const clipboard = _host.clipboard();
    if (!clipboard)
        return std::nullopt;
    bool written = false;
    try {
        written = clipboard->write(data);
    } catch (const std::exception &) {
        _report(operation, failure);
        return std::nullopt;
    }
    // The document is not compared here: a copy stays good when the text changes meanwhile, and a
    // cut makes the stricter _isCurrent test before it removes anything.
    if (!_host.isAttached() || operation.generation != _generation)
        return std::nullopt;
    return written;
}

void EditorClipboardActions::_returnKeyboard(const Operation &operation)
{
    // Value and revision are left out, unlike in _isCurrent, since the operation's own cut, paste
    // or select all may just have changed them.
    if (_host.isAttached() && _host.controller() == operation.controller && _generation == operation.generation
        && operation.capability.isCurrentFor(*operation.controller))
        _host.requestKeyboard();
}

void EditorClipboardActions::_report(const Operation &operation, const QString &message)
{
    if (_host.isAttached() && _generation == operation.generation)
        _host.showMessage(message);
}

void EditorClipboardActions::_copyOrCut(const Operation &operation, bool cut)
{
    EditorDocumentController &controller = *operation.controller;
    if (operation.value.selection.isCollapsed())
        return;
    std::optional<EditorPreparedClipboardCut> prepared;
    std::optional<EditorClipboardFragment> fragment;
    EditorClipboardData data;
    try {
        if (cut) {
            prepared = controller.prepareClipboardCut();
            if (!prepared)
                return;
            fragment = prepared->fragment();
        } else {
            fragment = controller.selectedClipboardFragment();
        }
        // A cut of unformatted text asks for plain text alone, while a copy of the same words with
        // rich text on also carries HTML.
        data = detail::clipboardDataFor(*fragment, !cut || fragment->hasFormatting(), _host.richText());
    } catch (const std::exception &) {
        _report(operation, u"Seçili pano içeriği okunamadı."_s);
        return;
    }
    // Empty text alone does not mean there is nothing to write, since the fragment may still hold
    // tables.
    if (fragment->text().isEmpty() && !fragment->hasTables())
        return;
    const std::optional<bool> written = _write(operation, data, u"Pano yazılamadı; kaynak metin korundu."_s);
    if (!written)
        return;
    if (!*written) {
        // The message about formatting needs both a formatted fragment and HTML that was really
        // offered; with rich text off and no table, data.html is unset and the general one is
        // shown.
        if (!cut)
            _report(operation, u"Pano yazılamadı."_s);
        else if (fragment->hasFormatting() && data.html)
            _report(operation, u"Biçimli pano desteklenmedi; kaynak metin korunuyor."_s);
        else
            _report(operation, u"Pano yazılamadı; kaynak metin korunuyor."_s);
        return;
    }
    if (cut) {
        // Typing while the clipboard was written wins: the clipboard holds the text, the
        // document keeps it, and nobody is told.
        if (!_isCurrent(operation))
            return;
        if (!controller.applyPreparedClipboardCut(*prepared)) {
            _report(operation, u"Kesme uygulanamadı; belge veya seçim değişti."_s);
            return;
        }
        _commands.syncAfterCommand();
    }
    _returnKeyboard(operation);
}

void EditorClipboardActions::_paste(const Operation &operation, bool plain)
{
    EditorDocumentController &controller = *operation.controller;
    PlatformEditorClipboard *const clipboard = _host.clipboard();
    if (!clipboard)
        return;
    EditorClipboardData data;
    try {
        data = clipboard->read();
    } catch (const std::exception &) {
        _report(operation, u"Pano okunamadı."_s);
        return;
    }
    // Checked before decoding, so a paste overtaken by typing ends without a message about its
    // content.
    if (!_isCurrent(operation))
        return;
    detail::DecodedClipboardFragment decoded;
    try {
        decoded = detail::decodeClipboardData(data, _host.richText(), plain);
    } catch (const std::exception &) {
        _report(operation, u"Pano verisi geçersiz."_s);
        return;
    }
    const std::optional<QString> text = decoded.fragment ? decoded.fragment->text() : decoded.plainText;
    if (!text || (text->isEmpty() && !(decoded.fragment && decoded.fragment->hasTables()))) {
        _report(operation, decoded.formatUnreadable ? u"Pano biçimi geçersiz ve düz metin bulunamadı."_s
                                                    : u"Pano boş."_s);
        return;
    }
    // Only an ordinary paste gets here with plain text: a plain paste receives its text as a
    // fragment, so it gives no notice.
    if (decoded.formatUnreadable && decoded.plainText && !decoded.plainText->isEmpty())
        _report(operation, u"Pano biçimi okunamadı; düz metin olarak yapıştırıldı."_s);
    // The message above runs the host's code, so the state is tested again right before the edit.
    if (!_isCurrent(operation))
        return;
    try {
        // decodeClipboardData fills at most one of the two, and the test on text has returned when
        // both are absent, so the other branch has its fragment.
        if (decoded.plainText)
            controller.replaceSelectionWithClipboardText(*decoded.plainText, true);
        else
            controller.replaceClipboardFragment(*decoded.fragment, plain);
    } catch (const std::exception &) {
        _report(operation, u"Pano içeriği yapıştırılamadı."_s);
        return;
    }
    _commands.syncAfterCommand();
    _returnKeyboard(operation);
}

} // namespace orvel
