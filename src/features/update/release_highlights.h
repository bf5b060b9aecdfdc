#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QString>
#include <vector>

namespace orvel {

struct ReleaseHighlight {
    OrvelIcon icon;
    QString title;
    QString body;
};

// What is new in the running version, in display order.
struct ReleaseHighlights {
    QString version; // as stored, without a leading "v"
    std::vector<ReleaseHighlight> items;

    static ReleaseHighlights current();
};

} // namespace orvel
