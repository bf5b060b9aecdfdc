#pragma once

#include "domain/document/positions/editor_view_position.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class CreatorEditorViewport;
class PlatformEditorClipboard;

// One column of the template editor while it is being edited: its controller over the
// column's blocks (one empty paragraph for an empty column) and what its pane shows again
// when the columns are rebuilt. It outlives the pane, which the columns view destroys when
// the column leaves the screen.
class TemplateColumnSession {
public:
    TemplateColumnSession(const QList<CreatorIdeaDocumentBlock> &blocks, bool startedEmpty,
                          std::function<void()> onChanged);
    ~TemplateColumnSession();
    TemplateColumnSession(const TemplateColumnSession &) = delete;
    TemplateColumnSession &operator=(const TemplateColumnSession &) = delete;

    EditorDocumentController &controller() const { return *_controller; }
    EditorViewportMemory &viewportMemory() { return _viewportMemory; }
    bool startedEmpty() const { return _startedEmpty; }
    // Whether the controller moved on from the revision it opened at.
    bool isEdited() const { return _controller->revision() != _openingRevision; }
    // The blocks the column holds now; an empty column whose placeholder row is untouched
    // holds none.
    QList<CreatorIdeaDocumentBlock> exportBlocks() const;
    // Ends an open input-method composition, keeping the composed text.
    void finishComposing();

    std::optional<EditorViewPosition> viewPosition;

private:
    std::unique_ptr<EditorDocumentController> _controller;
    EditorViewportMemory _viewportMemory;
    bool _startedEmpty;
    int _openingRevision;
    int _listener;
};

// The editing surface of one template column; a press in it makes its column active.
class TemplateColumnPane : public QWidget {
public:
    TemplateColumnPane(std::shared_ptr<TemplateColumnSession> session, PlatformEditorClipboard *clipboard,
                       std::function<void()> onActivate, QWidget *parent = nullptr);
    ~TemplateColumnPane() override;

    CreatorEditorViewport *surface() const { return _surface; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<TemplateColumnSession> _session;
    std::function<void()> _onActivate;
    CreatorEditorViewport *_surface;
};

} // namespace orvel
