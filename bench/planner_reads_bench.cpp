// The calendar's one read over a month and the timer target list.
//
// BM_CalendarMonth reads March 2024 from a file of 10,000 tasks, 2,000 budget entries,
// 500 content ideas and 30 subscriptions and devices. In the "all in month" file every
// one of them is dated in March (the read returns them all); in the "year" file they are
// spread over 2024, so the read selects about a twelfth. events counts what one read gave.
//
// BM_TargetList lists 1,000 targets (400 tasks, 200 routines, 100 categories, 150 ideas,
// 100 idea blocks, 50 platforms) beside as many closed ones it must leave out;
// BM_TargetResolve resolves one of them, as a timer start does.
#include "planner_bench_file.h"
#include "data/read_models/sqlite_calendar_event_reader.h"
#include "data/read_models/sqlite_timer_target_resolver.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

constexpr int kTasks = 10000;
constexpr int kBudgetEntries = 2000;
constexpr int kIdeas = 500;
constexpr int kSubscriptions = 30;
constexpr int kDevices = 30;

// Both ends are built from local dates, and the second is the first day after the month, so the
// range spans all 31 days. dayOf writes plain dates with no zone.
const CalendarRange kMarch{Instant::local(2024, 3, 1), Instant::local(2024, 4, 1)};

// The day of the i-th row: March only, or the whole year.
QString dayOf(int i, bool allInMonth)
{
    // Row numbers wrap to stay in the period: in March, row 30 falls on the 31st and row 31 on the
    // 1st again. 2024 is a leap year, so 366 days run from 1 January (row 0) to 31 December (row
    // 365), and rows 60 to 90 of each round are the March ones. A table of 30 rows gets no further
    // than 30 January in the year file.
    const QDate day = allInMonth ? QDate(2024, 3, 1 + i % 31) : QDate(2024, 1, 1).addDays(i % 366);
    return day.toString(Qt::ISODate);
}

void fillCalendarFile(AppDatabase &database, bool allInMonth)
{
    database.exclusive([&](SqlConnection &db) {
        // One transaction spans all the inserts; without it SQLite would commit each row on its
        // own, which makes filling the file far slower.
        SqlTransaction transaction(db);
        SqlStatement task = db.prepare(QStringLiteral(
            "INSERT INTO tasks (title, status, created_at, updated_at, planned_date, routine_id, routine_date) "
            "VALUES (?, ?, '2024-01-01T09:00:00.000', '2024-01-01T09:00:00.000', ?, ?, ?)"));
        static const char *const statuses[] = {"active", "planned", "completed", "archived"};
        for (int i = 0; i < kTasks; ++i) {
            // Every tenth task carries its day in routine_date with routine_id 1 and leaves
            // planned_date null; the others do the reverse, so each task has exactly one of the
            // two dates. Of 10,000 tasks that is 1,000 and 9,000. As i is then a multiple of 10, i
            // % 4 is 0 or 2, and the routine tasks are active or completed only.
            const bool routineTask = i % 10 == 0;
            task.bindAll({QStringLiteral("Görev %1").arg(i), QString::fromLatin1(statuses[i % 4]),
                          routineTask ? SqlValue() : SqlValue(dayOf(i, allInMonth)),
                          routineTask ? SqlValue(qint64(1)) : SqlValue(),
                          routineTask ? SqlValue(dayOf(i, allInMonth)) : SqlValue()});
            // An INSERT yields no rows, so the body stays empty and the loop only runs the
            // statement to its end.
            while (task.step()) {
            }
            // SQLite refuses new bindings on a statement that was stepped and not reset, so the
            // reset has to come before the next bindAll.
            task.reset();
        }
        SqlStatement entry = db.prepare(QStringLiteral(
            "INSERT INTO budget_entries (entry_type, title, amount_minor, category, entry_date, created_at) "
            "VALUES (?, ?, ?, 'Market', ?, '2024-01-01T09:00:00.000')"));
        for (int i = 0; i < kBudgetEntries; ++i) {
            // Entry dates are stored as a midnight timestamp, unlike the plain dates of tasks and
            // ideas. Rows 0, 3, 6 and so on are income, which makes 667 of the 2,000.
            entry.bindAll({i % 3 == 0 ? QStringLiteral("income") : QStringLiteral("expense"),
                           QStringLiteral("Kayıt %1").arg(i), qint64(100 + i),
                           dayOf(i, allInMonth) + QStringLiteral("T00:00:00.000")});
            while (entry.step()) {
            }
            entry.reset();
        }
        SqlStatement idea = db.prepare(QStringLiteral(
            "INSERT INTO creator_content_ideas (title, status, planned_date, created_at) "
            "VALUES (?, ?, ?, '2024-01-01T09:00:00.000Z')"));
        static const char *const ideaStatuses[] = {"idea", "planned", "production", "published"};
        for (int i = 0; i < kIdeas; ++i) {
            idea.bindAll({QStringLiteral("Fikir %1").arg(i), QString::fromLatin1(ideaStatuses[i % 4]),
                          dayOf(i, allInMonth)});
            while (idea.step()) {
            }
            idea.reset();
        }
        for (int i = 0; i < kSubscriptions; ++i)
            db.execute(QStringLiteral("INSERT INTO budget_subscriptions (name, amount_minor, billing_cycle, "
                                      "next_billing_date, created_at) VALUES (?, 999, 'monthly', ?, "
                                      "'2024-01-01T09:00:00.000')"),
                       {QStringLiteral("Abonelik %1").arg(i), dayOf(i, allInMonth) + QStringLiteral("T00:00:00.000")});
        // The due day is taken from row i + 7, so in the month file it wraps with dayOf and stays
        // in March: device 24 is received on the 25th and has the 1st as its due day.
        for (int i = 0; i < kDevices; ++i)
            db.execute(QStringLiteral("INSERT INTO creator_devices (name, received_date, due_date, created_at) "
                                      "VALUES (?, ?, ?, '2024-01-01T09:00:00.000Z')"),
                       {QStringLiteral("Cihaz %1").arg(i), dayOf(i, allInMonth), dayOf(i + 7, allInMonth)});
        transaction.commit();
    });
}

// The first call fills both files, whichever one it asks for, and later calls only pick one. The
// benchmark library may run a benchmark function several times to settle its iteration count, and
// the statics keep those runs from filling the files again. Each file needs its own folder name
// because the database file inside is named the same. The bench directory is constructed while the
// first handle is being opened, so at exit it is destroyed after both handles.
AppDatabase &calendarFile(bool allInMonth)
{
    static std::unique_ptr<AppDatabase> month = [] {
        auto database = bench::openPlannerFile(QStringLiteral("calendar-month"));
        fillCalendarFile(*database, true);
        return database;
    }();
    static std::unique_ptr<AppDatabase> year = [] {
        auto database = bench::openPlannerFile(QStringLiteral("calendar-year"));
        fillCalendarFile(*database, false);
        return database;
    }();
    return allInMonth ? *month : *year;
}

void BM_CalendarMonth(benchmark::State &state)
{
    const bool allInMonth = state.range(0) == 1;
    // The file is filled here, before the timed loop starts, so the filling does not count.
    SqliteCalendarEventReader reader(calendarFile(allInMonth));
    std::size_t events = 0;
    for (auto _ : state) {
        std::vector<CalendarEvent> loaded = reader.load(true, kMarch);
        events = loaded.size();
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(allInMonth ? "all in month" : "year");
    state.counters["events"] = benchmark::Counter(double(events));
}

// 1,000 visible targets and 1,000 hidden rows the union must skip.
AppDatabase &targetFile()
{
    static std::unique_ptr<AppDatabase> database = [] {
        auto file = bench::openPlannerFile(QStringLiteral("targets"));
        file->exclusive([](SqlConnection &db) {
            SqlTransaction transaction(db);
            // Prepares `sql` once and runs it `count` times with the values that `values(i)` gives
            // for row i. The lambdas spell out std::vector<SqlValue> because a bare braced list
            // has no type to deduce.
            const auto repeat = [&](int count, const QString &sql, auto values) {
                SqlStatement statement = db.prepare(sql);
                for (int i = 0; i < count; ++i) {
                    statement.bindAll(values(i));
                    while (statement.step()) {
                    }
                    statement.reset();
                }
            };
            const QString now = QStringLiteral("2024-01-01T09:00:00.000Z");
            // Odd i is deleted, so with ids counted from 1 the odd ids stay visible. The rows
            // below rely on this: an even i points to category 1 + i % 200, which is odd, so each
            // open routine and task belongs to a visible category.
            repeat(200, QStringLiteral("INSERT INTO categories (name, created_at, is_deleted) VALUES (?, ?, ?)"),
                   [&](int i) { return std::vector<SqlValue>{QStringLiteral("Kategori %1").arg(i), now, i % 2}; });
            repeat(50, QStringLiteral("INSERT INTO creator_platforms (name, created_at) VALUES (?, ?)"),
                   [&](int i) { return std::vector<SqlValue>{QStringLiteral("Platform %1").arg(i), now}; });
            repeat(400, QStringLiteral("INSERT INTO routines (title, created_at, category_id, is_archived) "
                                       "VALUES (?, ?, ?, ?)"),
                   [&](int i) {
                       return std::vector<SqlValue>{QStringLiteral("Rutin %1").arg(i), now, qint64(1 + i % 200), i % 2};
                   });
            repeat(800, QStringLiteral("INSERT INTO tasks (title, status, created_at, updated_at, category_id) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                   [&](int i) {
                       return std::vector<SqlValue>{QStringLiteral("Görev %1").arg(i),
                                                    i % 2 ? QStringLiteral("completed") : QStringLiteral("active"), now,
                                                    now, qint64(1 + i % 200)};
                   });
            repeat(300, QStringLiteral("INSERT INTO creator_content_ideas (title, is_completed, created_at) "
                                       "VALUES (?, ?, ?)"),
                   [&](int i) { return std::vector<SqlValue>{QStringLiteral("Fikir %1").arg(i), i % 2, now}; });
            // Blocks of the open ideas (the odd ids), 100 of them open.
            repeat(250, QStringLiteral("INSERT INTO creator_idea_tasks (idea_id, title, is_completed, created_at) "
                                       "VALUES (?, ?, ?, ?)"),
                   [&](int i) {
                       return std::vector<SqlValue>{qint64(1 + 2 * (i % 150)), QStringLiteral("Madde %1").arg(i),
                                                    i < 100 ? 0 : 1, now};
                   });
            transaction.commit();
        });
        return file;
    }();
    return *database;
}

void BM_TargetList(benchmark::State &state)
{
    AppDatabase &database = targetFile();
    const SqliteTimerTargetResolver resolver;
    std::size_t targets = 0;
    for (auto _ : state) {
        std::vector<TimerRecordTarget> listed = database.read([&](SqlConnection &db) { return resolver.list(db); });
        targets = listed.size();
        benchmark::DoNotOptimize(listed);
    }
    // Checked after the loop, so it costs no measured time. A list that lets closed rows in or
    // drops open ones is reported as an error instead of a figure.
    if (targets != 1000)
        state.SkipWithError("expected 1,000 targets");
    state.counters["targets"] = benchmark::Counter(double(targets));
}

void BM_TargetResolve(benchmark::State &state)
{
    AppDatabase &database = targetFile();
    const SqliteTimerTargetResolver resolver;
    qint64 id = 0;
    for (auto _ : state) {
        // Walks the task ids 1 to 800 and then starts over: 0 gives 1, 799 gives 800 and 800 gives
        // 1.
        id = id % 800 + 1;
        // Even task ids are completed, so half the lookups find nothing.
        benchmark::DoNotOptimize(
            database.read([&](SqlConnection &db) { return resolver.resolve(db, id, TimerRecordType::task); }));
    }
}

} // namespace

// The argument reaches the benchmark as state.range(0): 1 is the month file, 0 the year file.
BENCHMARK(BM_CalendarMonth)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TargetList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TargetResolve)->Unit(benchmark::kMicrosecond);
