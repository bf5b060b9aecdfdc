#pragma once

#include "domain/document/positions/editor_view_position.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvel {

class CreatorEditorViewport;
class EditorDocumentController;
class NoteEditingPane;
class PlatformEditorClipboard;

// The editor of one note column on the note page: its label, the editor view over the
// column's pane and the pane's save error, with "Güncel belgeyi yükle" while the note has a
// conflict. It stores nothing itself: edits go to the pane's controller, saves are the pane's.
// When it leaves the screen it reports where its view stood.
class NotePaneEditor final : public QWidget {
public:
    struct Options {
        PlatformEditorClipboard *clipboard = nullptr;
        std::optional<EditorViewPosition> initialPosition;
        // Where the view stood as the editor goes, when the view had a layout.
        std::function<void(const EditorViewPosition &)> onViewDetached;
        std::function<void()> onReload;
    };

    NotePaneEditor(NoteEditingPane &pane, int columnIndex, Options options, QWidget *parent = nullptr);
    ~NotePaneEditor() override;

    EditorDocumentController &document() const;
    NoteEditingPane &pane() const { return _pane; }

    // Stores what the column holds; false at once while frozen or while a table cell keeps
    // input the document has not taken.
    bool flush();
    std::optional<EditorViewPosition> captureViewPosition() const;
    void requestKeyboard();

    // The transition hooks: only for the pane's own controller.
    bool prepareForTransition(const EditorDocumentController &controller) const;
    bool suspendInputForTransition(EditorDocumentController &controller);
    bool resumeInputAfterTransition(EditorDocumentController &controller);
    bool isFrozen() const { return _frozen; }

private:
    void _sessionChanged();

    NoteEditingPane &_pane;
    Options _options;
    CreatorEditorViewport *_viewport;
    QLabel *_error;
    QPushButton *_reload;
    int _listener = 0;
    bool _frozen = false;
};

} // namespace orvel
