#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orvel {

class EditorCanvasLayout;
class EditorDocumentController;
class EditorSectionFolding;
class PlatformEditorClipboard;

// The replace-all confirmation as the user reads it; answered true only by its confirm
// button, false by the other and by dismissing the dialog.
struct EditorReplaceAllConfirmation {
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;

    bool operator==(const EditorReplaceAllConfirmation &other) const = default;
};

// What the editor's actions and its find panel need of the editor view that hosts them:
// its configuration, its state and the few things only the view can do on screen. The
// view implements it; every call is made on the UI thread.
class EditorActionHost {
public:
    virtual ~EditorActionHost() = default;

    // Configuration.
    // The controller the view is configured with; null while it has none.
    virtual EditorDocumentController *controller() const = 0;
    // Formatting commands, typed list shortcuts and rich clipboard paste are on.
    virtual bool richText() const = 0;
    virtual bool foldingEnabled() const = 0;
    virtual bool allowReplace() const = 0;
    // Names the searched column in the find panel's hints, status and dialog.
    virtual QString findScopeLabel() const = 0;
    // The system clipboard with its HTML form; none leaves the clipboard commands inert.
    virtual PlatformEditorClipboard *clipboard() = 0;

    // State.
    virtual bool isAttached() const = 0;
    // An input method composition in the view's text or in any of its table cells.
    virtual bool hasActiveComposition() const = 0;
    // Frozen for an editor transition, or the controller holds an input lease.
    virtual bool inputSuspended() const = 0;
    // A table cell edit not yet accepted by the document.
    virtual bool hasPendingTableChanges() const = 0;
    virtual EditorSectionFolding &folding() = 0;
    // The layout on screen, configured for the controller.
    virtual EditorCanvasLayout &layout() = 0;
    // 0 while the view has no size.
    virtual double viewportHeight() const = 0;
    // Nothing while no scroll position is attached.
    virtual std::optional<double> scrollOffset() const = 0;
    // Increases with every scroll the view makes or takes.
    virtual int scrollGeneration() const = 0;

    // Screen work.
    virtual void rebuild() = 0;
    // Sends the caret geometry to the input method after the next frame.
    virtual void scheduleGeometry() = 0;
    // Scrolls the caret at least 20 px into the view, over 100 ms when animated.
    virtual void ensureCaretVisible(bool animate) = 0;
    // Jumps without animation, clamped to the scroll range; nothing without a position.
    virtual void jumpTo(double offset) = 0;
    virtual void scrollToRow(int rowIndex, bool alignTop) = 0;
    // Brings a document offset into view in the paged layout.
    virtual void revealSourceOffset(int offset) = 0;
    // Runs `callback` after the next frame; the callback checks itself what still holds.
    virtual void afterFrame(std::function<void()> callback) = 0;
    // The one-line message of the view; nothing while it is not attached.
    virtual void showMessage(const QString &message) = 0;
    // Focus back to the editor and its input connection, when it can take them.
    virtual void requestKeyboard() = 0;
    virtual void confirmReplaceAll(const EditorReplaceAllConfirmation &confirmation,
                                   std::function<void(bool confirmed)> answer) = 0;
    // The callbacks of the view's owner, when it gave them.
    virtual void requestLink() = 0;
    virtual void showShortcuts() = 0;
};

} // namespace orvel
