#pragma once

namespace orvel {

class SqlConnection;

struct CreatorTablesOptions {
    bool includeDeviceDetails = true;
    bool includePlannedDate = true;
    bool includePlatformPriority = true;
};

struct CreatorDeviceCategoryTableOptions {
    bool includeSortOrder = true;
};

// Plain creations: they fail when their tables already exist, so they run once per file.
void createCreatorTables(SqlConnection &database, const CreatorTablesOptions &options = {});
void createCreatorTaskTables(SqlConnection &database);
void createCreatorDeviceCategoryTable(SqlConnection &database,
                                      const CreatorDeviceCategoryTableOptions &options = {});

// Widens the running-timer row to creator targets.
void addCreatorTimerSupport(SqlConnection &database);

// Column additions: each adds its column only when missing and may run any number of times.
void addCreatorMarkdownColumn(SqlConnection &database);
void addCreatorBlockType(SqlConnection &database);
void addCreatorTaskPlanning(SqlConnection &database);
void addCreatorTextFormat(SqlConnection &database);
void addCreatorTextStyle(SqlConnection &database);
void addCreatorTableDataColumn(SqlConnection &database);

// Links each idea to the platforms of the records it uses.
void backfillCreatorPlatformIdeaLinks(SqlConnection &database);

} // namespace orvel
