#pragma once

#include <QString>

namespace orvel {

class DocumentEditingSession;

// The save state line under a column's editor, the most pressing state first.
QString documentSessionStatusText(const DocumentEditingSession &session);
// Whether that line tells of a failed or refused save (shown in the error colour).
bool documentSessionSaveFailed(const DocumentEditingSession &session);
// Whether the line offers to retry the save: there is an error, and no refusal that holds for
// the very text a retry would send.
bool documentSessionMayRetrySave(const DocumentEditingSession &session);

} // namespace orvel
