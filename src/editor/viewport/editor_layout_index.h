#pragma once

#include <QString>
#include <QtGlobal>

namespace orvel {

// RangeError named `name` unless 0 <= index < length: the index check of every row
// query of the layouts.
void checkEditorLayoutIndex(qsizetype index, qsizetype length, const QString &name);

} // namespace orvel
