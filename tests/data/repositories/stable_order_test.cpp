/*
 * Checks how a wanted row order turns into sort key updates, and when such a plan may be applied.
 * A table of cases feeds planStableOrder, and each resulting plan goes straight to
 * guardStableOrderPlan with an account bound. A second test gives the guard a hand-built plan
 * under a null and a blank account. The last two tests need no database: they cover recognising a
 * single moved row and building the ORDER BY text for these keys.
 */
#include "data/planner_test_database.h"
#include "data/repositories/stable_order.h"

#include "core/database/sqlite/sql_transaction.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using Updates = std::vector<std::pair<qint64, double>>;

// The fields from updates on are expectations. updateCount is compared even when updates is
// absent, so a long plan still has its size pinned.
struct PlanCase {
    const char *name;
    StableOrderKeys current;
    std::vector<qint64> wanted;
    std::optional<qint64> moved;
    std::optional<Updates> updates; // unchecked when absent (long renumberings)
    std::size_t updateCount;
    StableOrderPlanReason reason;
    bool touchesExisting;
};

constexpr auto sparse = StableOrderPlanReason::sparse;
constexpr auto renumbered = StableOrderPlanReason::fullRebalanceFallback;

// Ids 1..4 at keys 1.0..4.0.
StableOrderKeys fourInOrder() { return {{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}}; }

// 70 rows packed a picometre apart with a new row (99) in the middle: any window repair
// would have to rewrite 35 existing rows.
PlanCase denseSeventy()
{
    // All 71 rows need an update, row 1 included, because it starts at 1.0 + 1e-12 rather than
    // exactly 1.0.
    PlanCase c{"a window repair that rewrites 33 or more rows renumbers", {}, {}, std::nullopt, std::nullopt, 71,
               renumbered, true};
    for (qint64 id = 1; id <= 70; ++id) {
        // Doubles near 1.0 lie about 2.2e-16 apart, so these keys still strictly increase and the
        // case is not about ties.
        c.current[id] = 1.0 + double(id) * 1e-12;
        c.wanted.push_back(id);
        if (id == 35)
            c.wanted.push_back(99);
    }
    return c;
}

// Expected updates follow the wanted order and hold only changed keys. A row between two
// neighbours gets the midpoint, so 4 between 1.0 and 2.0 becomes 1.5; at either end it goes one
// whole step out, giving 0.0 or 5.0.
std::vector<PlanCase> planCases()
{
    // Shared so that the expected b - 2.0 and b - 1.0 are the same doubles the plan holds, as
    // updates are compared exactly. Row 2 stays at b there and the rows before it step down by
    // 1.0.
    const double b = 1.0 + 1e-10;
    return {
        {"last row moved to the front", fourInOrder(), {4, 1, 2, 3}, 4, Updates{{4, 0.0}}, 1, sparse, true},
        {"last row moved between the first two", fourInOrder(), {1, 4, 2, 3}, 4, Updates{{4, 1.5}}, 1, sparse, true},
        {"row moved to the end", fourInOrder(), {2, 3, 4, 1}, 1, Updates{{1, 5.0}}, 1, sparse, true},
        {"new rows after existing keys", {{1, 1.0}, {2, 2.0}}, {1, 2, 7, 8}, std::nullopt, Updates{{7, 3.0}, {8, 4.0}},
         2, sparse, false},
        {"no current key at all", {}, {5, 6, 7}, std::nullopt, Updates{{5, 1.0}, {6, 2.0}, {7, 3.0}}, 3, renumbered,
         false},
        {"dense gap repaired by widening left", {{1, 1.0}, {2, b}}, {1, 9, 2}, std::nullopt,
         Updates{{1, b - 2.0}, {9, b - 1.0}}, 2, sparse, true},
        {"two stretches that cannot be filled",
         {{1, 1.0}, {2, b}, {3, 5.0}, {4, 5.0 + 1e-10}},
         {1, 8, 2, 3, 9, 4},
         std::nullopt,
         Updates{{8, 2.0}, {2, 3.0}, {3, 4.0}, {9, 5.0}, {4, 6.0}}, // row 1 keeps 1.0
         5,
         renumbered,
         true},
        {"tied keys in an unchanged order are spread", {{1, 1.0}, {2, 1.0}, {3, 2.0}}, {1, 2, 3}, std::nullopt,
         Updates{{1, 0.0}}, 1, sparse, true},
        {"unchanged strictly increasing order writes nothing", fourInOrder(), {1, 2, 3, 4}, std::nullopt, Updates{}, 0,
         sparse, false},
        {"a null key is placed between its neighbours", {{1, 1.0}, {2, std::nullopt}, {3, 2.0}}, {1, 2, 3},
         std::nullopt, Updates{{2, 1.5}}, 1, sparse, true},
        denseSeventy(),
    };
}

// Plans, then checks each plan against the guard with an account bound: only a renumbering
// of existing rows is refused.
TEST(StableOrder, PlansTheFewestKeyChangesAndTheGuardRefusesOnlyASynchronisedRenumbering)
{
    testing::PlannerTestDatabase db;
    db.bindAccount();
    for (const PlanCase &c : planCases()) {
        SCOPED_TRACE(c.name);
        const StableOrderPlan plan = planStableOrder(c.current, c.wanted, c.moved);
        if (c.updates) {
            EXPECT_EQ(plan.updates, *c.updates);
        }
        EXPECT_EQ(plan.updates.size(), c.updateCount);
        EXPECT_EQ(plan.reason, c.reason);
        EXPECT_EQ(plan.touchesExisting, c.touchesExisting);

        // Both conditions are needed: the case with no current keys is renumbered but touches no
        // existing row, so the guard lets it through.
        const bool refused = c.reason == renumbered && c.touchesExisting;
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            if (refused) {
                EXPECT_EQ(testing::errorMessageOf<StateError>([&] { guardStableOrderPlan(connection, plan); }),
                          QStringLiteral("stable-order-full-rebalance-synchronized"));
            } else {
                EXPECT_NO_THROW(guardStableOrderPlan(connection, plan));
            }
        });
    }
}

TEST(StableOrder, GuardLetsARenumberingPassWhileNoAccountOrABlankOneIsBound)
{
    testing::PlannerTestDatabase db;
    // With an account bound this combination is refused, so the account value set below decides
    // the outcome.
    const StableOrderPlan plan{{{1, 1.0}}, renumbered, true};
    for (const SqlValue &account : {SqlValue(), SqlValue(QStringLiteral(" \t"))}) {
        SCOPED_TRACE(account.debugText().toStdString());
        db.execute(QStringLiteral("UPDATE sync_metadata SET account_id = ?"), {account});
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            EXPECT_NO_THROW(guardStableOrderPlan(connection, plan));
        });
    }
}

TEST(StableOrder, SingleMoveIdFindsTheOneRowThatMoved)
{
    struct MoveCase {
        std::vector<qint64> before;
        std::vector<qint64> after;
        std::optional<qint64> moved;
    };
    // Taking 2 out of {1, 2, 3, 4} and {1, 3, 4, 2} leaves 1, 3, 4 in both, so 2 is the mover. Two
    // swapped pairs have no such id. In a two-row swap either id would fit, and the expected
    // answer is 1.
    const MoveCase cases[] = {
        {{1, 2, 3, 4}, {1, 3, 4, 2}, 2},
        {{1, 2, 3, 4}, {1, 4, 2, 3}, 4},
        {{1, 2, 3, 4}, {2, 1, 4, 3}, std::nullopt},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, std::nullopt},
        {{1, 2}, {2, 1}, 1},
        {{1, 2, 3}, {1, 2}, std::nullopt},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.after));
        EXPECT_EQ(singleStableMoveId(c.before, c.after), c.moved);
    }
}

// Rows with equal sort_order are split by sync_id, with null and empty ids last. The caller's
// tie-breakers are appended as given, so they must already carry any table prefix they need.
TEST(StableOrder, CanonicalOrderQualifiesOnlyTheKeyAndSyncIdColumns)
{
    EXPECT_EQ(canonicalSortOrderBy(QStringLiteral("tasks.created_at ASC, tasks.title COLLATE NOCASE ASC, "
                                                  "tasks.description ASC"),
                                   QStringLiteral("tasks")),
              QStringLiteral("tasks.sort_order ASC, CASE WHEN NULLIF(tasks.sync_id, '') IS NULL THEN 1 ELSE 0 END "
                             "ASC, tasks.sync_id ASC, tasks.created_at ASC, tasks.title COLLATE NOCASE ASC, "
                             "tasks.description ASC"));
    EXPECT_EQ(canonicalSortOrderBy(QStringLiteral("name ASC")),
              QStringLiteral("sort_order ASC, CASE WHEN NULLIF(sync_id, '') IS NULL THEN 1 ELSE 0 END ASC, "
                             "sync_id ASC, name ASC"));
}

} // namespace
} // namespace orvel
