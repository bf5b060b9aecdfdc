#pragma once

#include <QWidget>
#include <memory>

namespace orvel {

class WorkspaceTab;

// Tells every widget below it which workspace tab it belongs to; the shell wraps each tab's
// navigator in one.
class DesktopTabScope : public QWidget {
public:
    DesktopTabScope(std::shared_ptr<WorkspaceTab> tab, QWidget *child, QWidget *parent = nullptr);

    const std::shared_ptr<WorkspaceTab> &tab() const { return _tab; }

    // The tab of the nearest tab scope at or above `widget`, or null.
    static std::shared_ptr<WorkspaceTab> maybeTabOf(const QWidget *widget);

private:
    std::shared_ptr<WorkspaceTab> _tab;
};

} // namespace orvel
