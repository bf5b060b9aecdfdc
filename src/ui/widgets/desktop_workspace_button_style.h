#pragma once

#include <QPalette>
#include <QString>

class QAbstractButton;

namespace orvel {

// The look of a control in a page header's secondary row: an outlined, compact button 40 px
// high that fills the width its parent gives.
struct DesktopWorkspaceButtonStyle {
    int height = 40;
    QString styleSheet;

    void applyTo(QAbstractButton &button) const;
};

DesktopWorkspaceButtonStyle desktopWorkspaceSecondaryButtonStyle(const QPalette &palette);

} // namespace orvel
