/*
 * Stacks the tab strip above a QStackedWidget whose first page is the empty state. Tab content
 * enters through holdContent, which also moves it over from another pane's stack, and showContent
 * then picks the page to display. Content must be held here before it can be shown.
 */
#include "ui/workspace/workspace_pane_view.h"

#include "ui/workspace/workspace_pane_empty_state.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

WorkspacePaneView::WorkspacePaneView(int pane, WorkspaceTabStrip::Actions stripActions,
                                     std::function<void()> pickSection, QWidget *parent)
    : QWidget(parent), _pane(pane), _strip(new WorkspaceTabStrip(pane, std::move(stripActions), this)),
      _stack(new QStackedWidget(this)), _empty(new WorkspacePaneEmptyState(pane, std::move(pickSection)))
{
    setObjectName(u"workspace-pane-"_s + QString::number(pane));
    // The divider's ratio alone decides the panes' widths.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    _stack->addWidget(_empty);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_strip);
    column->addWidget(_stack, 1);
}

void WorkspacePaneView::holdContent(QWidget *content)
{
    // Adding content that is already here would change its place in the stack.
    if (content->parentWidget() == _stack)
        return;
    // removeWidget doesn't delete the content or change its parent; addWidget below makes this
    // stack the parent, which the check above relies on.
    if (auto *other = dynamic_cast<QStackedWidget *>(content->parentWidget()))
        other->removeWidget(content);
    _stack->addWidget(content);
}

void WorkspacePaneView::showContent(QWidget *content)
{
    _stack->setCurrentWidget(content ? content : _empty);
}

void WorkspacePaneView::setNarrow(bool narrow)
{
    _empty->setNarrow(narrow);
}

} // namespace orvel
