// The task store on files of 1,000, 10,000 and 100,000 tasks (a root per 1,000 tasks, four
// levels deep, a tag on every third task): listWorkspace and the visible-row build against
// two bare sqlite3 reads of the same rows, and the rows one move writes in a sibling group
// of 10,000.
//
// Compare the medians of one size: listWorkspace / BareWorkspaceRead is what the store adds
// over stepping the same statement and touching every column (the lease and locks of
// AppDatabase, the row decoding, the Task codec with its timestamps): a floor no read that
// hands out records can go under. VisibleRows is the pure build over the rows already read. Run the sizes
// interleaved (--benchmark_enable_random_interleaving=true --benchmark_repetitions=10), so
// a slow moment of the machine does not fall on one of them only.
//
// ListWorkspace also counts the heap of one read, per task, outside
// the timed loop: "peak_bytes_per_task" at its highest point, "held_bytes_per_task" what the
// list still holds once the read is done.
#include "application/tasks/task_visible_rows.h"
#include "heap_meter.h"
#include "planner_bench_file.h"
#include "core/database/handle/app_database.h"
#include "data/repositories/sqlite_task_repository.h"
#include "data/repositories/stable_order.h"

#include <benchmark/benchmark.h>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <sqlite3.h>

using namespace orvel;
using orvel::bench::openPlannerFile;

namespace {

constexpr int kTasksPerRoot = 1000;
constexpr int kFlatSiblings = 10000;

void insertTask(SqlStatement &insert, qint64 id, std::optional<qint64> parentId, double sortOrder)
{
    const Task task(TaskFields{.id = id,
                               .title = QStringLiteral("Görev %1").arg(id),
                               .description = QStringLiteral("Açıklama %1").arg(id),
                               .createdAt = Instant::local(2024, 3, 1, 9).addSeconds(id),
                               .updatedAt = Instant::local(2024, 3, 1, 9).addSeconds(id),
                               .plannedDate = id % 5 == 0 ? std::optional(Instant::local(2024, 3, 10)) : std::nullopt,
                               .isMeaningful = true,
                               .sortOrder = sortOrder,
                               .parentId = parentId});
    std::vector<SqlValue> values{id};
    const SqlRow row = task.toDatabaseMap();
    for (const auto &[column, value] : row.entries())
        values.push_back(value);
    insert.bindAll(values);
    while (insert.step()) {
    }
    insert.reset();
}

QString insertSql()
{
    QStringList columns{QStringLiteral("id")};
    QStringList marks{QStringLiteral("?")};
    for (const QString &column : Task(TaskFields{}).toDatabaseMap().columns()) {
        columns << column;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO tasks (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u','));
}

// A root per 1,000 tasks; each root has 9 children, each of those 10, each of those 10 again.
struct TreeFile {
    const int size;
    std::unique_ptr<AppDatabase> database = openPlannerFile(QStringLiteral("tree-%1").arg(size));
    SqliteTaskRepository tasks{*database};

    explicit TreeFile(int taskCount) : size(taskCount)
    {
        const int roots = size / kTasksPerRoot;
        database->exclusive([&](SqlConnection &db) {
            SqlTransaction transaction(db);
            SqlStatement insert = db.prepare(insertSql());
            qint64 next = 1;
            std::vector<qint64> level;
            for (int i = 0; i < roots; ++i) {
                insertTask(insert, next, std::nullopt, i + 1);
                level.push_back(next++);
            }
            for (int fanOut : {9, 10, 10}) {
                std::vector<qint64> children;
                for (qint64 parent : level) {
                    for (int i = 0; i < fanOut; ++i) {
                        insertTask(insert, next, parent, i + 1);
                        children.push_back(next++);
                    }
                }
                level = std::move(children);
            }
            for (int tag = 1; tag <= 20; ++tag)
                db.execute(QStringLiteral("INSERT INTO tags (name, normalized_name, sort_order, created_at, "
                                          "updated_at) VALUES (?, ?, ?, '2024-03-01T00:00:00.000Z', "
                                          "'2024-03-01T00:00:00.000Z')"),
                           {QStringLiteral("Etiket %1").arg(tag), QStringLiteral("etiket %1").arg(tag), tag});
            db.execute(QStringLiteral("INSERT INTO task_tag_links (task_id, tag_id, created_at, updated_at) "
                                      "SELECT id, 1 + id % 20, created_at, created_at FROM tasks WHERE id % 3 = 0"));
            transaction.commit();
        });
        if (database->read([](SqlConnection &db) {
                return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM tasks")).front().integer(QStringLiteral("n"));
            }) != size)
            std::abort();
    }

    QByteArray path() const { return database->databaseFilePath().toUtf8(); }
};

// The heap one call of `read` takes at its peak and keeps in what it returns, per task.
template <class Read>
void countHeapPerTask(benchmark::State &state, int tasks, Read read)
{
    std::int64_t peak = 0;
    std::int64_t held = 0;
    {
        const bench::HeapMeter meter;
        const auto records = read();
        peak = meter.peakBytes();
        held = meter.heldBytes();
        benchmark::DoNotOptimize(records);
    }
    state.counters["peak_bytes_per_task"] = double(peak) / tasks;
    state.counters["held_bytes_per_task"] = double(held) / tasks;
}

// The file of `size` tasks, made on first use.
TreeFile &treeFile(int size)
{
    static std::map<int, std::unique_ptr<TreeFile>> files;
    auto &file = files[size];
    if (!file)
        file = std::make_unique<TreeFile>(size);
    return *file;
}

const QString &workspaceSql()
{
    static const QString sql =
        QStringLiteral("SELECT * FROM tasks WHERE routine_id IS NULL AND status != 'archived' "
                       "ORDER BY is_current_focus DESC, ")
        + canonicalSortOrderBy(QStringLiteral("created_at ASC, title COLLATE NOCASE ASC, description ASC"));
    return sql;
}

void BM_ListWorkspace(benchmark::State &state)
{
    TreeFile &file = treeFile(int(state.range(0)));
    for (auto _ : state) {
        std::vector<Task> tasks = file.tasks.listWorkspace();
        if (tasks.size() != std::size_t(file.size))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(tasks);
    }
    countHeapPerTask(state, file.size, [&] { return file.tasks.listWorkspace(); });
}

// The workspace statement prepared on a read-only connection of its own.
struct BareStatement {
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;

    BareStatement(benchmark::State &state, const QByteArray &path)
    {
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            state.SkipWithError("cannot open");
        const QByteArray sql = workspaceSql().toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            state.SkipWithError("cannot prepare");
    }
    ~BareStatement()
    {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

// The same statement, every column read once.
void BM_BareWorkspaceRead(benchmark::State &state)
{
    const TreeFile &file = treeFile(int(state.range(0)));
    BareStatement bare(state, file.path());
    sqlite3_stmt *statement = bare.statement;
    for (auto _ : state) {
        int rows = 0;
        qint64 checksum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column) {
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER: checksum += sqlite3_column_int64(statement, column); break;
                case SQLITE_FLOAT: checksum += qint64(sqlite3_column_double(statement, column)); break;
                case SQLITE_TEXT: checksum += sqlite3_column_bytes(statement, column); break;
                default: break;
                }
            }
        }
        sqlite3_reset(statement);
        if (rows != file.size)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(checksum);
    }
}

// The bare read again, keeping what any read that hands out these rows as records must build:
// per row one heap block the size of a task's fields and every text a task holds (title,
// description and sync id).
// Beside BareWorkspaceRead it shows what building and freeing such records costs at the least.
void BM_BareWorkspaceReadIntoRecords(benchmark::State &state)
{
    struct Record {
        QString title;
        QString description;
        std::optional<QString> syncId;
        std::array<char, sizeof(TaskFields) - 2 * sizeof(QString) - sizeof(std::optional<QString>)> rest{};
    };
    const TreeFile &file = treeFile(int(state.range(0)));
    BareStatement bare(state, file.path());
    sqlite3_stmt *statement = bare.statement;
    const auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    };
    int title = -1;
    int description = -1;
    int syncId = -1;
    for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column) {
        const std::string_view name = sqlite3_column_name(statement, column);
        title = name == "title" ? column : title;
        description = name == "description" ? column : description;
        syncId = name == "sync_id" ? column : syncId;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<Record>> records;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto record = std::make_unique<Record>();
            for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column) {
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER: record->rest[0] += char(sqlite3_column_int64(statement, column)); break;
                case SQLITE_FLOAT: record->rest[1] += char(sqlite3_column_double(statement, column)); break;
                case SQLITE_TEXT:
                    if (column == title)
                        record->title = text(column);
                    else if (column == description)
                        record->description = text(column);
                    else if (column == syncId)
                        record->syncId = text(column);
                    else
                        record->rest[2] += char(sqlite3_column_bytes(statement, column));
                    break;
                default: break;
                }
            }
            records.push_back(std::move(record));
        }
        sqlite3_reset(statement);
        if (records.size() != std::size_t(file.size))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(records);
    }
}

void BM_VisibleRows(benchmark::State &state)
{
    TreeFile &file = treeFile(int(state.range(0)));
    const std::vector<Task> tasks = file.tasks.listWorkspace();
    std::map<qint64, std::vector<Task>> childrenByParent;
    TaskVisibleSection section{{}, TaskCategorySection{.title = QStringLiteral("Görevler")}};
    std::set<qint64> visible;
    for (const Task &task : tasks) {
        visible.insert(*task.id());
        if (task.parentId())
            childrenByParent[*task.parentId()].push_back(task);
        else
            section.roots.push_back(task);
    }
    const std::vector<TaskVisibleSection> sections{section};
    for (auto _ : state) {
        std::vector<TaskVisibleRow> rows = buildTaskVisibleRows(childrenByParent, sections, visible);
        if (rows.size() != std::size_t(file.size + 1))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
}

// One move per iteration in a group of 10,000 roots: the last row goes to a different
// place each time. rows_written counts every row the move changed (no account is bound,
// so no trigger writes anything else); the bound for a single move is one row.
void BM_SingleMoveInTenThousandSiblings(benchmark::State &state)
{
    static std::unique_ptr<AppDatabase> database = [] {
        auto flat = openPlannerFile(QStringLiteral("flat"));
        flat->exclusive([](SqlConnection &db) {
            SqlTransaction transaction(db);
            SqlStatement insert = db.prepare(insertSql());
            for (qint64 id = 1; id <= kFlatSiblings; ++id)
                insertTask(insert, id, std::nullopt, double(id));
            transaction.commit();
        });
        return flat;
    }();
    SqliteTaskRepository tasks(*database);
    std::vector<qint64> order;
    for (const Task &task : tasks.listWorkspace())
        order.push_back(*task.id());
    const auto totalChanges = [&] {
        return database->exclusive([](SqlConnection &db) { return qint64(sqlite3_total_changes(db.nativeHandle())); });
    };
    qint64 written = 0;
    qint64 mostWritten = 0;
    qint64 moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<qint64> moved = order;
        const qint64 last = moved.back();
        moved.pop_back();
        moved.insert(moved.begin() + std::ptrdiff_t((moves * 7919) % (kFlatSiblings - 1)), last);
        const qint64 before = totalChanges();
        state.ResumeTiming();
        tasks.reorderSiblings(order, moved, std::nullopt);
        state.PauseTiming();
        const qint64 rows = totalChanges() - before;
        written += rows;
        mostWritten = std::max(mostWritten, rows);
        ++moves;
        order = std::move(moved);
        state.ResumeTiming();
    }
    state.counters["rows_written"] = benchmark::Counter(double(written) / double(moves));
    state.counters["most_rows_written"] = benchmark::Counter(double(mostWritten));
}

} // namespace

BENCHMARK(BM_ListWorkspace)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BareWorkspaceRead)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BareWorkspaceReadIntoRecords)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_VisibleRows)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SingleMoveInTenThousandSiblings)->Unit(benchmark::kMillisecond)->Iterations(200);
