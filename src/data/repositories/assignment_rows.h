#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

class SqlConnection;

// Refuses an assignment to a category or a creator platform without a row, the category
// looked up first: state error "<table>/<id> bulunamadı.". A soft-deleted category still
// has its row and passes.
void requireAssignmentRows(SqlConnection &transaction, std::optional<qint64> categoryId,
                           std::optional<qint64> platformId);

} // namespace orvel
