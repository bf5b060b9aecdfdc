#pragma once

#include <QString>

namespace orvel {

class DocumentEditingSession;

// The save state line under a column's editor, the most pressing state first.
QString documentSessionStatusText(const DocumentEditingSession &session);

} // namespace orvel
