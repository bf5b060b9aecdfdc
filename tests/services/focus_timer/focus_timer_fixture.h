/*
 * Gives focus timer tests a controller wired to a real database, while time, ticks, lifecycle and
 * invalidation come from objects the test holds. A test inserts its rows through the helpers,
 * builds a timer with makeTimer, moves time with run, and then reads the result from the database
 * or from the recorded telemetry. Timers from one test share these members, so a second timer sees
 * the rows and the clock the first one left. The callbacks given to a timer point back into the
 * fixture, so a timer must not outlive it.
 */
#pragma once

#include "core/platform/app_lifecycle.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/routine.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "services/focus_timer/focus_timer_fakes.h"
#include "services/focus_timer/focus_timer_projection_invalidator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace orvel::testing {

// A real schema-91 database with the focus timer's collaborators, clocks and ticker faked.
class FocusTimerFixture : public ::testing::Test {
protected:
    static constexpr auto kStamp = "2024-01-01T00:00:00.000";

    // The log path is looked up through the lambda when diagnostics asks for it, but
    // clocks.clock() is called right here. That works because diagnostics is declared after
    // logDirectory and clocks, and members are built in declaration order.
    FocusTimerFixture() : diagnostics([this] { return logDirectory.path(); }, clocks.clock()) {}

    // With `clock`, the timer reads that wall clock instead of the fake one.
    std::unique_ptr<FocusTimerController> makeTimer(Clock clock = {})
    {
        // Both repositories are new for this timer but work on the one database, so rows added by
        // the insert helpers are visible to it. The creator flag is read through a callback, so a
        // test can flip creatorEnabled after the timer exists.
        return std::make_unique<FocusTimerController>(FocusTimerDependencies{
            .database = db.database(),
            .routines = std::make_shared<SqliteRoutineRepository>(db.database()),
            .creator = std::make_shared<SqliteCreatorRepository>(db.database()),
            .creatorIsEnabled = [this] { return creatorEnabled.load(); },
            .telemetry = [this](const QString &event, qint64 count) {
                // Pairs with the lock in eventCount, so telemetry may arrive from another thread
                // while the test counts.
                const std::lock_guard lock(eventsMutex);
                events.emplace_back(event, count);
            },
            .invalidator = invalidator,
            .lifecycle = lifecycle,
            .tickers = tickers.factory(),
            .diagnostics = diagnostics,
            .clock = clock ? std::move(clock) : clocks.clock(),
            .monotonic = clocks.monotonic(),
        });
    }

    // Moves both clocks and lets the ticker tick once per whole second on the way.
    void run(std::chrono::milliseconds duration)
    {
        // For 2500 ms this gives two steps of one second with a tick after each, then 500 ms
        // without a tick. The clocks move before the tick, so a tick sees the new time. The rest
        // is not carried over: two calls with 500 ms do not tick at all.
        auto left = duration;
        while (left >= std::chrono::seconds(1)) {
            clocks.advance(std::chrono::seconds(1));
            tickers.tick();
            left -= std::chrono::seconds(1);
        }
        clocks.advance(left);
    }

    qint64 insertCategory(const QString &name) { return db.insertCategory(name); }
    Task insertTask(const QString &title, std::optional<qint64> categoryId = std::nullopt,
                    std::optional<qint64> platformId = std::nullopt)
    {
        // The row is first inserted with its title alone, then the update adds the links. The
        // returned task is built from the arguments, not read back, so column defaults do not show
        // in it.
        const qint64 id = db.insertTaskRow(title);
        db.execute(QStringLiteral("UPDATE tasks SET category_id = ?, platform_id = ? WHERE id = ?"),
                   {categoryId, platformId, id});
        return newTask(title, {.id = id, .categoryId = categoryId, .platformId = platformId});
    }
    qint64 insertPlatform(const QString &name, qint64 priority)
    {
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(QStringLiteral("creator_platforms"),
                            {{QStringLiteral("name"), name}, {QStringLiteral("priority"), priority}, {QStringLiteral("created_at"), QString::fromLatin1(kStamp)}});
        });
    }
    Routine insertRoutine(const QString &title, std::optional<qint64> categoryId, const std::vector<qint64> &platforms)
    {
        const Routine draft(RoutineFields{.title = title, .createdAt = Instant::local(2024, 1, 1), .categoryId = categoryId});
        // The routine and its platform links are written inside one exclusive call, because the
        // links need the id that the first insert returns. An empty platform list simply leaves
        // the routine without links.
        const qint64 id = db.database().exclusive([&](SqlConnection &c) {
            const qint64 routineId = c.insert(QStringLiteral("routines"), draft.toDatabaseMap());
            for (const qint64 platform : platforms)
                c.execute(QStringLiteral("INSERT INTO routine_platforms (routine_id, platform_id) VALUES (?, ?)"),
                          {routineId, platform});
            return routineId;
        });
        return Routine(RoutineFields{.id = id, .title = title, .categoryId = categoryId, .platformIds = platforms});
    }

    std::optional<SqlRow> activeRow()
    {
        const auto rows = db.query(QStringLiteral("SELECT * FROM active_timer"));
        return rows.empty() ? std::nullopt : std::optional(rows.front());
    }
    qint64 count(const QString &table) { return db.count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    qint64 eventCount(const QString &name)
    {
        const std::lock_guard lock(eventsMutex);
        return std::count_if(events.begin(), events.end(), [&](const auto &event) { return event.first == name; });
    }

    PlannerTestDatabase db;
    QTemporaryDir logDirectory;
    FakeClocks clocks{Instant::utc(2026, 3, 16, 9)};
    FakeTickers tickers;
    ManualAppLifecycleSource lifecycle;
    LocalDiagnostics diagnostics;
    std::shared_ptr<RecordingInvalidator> invalidator = std::make_shared<RecordingInvalidator>();
    std::atomic<bool> creatorEnabled{true};
    std::mutex eventsMutex;
    std::vector<std::pair<QString, qint64>> events;
};

} // namespace orvel::testing
