#pragma once

#include "domain/models/category_usage_counts.h"

namespace orvel {

class AppDatabase;

// Counts, per category, the live routines and the open top-level tasks assigned to it
// (a task whose parent is gone or archived counts as top-level); reads run on the read
// connection.
class SqliteCategoryUsageReader {
public:
    explicit SqliteCategoryUsageReader(AppDatabase &database) : _database(database) {}

    CategoryUsageCounts load();

private:
    AppDatabase &_database;
};

} // namespace orvel
