#pragma once

#include "core/platform/in_memory_editor_clipboard.h"
#include "core/platform/platform_editor_clipboard.h"
#include "editor/actions/editor_action_host.h"
#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/controller/editor_test_support.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::actions_test {

inline constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
inline constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
inline constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
inline constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
inline constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// An editor view played by a test: the controller, a continuous layout kept configured for
// it, a folding state and the in-memory clipboard, with every screen call recorded and the
// work after a frame held until the test runs it.
class ScriptedActionHost : public EditorActionHost {
public:
    // The in-memory clipboard is passed for both arguments, so copies and pastes in a test do not
    // touch the system clipboard. The controller is not owned and must outlive the host or be
    // swapped with replaceController().
    explicit ScriptedActionHost(EditorDocumentController &controller)
        : _controller(&controller), _clipboard(memoryClipboard, memoryClipboard)
    {
        _folding.updateRows(controller.rowList());
    }

    EditorDocumentController *controller() const override { return _controller; }
    bool richText() const override { return rich; }
    bool foldingEnabled() const override { return foldingOn; }
    bool allowReplace() const override { return replaceAllowed; }
    QString findScopeLabel() const override { return scopeLabel; }
    PlatformEditorClipboard *clipboard() override { return &_clipboard; }

    bool isAttached() const override { return attached; }
    // Either source is enough: a test can set the flag alone or start a real composition in the
    // controller.
    bool hasActiveComposition() const override { return composing || _controller->compositionIsActive(); }
    // As with composing, the flag adds to the controller's own state and cannot hide a suspension
    // the controller already has.
    bool inputSuspended() const override { return suspended || _controller->inputSuspended(); }
    bool hasPendingTableChanges() const override { return pendingTableChanges; }
    EditorSectionFolding &folding() override { return foldingState(); }
    EditorCanvasLayout &layout() override
    {
        // Row lists are compared by pointer, not by content, so a new list from the controller
        // leads to a new configuration even when its rows look the same. A changed fold version
        // does so too, since it can alter the hidden rows.
        if (_configuredRows != _controller->rowList() || _configuredFolding != foldingState().version()) {
            _configuredRows = _controller->rowList();
            _configuredFolding = _folding.version();
            canvas.configure({.rows = _controller->rowList(),
                              .lineStarts = _controller->lineStartList(),
                              .width = layoutWidth,
                              .hiddenRowKeys = _folding.hiddenRowKeys()});
        }
        return canvas;
    }
    double viewportHeight() const override { return viewport; }
    std::optional<double> scrollOffset() const override { return scroll; }
    int scrollGeneration() const override { return scrolls; }

    void rebuild() override { ++rebuilds; }
    void scheduleGeometry() override { ++geometrySyncs; }
    void ensureCaretVisible(bool animate) override { caretReveals.push_back(animate); }
    // The jump is recorded even when there is no scroll position, but it does not create one: an
    // empty scroll stays empty.
    void jumpTo(double offset) override
    {
        if (scroll)
            scroll = offset;
        jumps.push_back(offset);
    }
    void scrollToRow(int rowIndex, bool alignTop) override
    {
        // The count is what scrollGeneration() returns, so the actions can notice that a scroll
        // happened. The offset itself is left alone.
        ++scrolls;
        rowScrolls.push_back({rowIndex, alignTop});
    }
    void revealSourceOffset(int offset) override { revealedOffsets.push_back(offset); }
    void afterFrame(std::function<void()> callback) override { pendingFrames.push_back(std::move(callback)); }
    void showMessage(const QString &message) override
    {
        // A detached view shows nothing, so a message sent after detaching leaves no record.
        if (attached)
            messages.push_back(message);
    }
    void requestKeyboard() override { ++keyboardRequests; }
    void confirmReplaceAll(const EditorReplaceAllConfirmation &confirmation,
                           std::function<void(bool)> answer) override
    {
        // The confirmation is recorded on both paths. Without a presenter the answer waits in
        // pendingAnswer, and a second request would overwrite the one still waiting.
        confirmations.push_back(confirmation);
        if (presentConfirmation)
            presentConfirmation(confirmation, std::move(answer));
        else
            pendingAnswer = std::move(answer);
    }
    void requestLink() override { ++linkRequests; }
    void showShortcuts() override { ++shortcutRequests; }

    // Runs what waited for the frame, and what that scheduled in turn.
    void finishFrame()
    {
        // Each callback is taken off the list before it runs, so it may append another while
        // running. One that always schedules itself again would keep this loop from ending.
        while (!pendingFrames.isEmpty())
            pendingFrames.takeFirst()();
    }
    // The held answer is emptied before it is called, so it can ask for another confirmation
    // without that one being wiped. Calling this with nothing held throws std::bad_function_call.
    void answerConfirmation(bool confirmed) { std::exchange(pendingAnswer, {})(confirmed); }
    // Just the pointer changes here; the folding and the layout catch up the next time they are
    // asked for.
    void replaceController(EditorDocumentController &controller) { _controller = &controller; }
    // The folding fed the controller's current rows, as the view does on each change.
    EditorSectionFolding &foldingState()
    {
        _folding.updateRows(_controller->rowList());
        return _folding;
    }

    bool rich = true;
    bool foldingOn = true;
    bool replaceAllowed = true;
    QString scopeLabel = QStringLiteral("Metin");
    bool attached = true;
    bool composing = false;
    bool suspended = false;
    bool pendingTableChanges = false;
    double viewport = 100;
    double layoutWidth = 400;
    // An empty value plays a view that has no scroll position yet.
    std::optional<double> scroll = 0.0;
    int scrolls = 0;

    // Declared before _clipboard, because members are built in this order and _clipboard is given
    // this object in the constructor.
    InMemoryEditorClipboard memoryClipboard;
    EditorViewportLayout canvas;

    int rebuilds = 0;
    int geometrySyncs = 0;
    QList<bool> caretReveals;
    QList<double> jumps;
    QList<std::pair<int, bool>> rowScrolls;
    QList<int> revealedOffsets;
    QList<std::function<void()>> pendingFrames;
    QStringList messages;
    int keyboardRequests = 0;
    QList<EditorReplaceAllConfirmation> confirmations;
    std::function<void(bool)> pendingAnswer;
    // Shows the confirmation instead of holding its answer for the test.
    std::function<void(const EditorReplaceAllConfirmation &, std::function<void(bool)>)> presentConfirmation;
    int linkRequests = 0;
    int shortcutRequests = 0;

private:
    EditorDocumentController *_controller;
    PlatformEditorClipboard _clipboard;
    EditorSectionFolding _folding;
    // Null until layout() first configures the canvas. Holding the list also keeps its address
    // from being reused, which the pointer comparison relies on.
    std::shared_ptr<const EditorRowList> _configuredRows;
    int _configuredFolding = -1;
};

// A column, its scripted view and the view's actions, pressed as a user does.
struct ActionsFixture {
    explicit ActionsFixture(const QList<CreatorIdeaDocumentBlock> &blocks)
        : controller(editor_test::controllerOf(blocks)), host(*controller), actions(host)
    {
    }
    explicit ActionsFixture(const QStringList &titles) : ActionsFixture(editor_test::paragraphs(titles)) {}

    // Whether the map bound the key; the editor holds the primary focus.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The press is sent as one from the main keyboard, so keypad cases need a direct call to
        // the actions.
        return actions.handleKeyPress({key, modifiers, false}, true);
    }
    void select(int base, int extent) { controller->setSelection(EditorTextSelection::range(base, extent)); }
    const EditorTextSelection &selection() const { return controller->value().selection; }

    // The order of these members matters: the host is built on the controller and the actions on
    // the host, and they are destroyed in reverse.
    std::unique_ptr<EditorDocumentController> controller;
    ScriptedActionHost host;
    EditorActions actions;
};

} // namespace orvel::actions_test
