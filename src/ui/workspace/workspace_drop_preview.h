#pragma once

#include <QWidget>
#include <optional>

namespace orvel {

// Where a dragged tab would land: a tinted, outlined box over the half of the workspace on
// that side, keyed "workspace-drag-preview-left" or "-right" while shown. Takes no pointer events.
class WorkspaceDropPreview : public QWidget {
public:
    explicit WorkspaceDropPreview(QWidget *parent);

    // Shows it over the half of the parent for pane 0 (left) or 1 (right); hides it for none.
    void showFor(std::optional<int> pane);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> _pane;
};

} // namespace orvel
