#pragma once

#include <QPointer>

#include <functional>
#include <map>

namespace orvel {

class CreatorNativeDocumentEditor;

using ColumnEditors = std::map<int, QPointer<CreatorNativeDocumentEditor>>;

// Runs `step` (a flush, a commit) over the columns' editors one after the other. False as soon as
// a step refuses or throws, or as soon as `stillCurrent` says the page changed under a step (a
// flush may run the event loop). The editors are taken as they were when it started; one deleted
// meanwhile is passed over.
bool forEachColumnEditor(const ColumnEditors &editors, const std::function<bool(CreatorNativeDocumentEditor &)> &step,
                         const std::function<bool(int column, const CreatorNativeDocumentEditor *editor)> &stillCurrent);

// The step that stores what an editor holds.
bool flushColumnEditor(CreatorNativeDocumentEditor &editor);

} // namespace orvel
