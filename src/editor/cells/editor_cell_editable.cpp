/*
 * Edits the text of one table cell: input method events, keys, pointer and clipboard each produce
 * a new editing value, which _apply hands to the owner through onChanged instead of storing it. A
 * change of the value controller comes back through its listener, which marks the text stale and
 * schedules a repaint and new caret geometry. isBlocked is the shared gate for input, and the
 * input method is connected only while a client object exists. Clipboard work captures the state
 * it started from and is applied only if that state still holds.
 */
#include "editor/cells/editor_cell_editable.h"

#include "core/platform/platform_editor_clipboard.h"
#include "editor/cells/editor_cell_clipboard.h"
#include "editor/cells/editor_input_method_value.h"
#include "editor/controller/editor_document_controller.h"
#include "domain/document/document_text_format.h"
#include "editor/layout/editor_cell_text_style.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isPrimary(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

// Keys the cell keeps for itself even where the window binds them to a shortcut.
bool isCellShortcut(const QKeyEvent &event)
{
    // Without Ctrl or Meta the cell claims every key. With one of them it claims only the six
    // below, so Ctrl+F stays available to the window's shortcuts.
    if (!isPrimary(event.modifiers()))
        return true;
    switch (event.key()) {
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
    case Qt::Key_Z:
    case Qt::Key_Y:
        return true;
    default:
        return false;
    }
}

bool isTypedText(const QString &text)
{
    // Only the first character is examined, which is enough to turn away Backspace, Tab and
    // Escape, whose text is a control character.
    return !text.isEmpty() && !text.at(0).isNull() && text.at(0).category() != QChar::Other_Control;
}

} // namespace

// What a clipboard operation captured before it waited; the result applies only while all of
// it still holds.
struct EditorCellEditable::ClipboardRequest {
    EditorEditingValue value;
    // Compared by pointer in _asyncCurrent, so a new table object ends the request even when its
    // contents are equal.
    std::shared_ptr<const DocumentTable> table;
    EditorDocumentController *documentController = nullptr;
    std::optional<EditorInputCapability> capability;
    int revision = 0;
    int generation = 0;
};

EditorCellEditable::EditorCellEditable(EditorCellEditableConfiguration configuration, QWidget *parent)
    : QWidget(parent), _configuration(std::move(configuration))
{
    setFocusPolicy(Qt::StrongFocus);
    // Input methods stay off until _open has made a client, so focus alone does not enable them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
    _listen();
}

EditorCellEditable::~EditorCellEditable()
{
    // Set before anything else, so isBlocked is already true for whatever the teardown below calls
    // back into the cell.
    _disposed = true;
    ++_generation;
    _close();
    // The overlay's callbacks hold a pointer to this cell, so it is disposed of while the members
    // they use still exist.
    _overlay.dispose();
    _unlisten();
}

void EditorCellEditable::_listen()
{
    // The listener captures this cell, so it has to be removed before the cell goes or the
    // controller is exchanged.
    _listener = _configuration.controller->addListener([this] { _changed(); });
}

void EditorCellEditable::_unlisten()
{
    // Zero stands for no listener, which makes a second call harmless.
    if (_listener)
        _configuration.controller->removeListener(_listener);
    _listener = 0;
}

void EditorCellEditable::setConfiguration(EditorCellEditableConfiguration configuration)
{
    const bool newValue = configuration.controller != _configuration.controller;
    const bool newDocument = configuration.documentController != _configuration.documentController;
    // Has to come before the configuration is replaced: _unlisten removes the listener from the
    // controller the configuration holds at that time.
    if (newValue)
        _unlisten();
    _configuration = std::move(configuration);
    _textDirty = true;
    if (newValue) {
        _listen();
        // The open connection was made for the old controller's value; the next _open starts a new
        // one.
        _close();
    }
    // The owner's suspension blocks while it lasts (isBlocked reads it); only a new document
    // latches the block until resumeInput.
    if (newDocument)
        suspendInput();
    else if (_configuration.inputSuspended)
        _stopInput();
    _scheduleGeometry();
    update();
    updateGeometry();
}

// One reason is enough to block. A false result also promises that there is a document controller,
// and _open, _captureRequest and showSelectionToolbar use it without a check of their own.
bool EditorCellEditable::isBlocked() const
{
    return _disposed || _suspended || _configuration.inputSuspended || !_configuration.documentController ||
           _configuration.documentController->inputSuspended();
}

bool EditorCellEditable::_connected() const { return _client && hasFocus(); }

// Refreshes the text lazily: the configuration is passed on only when _textDirty is set. Code that
// changes something read here, such as the value, the focus or the blocked state, must set the
// flag or the old text or caret stays on screen.
RenderEditorCellText &EditorCellEditable::_renderer() const
{
    if (_textDirty) {
        const EditorEditingValue &value = _value();
        // The owner gives the styled text of each value it takes; until it has, the plain text shows.
        const EditorTextSpan span = _configuration.span.toPlainText() == value.text
                                        ? _configuration.span
                                        : editorCellTextSpan(value.text, DocumentTextFormat(), _configuration.style);
        _text.setConfiguration({.text = value.text,
                                .span = span,
                                .style = _configuration.style,
                                .textScale = _configuration.textScale,
                                .textAlign = _configuration.textAlign,
                                .textDirection = _configuration.textDirection,
                                .hangingListPrefixes = _configuration.hangingListPrefixes,
                                .value = value,
                                .showCaret = hasFocus() && !isBlocked()});
        _textDirty = false;
    }
    return _text;
}

const EditorCellTextLayout *EditorCellEditable::geometry()
{
    // Before the widget has a width there is nothing to lay out for, so the last layout is
    // returned. That can be null, and callers check for it.
    if (width() <= 0)
        return _text.geometry();
    _renderer().layout(width());
    return _text.geometry();
}

QSize EditorCellEditable::sizeHint() const
{
    // The width is rounded up before the height is asked for: 80.2 becomes 81, and the text that
    // just fits on its line is not wrapped by a lost fraction.
    const double width = _renderer().unwrappedWidth();
    return QSize(static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width))));
}

int EditorCellEditable::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(_renderer().heightForWidth(width)));
}

void EditorCellEditable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Refreshes the text and lays it out for the present width first; painting _text alone would
    // show whatever it held last.
    _renderer().layout(width());
    _text.paint(painter, QPointF());
}

// --- The input method connection -------------------------------------------------------

void EditorCellEditable::_open()
{
    if (isBlocked() || !hasFocus())
        return;
    // A client that is no longer current cannot be used again, so it is closed and the block below
    // makes a new one.
    if (_client && !_client->isCurrent())
        _close();
    if (!_client) {
        EditorDocumentController *document = _configuration.documentController;
        // The client is tied to the document it was made for: once the configuration names
        // another, this check fails even if the cell itself is open for input.
        _client = std::make_unique<EditorCellInputClient>(*document, [this, document] {
            return !_disposed && !isBlocked() && _configuration.documentController == document;
        });
        // The attribute goes on before the update, so the queries that the update sets off find
        // the widget enabled for input methods.
        setAttribute(Qt::WA_InputMethodEnabled, true);
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
        _scheduleGeometry();
    }
    // Also runs when the client already existed, so a tap on a cell that has the focus can bring a
    // dismissed on-screen keyboard back.
    QGuiApplication::inputMethod()->show();
}

void EditorCellEditable::_close()
{
    if (_client)
        _client->invalidate();
    _client.reset();
    if (testAttribute(Qt::WA_InputMethodEnabled)) {
        setAttribute(Qt::WA_InputMethodEnabled, false);
        // The input method listens to the focused object only; without the focus, an update from
        // here would concern some other widget.
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

void EditorCellEditable::_sendEditingState()
{
    // Nothing is sent along: the input method is told to ask again, and inputMethodQuery answers
    // from the current value.
    if (_connected() && _client->isCurrent())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void EditorCellEditable::requestKeyboard()
{
    if (isBlocked())
        return;
    // Gaining the focus opens the connection through focusInEvent already. The call below serves a
    // cell that had the focus before, for which no event comes; when both happen, the second _open
    // keeps the client. Focus can also be denied, hence the check.
    setFocus(Qt::OtherFocusReason);
    if (hasFocus())
        _open();
}

void EditorCellEditable::suspendInput()
{
    // This latch outlasts the call and is lifted only by resumeInput, whereas _stopInput alone
    // ends the current input without keeping later input out.
    _suspended = true;
    _stopInput();
}

void EditorCellEditable::_stopInput()
{
    // A clipboard request captured earlier carries the old number and will fail _asyncCurrent.
    ++_generation;
    _dragging = false;
    _overlay.hide();
    _close();
    // Whether the caret shows depends on isBlocked, so the text configuration has to be built
    // again.
    _textDirty = true;
    update();
}

void EditorCellEditable::resumeInput()
{
    const EditorDocumentController *document = _configuration.documentController;
    // While the document itself is suspended the latch stays, and a later call has to lift it.
    // Lifting it does not reconnect the input method; that waits for requestKeyboard or a focus
    // change.
    if (!document || !document->inputSuspended())
        _suspended = false;
    _textDirty = true;
    update();
}

std::optional<QRectF> EditorCellEditable::_caretRect(const EditorTextSelection &selection) const
{
    // Reads the last layout without renewing it, so a caller that needs the present position calls
    // geometry() first.
    const EditorCellTextLayout *layout = _text.geometry();
    if (!layout || !selection.isValid())
        return std::nullopt;
    return layout->caretRect({selection.extentOffset, selection.affinity});
}

void EditorCellEditable::_scheduleGeometry(bool reveal)
{
    EditorCellInputClient *client = _client.get();
    // Runs from the event loop, after the current change is finished. The client pointer serves as
    // an identity: it is compared with the present client before it is used, so a connection
    // closed or replaced in between ends the update. With this cell as context, the timer does not
    // fire once the cell is destroyed.
    QTimer::singleShot(0, this, [this, client, reveal] {
        if (isBlocked() || !client || _client.get() != client || !client->isCurrent() || !hasFocus())
            return;
        geometry();
        const std::optional<QRectF> caret = _caretRect(_value().selection);
        if (!caret)
            return;
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
        if (reveal && _configuration.onRevealRect)
            _configuration.onRevealRect(*caret);
        _overlay.update();
    });
}

QVariant EditorCellEditable::inputMethodQuery(Qt::InputMethodQuery query) const
{
    _renderer();
    // Before the first layout, or with an invalid selection, the caret is reported as an empty
    // rectangle.
    return editorInputMethodQuery(_value(), query, _caretRect(_value().selection).value_or(QRectF()));
}

void EditorCellEditable::inputMethodEvent(QInputMethodEvent *event)
{
    // Without a current client the event belongs to no open connection, so it must not change the
    // text.
    if (!_client || !_client->isCurrent()) {
        event->ignore();
        return;
    }
    _apply(editorValueAfterInputMethodEvent(_value(), *event), EditorCellInputKind::platform);
    event->accept();
}

// --- Values -------------------------------------------------------------------------------

void EditorCellEditable::_apply(const EditorEditingValue &value, EditorCellInputKind kind)
{
    // Edits and selections alike leave the cell through here, so a value that is blocked or
    // invalid never reaches the owner.
    if (isBlocked() || !isValidEditorCellValue(value))
        return;
    // An edit takes the toolbar away; a mere selection change keeps it, since its own handles and
    // its select-all item come through here too.
    if (kind != EditorCellInputKind::selection)
        _overlay.hide();
    if (_configuration.onChanged)
        _configuration.onChanged(value, kind);
    // Sent whatever the owner did with the value: if it kept the old one or altered the new one,
    // the input method learns what the cell really holds.
    _sendEditingState();
}

void EditorCellEditable::_changed()
{
    if (_disposed)
        return;
    // A blocked cell still redraws a changed value below; only the input method is not told.
    if (!isBlocked())
        _sendEditingState();
    _textDirty = true;
    update();
    updateGeometry();
    _scheduleGeometry(true);
    _overlay.update();
}

void EditorCellEditable::_focusChanged()
{
    // Serves both focus events, and goes by the state now rather than by which event came: a
    // blocked cell that gains the focus is closed like one that loses it.
    if (!hasFocus() || isBlocked()) {
        _close();
        _overlay.hide();
    } else {
        _open();
    }
    _textDirty = true;
    update();
}

void EditorCellEditable::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    _focusChanged();
}

void EditorCellEditable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    _focusChanged();
}

// --- Keys ---------------------------------------------------------------------------------

bool EditorCellEditable::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the press to keyPressEvent instead of triggering the
    // window's shortcut.
    if (event->type() == QEvent::ShortcutOverride && isCellShortcut(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Tab and Shift+Tab are the cell's own keys: they move editing between cells.
bool EditorCellEditable::focusNextPrevChild(bool) { return false; }

void EditorCellEditable::keyPressEvent(QKeyEvent *event)
{
    if (isBlocked()) {
        // Accepted although nothing is done, because an ignored key would travel on to the parent
        // widget.
        event->accept();
        return;
    }
    const bool primary = isPrimary(event->modifiers());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const auto key = static_cast<Qt::Key>(event->key());
    if (primary) {
        // Shift matters only to Z in this switch, so Ctrl+Shift+V pastes just like Ctrl+V.
        switch (key) {
        case Qt::Key_C:
            copy();
            return event->accept();
        case Qt::Key_X:
            copy(true);
            return event->accept();
        case Qt::Key_V:
            paste();
            return event->accept();
        case Qt::Key_A:
            selectAll();
            return event->accept();
        case Qt::Key_Z:
        case Qt::Key_Y:
            // During a composition undo and redo are used up without effect, so the text under the
            // input method does not change.
            if (!_composing()) {
                const auto &step = shift || key == Qt::Key_Y ? _configuration.onRedo : _configuration.onUndo;
                if (step)
                    step();
            }
            return event->accept();
        default:
            break;
        }
    }
    // Backtab is folded into Tab with Shift, so _keyboard has one form to test whichever of the
    // two the window system sends.
    if (_keyboard(key == Qt::Key_Backtab ? Qt::Key_Tab : key, shift || key == Qt::Key_Backtab, primary, alt))
        return event->accept();
    // Typed characters come last, after the keys with a meaning of their own, and need a current
    // client. What is left is ignored and goes to the parent.
    if (!primary && isTypedText(event->text()) && _client && _client->isCurrent()) {
        _apply(editorValueAfterTypedText(_value(), event->text()), EditorCellInputKind::platform);
        return event->accept();
    }
    event->ignore();
}

bool EditorCellEditable::_keyboard(Qt::Key key, bool shift, bool primary, bool alt)
{
    if (isBlocked())
        return true;
    if (key == Qt::Key_Tab && !primary && !alt) {
        // Tab does not leave the cell during a composition. Back in keyPressEvent its text is a
        // control character, so isTypedText refuses it too and the event ends up ignored.
        if (_composing())
            return false;
        if (_configuration.onNavigate)
            _configuration.onNavigate(shift);
        return true;
    }
    const std::optional<EditorCellKeyboardResult> result =
        applyEditorCellKeyboardInput(_value(), key, shift, primary, alt, geometry(), _preferredX);
    if (!result)
        return false;
    // The x position is carried from one handled key to the next; placing the caret with the
    // pointer clears it.
    _preferredX = result->preferredX;
    _apply(result->value, result->softNewline ? EditorCellInputKind::softNewline : EditorCellInputKind::keyboard);
    return true;
}

// --- Pointer ------------------------------------------------------------------------------

EditorTextPosition EditorCellEditable::_hit(QPointF local)
{
    // With no layout to hit, the default position is returned; the call to geometry() also makes
    // sure the hit test sees the current text and width.
    return geometry() ? _text.positionAt(local) : EditorTextPosition{};
}

void EditorCellEditable::_applySelection(const EditorTextSelection &selection)
{
    EditorEditingValue value = _value();
    value.selection = selection;
    // Choosing a selection by pointer or command drops the composing range, which would otherwise
    // describe text around the old caret.
    value.composing = EditorTextRange::empty();
    _apply(value, EditorCellInputKind::selection);
}

void EditorCellEditable::_selectAt(QPointF local, bool extend)
{
    if (isBlocked())
        return;
    const EditorTextPosition hit = _hit(local);
    const EditorTextSelection &current = _value().selection;
    // Extending keeps the base: with 3 to 7 selected, a Shift+click at 10 selects 3 to 10. Without
    // a valid selection there is no base, so the caret is simply placed.
    if (extend && current.isValid())
        _applySelection({current.baseOffset, hit.offset, hit.affinity, true});
    else
        _applySelection(EditorTextSelection::collapsed(hit.offset, hit.affinity));
    requestKeyboard();
    _preferredX.reset();
}

void EditorCellEditable::tapAt(QPointF local)
{
    _overlay.hide();
    _selectAt(local);
}

void EditorCellEditable::_selectWord(QPointF local)
{
    if (isBlocked() || !geometry())
        return;
    const EditorTextRange word = _text.geometry()->getWordBoundary(_hit(local));
    // The word is widened by the same call that copy and cut use, so the highlight shows what they
    // would take.
    const EditorTextSelection selection =
        editorCellCommandSelection(_value().text, EditorTextSelection::range(word.start, word.end));
    _dragBase = selection.baseOffset;
    _applySelection(selection);
    requestKeyboard();
    // Comes after requestKeyboard because the toolbar counts as current only while the cell has
    // the focus.
    showSelectionToolbar();
}

void EditorCellEditable::_drag(QPointF local)
{
    if (isBlocked())
        return;
    const EditorTextPosition hit = _hit(local);
    // The base stays where the drag began and only the extent follows: from 4, moving to 9 and
    // then back to 1 gives a base of 4 and an extent of 1.
    _applySelection({_dragBase, hit.offset, hit.affinity, true});
    _overlay.update();
}

void EditorCellEditable::mousePressEvent(QMouseEvent *event)
{
    // This compares all buttons held, so a right press, or a left press while another button is
    // down, leaves the selection alone. The toolbar for the right button opens on its release.
    if (event->buttons() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (isBlocked())
        return event->accept();
    _overlay.hide();
    _selectAt(event->position(), event->modifiers() & Qt::ShiftModifier);
    _dragging = true;
    // Read back after _selectAt rather than taken from the hit: with Shift held the base is that
    // of the earlier selection, not the place of the press.
    _dragBase = _value().selection.baseOffset;
    event->accept();
}

void EditorCellEditable::mouseMoveEvent(QMouseEvent *event)
{
    if (_dragging)
        _drag(event->position());
    event->accept();
}

void EditorCellEditable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _dragging = false;
    else if (event->button() == Qt::RightButton)
        showSelectionToolbar();
    event->accept();
}

void EditorCellEditable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _selectWord(event->position());
    event->accept();
}

// --- Clipboard ----------------------------------------------------------------------------

EditorCellEditable::ClipboardRequest EditorCellEditable::_captureRequest()
{
    EditorDocumentController *document = _configuration.documentController;
    // Each capture takes the next generation, so a newer request outdates one still under way.
    // Callers must have passed isBlocked, since the document is used unchecked.
    return {.value = _value(),
            .table = _configuration.table,
            .documentController = document,
            .capability = document->captureInputCapability(),
            .revision = document->revision(),
            .generation = ++_generation};
}

bool EditorCellEditable::_asyncCurrent(const ClipboardRequest &request) const
{
    EditorDocumentController *document = _configuration.documentController;
    // The blocked test comes first because it rules out a null document before the capability and
    // the revision are checked against it. One difference is enough to drop the result: a letter
    // typed in the meantime changes the value, and a paste worked out from the old one would
    // overwrite it.
    return !_disposed && !isBlocked() && _generation == request.generation && _value() == request.value &&
           _configuration.table == request.table && document == request.documentController &&
           request.capability->isCurrentFor(*document) && document->revision() == request.revision;
}

void EditorCellEditable::_clipboardMessage(const QString &message)
{
    if (!_disposed && !isBlocked() && _configuration.showMessage)
        _configuration.showMessage(message, kEditorTableMessageDuration);
}

void EditorCellEditable::copy(bool cut)
{
    // A copy is allowed during a composition because it leaves the text alone; a cut is not.
    if (isBlocked() || (cut && _composing()) || !_configuration.clipboard)
        return;
    const std::optional<QString> copied = editorCellCopiedText(_value());
    if (!copied)
        return;
    // Captured before the write, so a change that happens during it is noticed before the cut is
    // applied.
    const ClipboardRequest request = _captureRequest();
    const EditorCellClipboardWrite written = writeEditorCellText(*_configuration.clipboard, *copied);
    if (written == EditorCellClipboardWrite::failed)
        return _clipboardMessage(kEditorCellClipboardFailed);
    // A copy is finished here whether the clipboard took the text or refused it; only a cut has
    // something to lose from a refusal.
    if (!cut) {
        _overlay.hide();
        return;
    }
    // As the editor view says it when the clipboard refuses a cut: the cell keeps its text.
    if (written == EditorCellClipboardWrite::refused)
        return _clipboardMessage(kEditorCellCutRefused);
    // The text is removed last, once the clipboard has accepted it and the cell is still as it was
    // captured.
    if (_asyncCurrent(request))
        _apply(editorCellValueAfterCut(request.value), EditorCellInputKind::cut);
}

void EditorCellEditable::paste()
{
    if (isBlocked() || _composing() || !_configuration.clipboard)
        return;
    const ClipboardRequest request = _captureRequest();
    EditorClipboardData data;
    try {
        data = _configuration.clipboard->read();
    } catch (const std::exception &) {
        return _clipboardMessage(kEditorCellClipboardFailed);
    }
    // Only the plain text form is pasted into a cell; a clipboard without one leaves the value
    // unchanged.
    if (!_asyncCurrent(request) || !data.text)
        return;
    if (const std::optional<EditorEditingValue> pasted = editorCellValueAfterPaste(request.value, *data.text))
        _apply(*pasted, EditorCellInputKind::paste);
}

void EditorCellEditable::selectAll()
{
    if (isBlocked() || _composing())
        return;
    _applySelection(EditorTextSelection::range(0, static_cast<int>(_value().text.size())));
}

// --- The selection toolbar ----------------------------------------------------------------

void EditorCellEditable::showSelectionToolbar()
{
    if (isBlocked() || _composing() || !_value().selection.isValid())
        return;
    EditorDocumentController *document = _configuration.documentController;
    const EditorInputCapability capability = document->captureInputCapability();
    // The check may be asked after the cell is gone, when the pointer reads as null; during the
    // destructor it is still set, and _disposed answers instead. The document is dereferenced only
    // after it proved to be the one still configured.
    QPointer<EditorCellEditable> self(this);
    const auto isCurrent = [self, document, capability] {
        return self && !self->_disposed && !self->isBlocked() && self->hasFocus() &&
               self->_configuration.documentController == document && capability.isCurrentFor(*document);
    };
    _overlay.show({
        .items =
            [this] {
                // Built anew at each request, so copy and cut appear only while something is
                // selected.
                QList<EditorCellSelectionOverlay::Item> items;
                if (!_value().selection.isCollapsed()) {
                    items.append({u"copy"_s, u"Kopyala"_s, [this] { copy(); }});
                    items.append({u"cut"_s, u"Kes"_s, [this] { copy(true); }});
                }
                items.append({u"paste"_s, u"Yapıştır"_s, [this] { paste(); }});
                items.append({u"selectAll"_s, u"Tümünü seç"_s, [this] {
                                  selectAll();
                                  _overlay.update();
                              }});
                return items;
            },
        .cell = this,
        .anchorFor =
            [this](bool start) -> std::optional<QRectF> {
                const EditorTextSelection &selection = _value().selection;
                if (!geometry() || !selection.isValid())
                    return std::nullopt;
                // The affinities keep each handle at the selected text where a line wraps: if the
                // selection ends at 10 and the line breaks there, upstream puts the end handle at
                // the end of that line and not at the start of the next.
                const EditorTextPosition position =
                    start ? EditorTextPosition{selection.start(), EditorTextAffinity::downstream}
                          : EditorTextPosition{selection.end(), EditorTextAffinity::upstream};
                const QRectF caret = _text.geometry()->caretRect(position);
                // The overlay works in global coordinates, so anchors are mapped out here and
                // handle drags are mapped back in below.
                return QRectF(mapToGlobal(caret.topLeft()), mapToGlobal(caret.bottomRight()));
            },
        .hasSelection = !_value().selection.isCollapsed(),
        .isCurrent = isCurrent,
        .onHandleDrag =
            [this](bool start, QPointF global) {
                const EditorTextPosition hit = _hit(mapFromGlobal(global));
                const EditorTextSelection &selection = _value().selection;
                // The dragged side takes the hit and the other stays: with 4 to 9 selected, moving
                // the start handle to 6 gives 6 to 9. The result is then widened like a command
                // selection, so a handle cannot split a grapheme.
                const EditorTextSelection moved = start
                    ? EditorTextSelection{hit.offset, selection.end(), hit.affinity, true}
                    : EditorTextSelection{selection.start(), hit.offset, hit.affinity, true};
                _applySelection(editorCellCommandSelection(_value().text, moved));
            },
    });
}

} // namespace orvel
