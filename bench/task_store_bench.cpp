// The task store on files of 1,000, 10,000 and 100,000 tasks (a root per 1,000 tasks, four
// levels deep, a tag on every third task): listWorkspace and the visible-row build against
// two bare sqlite3 reads of the same rows, and the rows one move writes in a sibling group
// of 10,000.
//
// listWorkspace / BareWorkspaceRead is what the store adds over stepping the same statement and
// touching every column (the lease and locks of AppDatabase, the row decoding, the Task codec
// with its timestamps); BareWorkspaceReadIntoRecords is the bare read keeping each row in a heap
// block of its own with its texts, which a store that takes its records' blocks many at a time
// can go under. WorkspaceReadsInTurn gives both ratios from the three reads timed in turn, round
// by round: compare those, not medians of benchmarks run minutes apart, which on a shared
// machine differ by more than the gap. VisibleRows is the pure build over the rows already read.
//
// ListWorkspace also counts the heap of one read, per task, outside
// the timed loop: "peak_bytes_per_task" at its highest point, "held_bytes_per_task" what the
// list still holds once the read is done.
#include "application/tasks/task_visible_rows.h"
#include "heap_meter.h"
#include "planner_bench_file.h"
#include "thread_cpu_time.h"
#include "core/database/handle/app_database.h"
#include "data/repositories/sqlite_task_repository.h"
#include "data/repositories/sqlite_task_sql.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <sqlite3.h>

using namespace orvel;
using namespace Qt::StringLiterals;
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

// The store's workspace statement, its status bound as the store binds it, prepared on a
// read-only connection of its own in the state the store keeps its reader in: without SQLite's
// mutex, with the reader's page cache and its temporary store in memory. The bare reads then
// differ from listWorkspace by what the store adds and nothing else (a default connection takes
// a mutex on every call and sorts 100,000 rows through temporary files).
struct BareStatement {
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;

    BareStatement(benchmark::State &state, const QByteArray &path)
    {
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -8000", nullptr, nullptr, nullptr)
                != SQLITE_OK)
            state.SkipWithError("cannot open");
        static const QString sql = u"SELECT * FROM tasks WHERE routine_id IS NULL AND status != ? "
                                   "ORDER BY is_current_focus DESC, "_s
            + task_sql::canonicalOrder();
        const QByteArray utf8 = sql.toUtf8();
        const QByteArray archived = task_sql::archivedCode().toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK
            || sqlite3_bind_text(statement, 1, archived.constData(), int(archived.size()), SQLITE_TRANSIENT)
                != SQLITE_OK)
            state.SkipWithError("cannot prepare");
    }
    ~BareStatement()
    {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

// The statement stepped through once, every column read once: the rows it gave.
int bareRead(sqlite3_stmt *statement)
{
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
    benchmark::DoNotOptimize(checksum);
    return rows;
}

// A record as a read that allocates one per row builds it: per row one heap block the size of a
// task's fields and every text a task holds (title, description and sync id).
struct BareRecord {
    QString title;
    QString description;
    std::optional<QString> syncId;
    std::array<char, sizeof(TaskFields) - 2 * sizeof(QString) - sizeof(std::optional<QString>)> rest{};
};

// The bare read again, keeping each row as a BareRecord.
class BareRecordRead {
public:
    explicit BareRecordRead(sqlite3_stmt *statement) : _statement(statement)
    {
        for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column) {
            const std::string_view name = sqlite3_column_name(statement, column);
            _title = name == "title" ? column : _title;
            _description = name == "description" ? column : _description;
            _syncId = name == "sync_id" ? column : _syncId;
        }
    }

    std::vector<std::unique_ptr<BareRecord>> operator()() const
    {
        std::vector<std::unique_ptr<BareRecord>> records;
        while (sqlite3_step(_statement) == SQLITE_ROW) {
            auto record = std::make_unique<BareRecord>();
            for (int column = 0, count = sqlite3_column_count(_statement); column < count; ++column) {
                switch (sqlite3_column_type(_statement, column)) {
                case SQLITE_INTEGER: record->rest[0] += char(sqlite3_column_int64(_statement, column)); break;
                case SQLITE_FLOAT: record->rest[1] += char(sqlite3_column_double(_statement, column)); break;
                case SQLITE_TEXT:
                    if (column == _title)
                        record->title = text(column);
                    else if (column == _description)
                        record->description = text(column);
                    else if (column == _syncId)
                        record->syncId = text(column);
                    else
                        record->rest[2] += char(sqlite3_column_bytes(_statement, column));
                    break;
                default: break;
                }
            }
            records.push_back(std::move(record));
        }
        sqlite3_reset(_statement);
        return records;
    }

private:
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(_statement, column)),
                                 sqlite3_column_bytes(_statement, column));
    }

    sqlite3_stmt *_statement;
    int _title = -1;
    int _description = -1;
    int _syncId = -1;
};

// The same statement, every column read once.
void BM_BareWorkspaceRead(benchmark::State &state)
{
    const TreeFile &file = treeFile(int(state.range(0)));
    BareStatement bare(state, file.path());
    for (auto _ : state) {
        if (bareRead(bare.statement) != file.size)
            state.SkipWithError("wrong row count");
    }
}

// Beside BareWorkspaceRead it shows what building and freeing a heap block per record costs.
void BM_BareWorkspaceReadIntoRecords(benchmark::State &state)
{
    const TreeFile &file = treeFile(int(state.range(0)));
    BareStatement bare(state, file.path());
    const BareRecordRead read(bare.statement);
    for (auto _ : state) {
        const auto records = read();
        if (records.size() != std::size_t(file.size))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(records);
    }
}

// The value at `share` (0..1) of the sorted `values`.
double quantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(share * double(values.size() - 1) + 0.5)];
}

// The bare read, the bare read into records and listWorkspace of one file in turn, one round
// per iteration, on this thread and the same two connections. Each round runs the three in the
// next of their six orders, so none always follows the same one, and times each on its own
// (thread CPU and wall, what it returned freed inside its time). A slow moment of the machine
// then weighs on the three of a round alike, and a ratio taken within each round cancels it:
// list_per_bare is the median over the rounds of listWorkspace's CPU over the bare read's, with
// its quartiles (_p25, _p75); list_per_floor the same over the read into records. The *_ms
// counters are each read's median. Run the rounds as registered (a multiple of six).
void BM_WorkspaceReadsInTurn(benchmark::State &state)
{
    TreeFile &file = treeFile(int(state.range(0)));
    BareStatement bare(state, file.path());
    const BareRecordRead intoRecords(bare.statement);
    const std::array<std::function<std::size_t()>, 3> reads{
        [&] { return std::size_t(bareRead(bare.statement)); },
        [&] { return intoRecords().size(); },
        [&] { return file.tasks.listWorkspace().size(); },
    };
    enum { bareIndex, floorIndex, listIndex };
    for (const auto &read : reads) // the reader connection opened and the pages read once
        read();
    std::array<std::vector<double>, 3> cpu;
    std::array<std::vector<double>, 3> wall;
    std::array<int, 3> order{bareIndex, floorIndex, listIndex};
    for (auto _ : state) {
        for (const int read : order) {
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = bench::threadCpuMs();
            const std::size_t rows = reads[std::size_t(read)]();
            cpu[std::size_t(read)].push_back(bench::threadCpuMs() - cpuStart);
            wall[std::size_t(read)].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
            if (rows != std::size_t(file.size))
                state.SkipWithError("wrong row count");
        }
        std::next_permutation(order.begin(), order.end());
    }
    const auto ratios = [](const std::vector<double> &over, const std::vector<double> &under) {
        std::vector<double> each;
        for (std::size_t round = 0; round < over.size(); ++round)
            each.push_back(over[round] / under[round]);
        return each;
    };
    const std::vector<double> perBare = ratios(cpu[listIndex], cpu[bareIndex]);
    const std::vector<double> perFloor = ratios(cpu[listIndex], cpu[floorIndex]);
    state.counters["list_per_bare"] = quantile(perBare, 0.5);
    state.counters["list_per_bare_p25"] = quantile(perBare, 0.25);
    state.counters["list_per_bare_p75"] = quantile(perBare, 0.75);
    state.counters["list_per_bare_wall"] = quantile(ratios(wall[listIndex], wall[bareIndex]), 0.5);
    state.counters["list_per_floor"] = quantile(perFloor, 0.5);
    state.counters["list_per_floor_p25"] = quantile(perFloor, 0.25);
    state.counters["list_per_floor_p75"] = quantile(perFloor, 0.75);
    const std::array<const char *, 3> names{"bare", "floor", "list"};
    for (std::size_t read = 0; read < names.size(); ++read) {
        state.counters[std::string(names[read]) + "_cpu_ms"] = quantile(cpu[read], 0.5);
        state.counters[std::string(names[read]) + "_wall_ms"] = quantile(wall[read], 0.5);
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
// Rounds enough for the median ratio to hold within a few hundredths from run to run.
BENCHMARK(BM_WorkspaceReadsInTurn)->Unit(benchmark::kMillisecond)->Arg(1000)->Iterations(1200);
BENCHMARK(BM_WorkspaceReadsInTurn)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(120);
BENCHMARK(BM_WorkspaceReadsInTurn)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(24);
BENCHMARK(BM_VisibleRows)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SingleMoveInTenThousandSiblings)->Unit(benchmark::kMillisecond)->Iterations(200);
