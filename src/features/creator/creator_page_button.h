#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QString>

class QPushButton;
class QWidget;

namespace orvel {

// A 40 px high action button of the creator pages, named `key`: outlined, or filled in the
// primary colour.
QPushButton *creatorPageButton(OrvelIcon icon, const QString &text, const QString &key, bool filled, QWidget *context);

} // namespace orvel
