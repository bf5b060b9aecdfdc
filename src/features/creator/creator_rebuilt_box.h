#pragma once

#include <QString>

class QWidget;

namespace orvel {

// A box whose content a creator page builds anew on every build: a column without margins or
// spacing, named `key`.
QWidget *creatorRebuiltBox(const QString &key);
// Empties such a box; the old widgets go once the current event is handled.
void clearCreatorBox(QWidget *box);

} // namespace orvel
