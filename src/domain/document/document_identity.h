#pragma once

#include <QString>

namespace orvel {

// Whether a text has no space and no control character (U+0000..U+0020, U+007F): the
// rule of the ids of note contents and revision snapshots, which add their own length
// bounds.
bool hasNoSpaceOrControl(const QString &id);

} // namespace orvel
