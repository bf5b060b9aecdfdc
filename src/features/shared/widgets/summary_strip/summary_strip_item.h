#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QColor>
#include <QString>

namespace orvel {

// One figure of a summary strip: its caption, the figure as the caller formatted it, and the
// colour of its icon and figure.
struct SummaryStripItem {
    OrvelIcon icon = OrvelIcon::info;
    QString label{};
    QString value{};
    QColor color{};
};

} // namespace orvel
