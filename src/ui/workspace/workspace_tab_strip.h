#pragma once

#include "ui/workspace/workspace_section.h"

#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QMenu;
class QScrollArea;
class QToolButton;

namespace orvel {

class WorkspaceTabButton;

// The 42 px strip on top of a pane: its tab buttons in a row that scrolls sideways and, at the
// right, the section menu ("Bölüm aç"), the pane's back and forward buttons and, on the strip
// that carries them, the window's global controls, in a group that keeps to at most 0.6 × the
// strip's width and 360 px and stays anchored at its right end.
class WorkspaceTabStrip : public QWidget {
public:
    struct Actions {
        std::function<std::vector<WorkspaceSection>()> enabledSections; // in number order
        std::function<void(WorkspaceSection section)> openSection;
        std::function<void()> goBack;
        std::function<void()> goForward;
    };
    WorkspaceTabStrip(int pane, Actions actions, QWidget *parent = nullptr);

    // Shows these buttons in this order; the strip takes them.
    void setTabs(const std::vector<WorkspaceTabButton *> &tabs);
    void setHistory(bool canGoBack, bool canGoForward);
    // Puts the window's global controls at the right end of this strip.
    void holdControls(QWidget *controls);
    // Sizes the right group again after what it holds changed.
    void fitControls();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fillSectionMenu();

    Actions _actions;
    QHBoxLayout *_tabRow;
    QScrollArea *_controlsArea;
    QHBoxLayout *_controlsRow;
    QMenu *_sectionMenu;
    QToolButton *_back;
    QToolButton *_forward;
};

} // namespace orvel
