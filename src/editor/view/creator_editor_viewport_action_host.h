#pragma once

#include "editor/actions/editor_action_host.h"

namespace orvel {

class CreatorEditorViewport;

// The editor view as its actions and its find panel see it: its configuration, its state
// and what it does on screen, reached through the view's own operations.
class CreatorEditorViewportActionHost final : public EditorActionHost {
public:
    explicit CreatorEditorViewportActionHost(CreatorEditorViewport &view) : _view(view) {}

    // The view is going away: work that still waits finds it detached.
    void detach() { _attached = false; }

    EditorDocumentController *controller() const override;
    bool richText() const override;
    bool foldingEnabled() const override;
    bool allowReplace() const override;
    QString findScopeLabel() const override;
    PlatformEditorClipboard *clipboard() override;

    bool isAttached() const override { return _attached; }
    bool hasActiveComposition() const override;
    bool inputSuspended() const override;
    bool hasPendingTableChanges() const override;
    EditorSectionFolding &folding() override;
    EditorCanvasLayout &layout() override;
    double viewportHeight() const override;
    std::optional<double> scrollOffset() const override;
    int scrollGeneration() const override;

    void rebuild() override;
    void scheduleGeometry() override;
    void ensureCaretVisible(bool animate) override;
    void jumpTo(double offset) override;
    void scrollToRow(int rowIndex, bool alignTop) override;
    void revealSourceOffset(int offset) override;
    void afterFrame(std::function<void()> callback) override;
    void showMessage(const QString &message) override;
    void requestKeyboard() override;
    void confirmReplaceAll(const EditorReplaceAllConfirmation &confirmation,
                           std::function<void(bool confirmed)> answer) override;
    void requestLink() override;
    void showShortcuts() override;

private:
    CreatorEditorViewport &_view;
    bool _attached = true;
};

} // namespace orvel
