#include "core/database/schema/routine_schema.h"

#include "core/database/sql_connection.h"

namespace orvel {

void createRoutineTables(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE routines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  created_at TEXT NOT NULL,
  is_archived INTEGER NOT NULL DEFAULT 0,
  scheduled_weekdays TEXT NOT NULL DEFAULT '[1,2,3,4,5,6,7]',
  completion_mode TEXT NOT NULL DEFAULT 'repetitions' CHECK (completion_mode IN ('repetitions', 'duration')),
  completion_target INTEGER NOT NULL DEFAULT 1,
  completion_target_history TEXT NOT NULL DEFAULT '[]',
  category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL
);
CREATE INDEX idx_routines_category ON routines(category_id);
CREATE TABLE routine_completions (
  routine_id INTEGER NOT NULL,
  date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  completion_count INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY (routine_id, date),
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE
);
CREATE INDEX idx_routine_completions_date ON routine_completions(date);
)sql"));
}

void createRoutineCompletionTokenTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS routine_completion_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  routine_id INTEGER NOT NULL,
  date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_routine_completion_tokens_routine_date ON routine_completion_tokens(routine_id, date);
)sql"));
}

void createRoutinePlatformTable(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS routine_platforms (
  routine_id INTEGER NOT NULL,
  platform_id INTEGER NOT NULL,
  PRIMARY KEY (routine_id, platform_id),
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE,
  FOREIGN KEY (platform_id) REFERENCES creator_platforms(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_routine_platforms_platform ON routine_platforms(platform_id, routine_id);
)sql"));
}

} // namespace orvel
