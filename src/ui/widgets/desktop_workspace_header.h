#pragma once

#include <QString>
#include <QWidget>

namespace orvel {

// The header of a categories, tasks or routines page: the primary row (title and main
// actions) over the secondary row (search, filters, switches), each as wide as the header,
// keyed `headerId` + "-workspace-header-primary" and `headerId` + "-workspace-header-secondary";
// no taller than its rows need.
class DesktopWorkspaceHeader : public QWidget {
public:
    DesktopWorkspaceHeader(const QString &headerId, QWidget *primary, QWidget *secondary, QWidget *parent = nullptr);
};

} // namespace orvel
