#pragma once

#include <QPointer>

#include <functional>
#include <map>

namespace orvel {

class CreatorNativeDocumentEditor;

using ColumnEditors = std::map<int, QPointer<CreatorNativeDocumentEditor>>;

// Flushes the columns' editors one after the other. False as soon as one refuses or throws, or
// as soon as `stillCurrent` says the page changed under a flush (a flush may run the event loop).
// The editors are taken as they were when it started; one deleted meanwhile is passed over.
bool flushColumnEditors(const ColumnEditors &editors,
                        const std::function<bool(int column, const CreatorNativeDocumentEditor *editor)> &stillCurrent);

} // namespace orvel
