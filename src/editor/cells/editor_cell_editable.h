#pragma once

#include "editor/cells/editor_cell_input_client.h"
#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/cells/editor_cell_selection_overlay.h"
#include "editor/cells/editor_cell_text.h"
#include "editor/cells/editor_cell_value_notifier.h"
#include "editor/cells/editor_message_sink.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class DocumentTable;
class EditorDocumentController;
class PlatformEditorClipboard;

struct EditorCellEditableConfiguration {
    // The cell's editing value, owned by the table view; the cell only reads and listens.
    std::shared_ptr<EditorCellValueNotifier> controller{};
    EditorTextSpan span{};
    EditorTextStyle style{};
    double textScale = 1.0;
    EditorTextAlign textAlign = EditorTextAlign::left;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    bool hangingListPrefixes = false;
    // The table that holds the cell, compared by identity only.
    std::shared_ptr<const DocumentTable> table{};
    EditorDocumentController *documentController = nullptr;
    // Every new value with where it came from; the owner accepts, rewrites or refuses it.
    std::function<void(const EditorEditingValue &, EditorCellInputKind)> onChanged{};
    std::function<void()> onUndo{};
    std::function<void()> onRedo{};
    std::function<void(bool backward)> onNavigate{};
    PlatformEditorClipboard *clipboard = nullptr;
    bool inputSuspended = false;
    EditorMessageSink showMessage{};
    // Asks the scrolling views around the cell to show a rectangle of it (the caret).
    std::function<void(const QRectF &)> onRevealRect{};
};

// The editor of the active cell of a continuous table grid: it shows the cell text with its
// selection and caret, takes the keyboard and the input method, selects with the pointer
// and copies, cuts and pastes plain text. It never writes its value: every new value goes
// to the owner's `onChanged`, and what the owner then holds in the shared value is what the
// cell shows and tells the input method. The widget is the cell's focus; the owner sizes it.
class EditorCellEditable : public QWidget {
    Q_OBJECT

public:
    explicit EditorCellEditable(EditorCellEditableConfiguration configuration, QWidget *parent = nullptr);
    ~EditorCellEditable() override;

    const EditorCellEditableConfiguration &configuration() const { return _configuration; }
    void setConfiguration(EditorCellEditableConfiguration configuration);

    // Takes the focus and opens the input method connection.
    void requestKeyboard();
    // Blocks every input until `resumeInput` (kept blocked while the document's input is).
    void suspendInput();
    void resumeInput();
    void copy(bool cut = false);
    void paste();
    void selectAll();
    void showSelectionToolbar();
    // A finger's tap at a point of the editor: the caret goes there, as a click puts it.
    void tapAt(QPointF local);
    // The cell's text layout at its width, or none before the first layout.
    const EditorCellTextLayout *geometry();
    const EditorCellSelectionOverlay &selectionOverlay() const { return _overlay; }
    bool isBlocked() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const EditorEditingValue &_value() const { return _configuration.controller->value(); }
    bool _composing() const { return _value().isComposing(); }
    bool _connected() const;
    void _listen();
    void _unlisten();
    void _open();
    void _close();
    // Drops what input is under way: the connection, a drag, the toolbar, clipboard results.
    void _stopInput();
    void _sendEditingState();
    void _scheduleGeometry(bool reveal = false);
    void _apply(const EditorEditingValue &value, EditorCellInputKind kind);
    void _changed();
    void _focusChanged();
    bool _keyboard(Qt::Key key, bool shift, bool primary = false, bool alt = false);
    void _selectAt(QPointF local, bool extend = false);
    void _selectWord(QPointF local);
    void _drag(QPointF local);
    EditorTextPosition _hit(QPointF local);
    void _applySelection(const EditorTextSelection &selection);
    void _clipboardMessage(const QString &message);
    std::optional<QRectF> _caretRect(const EditorTextSelection &selection) const;
    RenderEditorCellText &_renderer() const;

    struct ClipboardRequest;
    ClipboardRequest _captureRequest();
    bool _asyncCurrent(const ClipboardRequest &request) const;

    EditorCellEditableConfiguration _configuration;
    mutable RenderEditorCellText _text;
    mutable bool _textDirty = true;
    EditorCellSelectionOverlay _overlay;
    std::unique_ptr<EditorCellInputClient> _client;
    int _listener = 0;
    int _generation = 0;
    bool _dragging = false;
    int _dragBase = 0;
    std::optional<double> _preferredX;
    bool _suspended = false;
    bool _disposed = false;
};

} // namespace orvel
