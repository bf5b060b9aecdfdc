#pragma once

#include <QtGlobal>

namespace orvel {

class SqlConnection;

// Whether a file with these page counts is worth rebuilding: at least 32 MiB free and
// at least a quarter of its pages free, both bounds inclusive.
bool freeSpaceWarrantsCompaction(qint64 pageSize, qint64 pageCount, qint64 freePageCount);

// Rebuilds the file with "VACUUM" when freeSpaceWarrantsCompaction says so. An SQLite
// failure here is swallowed: compaction is an optimisation, never a reason to refuse
// an open. A pragma that does not answer one integer is an error.
void compactLargeFreeSpace(SqlConnection &database);

} // namespace orvel
