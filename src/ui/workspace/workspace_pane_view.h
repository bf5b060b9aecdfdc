#pragma once

#include "ui/workspace/workspace_tab_strip.h"

#include <QWidget>
#include <functional>

class QStackedWidget;

namespace orvel {

class WorkspacePaneEmptyState;

// One pane of a window: its tab strip over a stack holding the content of every tab of the
// pane, shown or retained, of which only the active one shows; with no visible tab the empty
// state shows instead.
class WorkspacePaneView : public QWidget {
public:
    WorkspacePaneView(int pane, WorkspaceTabStrip::Actions stripActions, std::function<void()> pickSection,
                      QWidget *parent = nullptr);

    int pane() const { return _pane; }
    WorkspaceTabStrip *strip() const { return _strip; }

    // Takes a tab's content into this pane's stack (from the other pane if it was there).
    void holdContent(QWidget *content);
    // Shows the content, or the empty state for null.
    void showContent(QWidget *content);
    void setNarrow(bool narrow);

private:
    int _pane;
    WorkspaceTabStrip *_strip;
    QStackedWidget *_stack;
    WorkspacePaneEmptyState *_empty;
};

} // namespace orvel
