#pragma once

#include <QSet>
#include <QtGlobal>
#include <vector>

namespace orvel {

class SqlConnection;

// A row's payload is built from its entity's local row when it is claimed, so of the rows of
// one entity the newest (the last queued) pushes the entity's current state and every older
// one has nothing left to send; two rows of one entity in one push can never be accepted.
// Deletes, among the entities of the rows `ids`, every row that a newer row of its entity
// supersedes, except rows in flight, which a claim still holds; returns the ids deleted.
QSet<qint64> deleteSupersededOutboxRows(SqlConnection &transaction, const std::vector<qint64> &ids);

} // namespace orvel
