#pragma once

#include <QString>

namespace orvel {

class ReleasedSyncEntities;

// The ORDER BY clause of every outbox listing over "sync_outbox" (unaliased): upserts first,
// by dependency position, parents before their children in the category, task and idea-block
// trees; then deletes, children before parents; then change time and id.
QString outboxOrderBy(const ReleasedSyncEntities &released);

} // namespace orvel
