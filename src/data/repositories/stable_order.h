#pragma once

#include <QString>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvel {

class SqlConnection;

// The state error a store raises, and the command layer recognises, when the only order
// left would renumber rows that other devices share.
inline constexpr char16_t kStableOrderFullRebalanceSynchronized[] = u"stable-order-full-rebalance-synchronized";

enum class StableOrderPlanReason { sparse, fullRebalanceFallback };

// The keys to write so that the stored sort keys follow a wanted order.
struct StableOrderPlan {
    // Row id and new key, in the order of the wanted list; rows keeping their key are absent.
    std::vector<std::pair<qint64, double>> updates{};
    StableOrderPlanReason reason = StableOrderPlanReason::sparse;
    // Whether an existing row (one with an entry in the current keys) is rewritten.
    bool touchesExisting = false;
};

// The stored key of each row; a missing entry, null, NaN or an infinity is no usable key.
using StableOrderKeys = std::unordered_map<qint64, std::optional<double>>;

// "sort_order ASC, <rows with a sync id first>, sync_id ASC, " and the tail; with a prefix
// the two columns are qualified by it.
QString canonicalSortOrderBy(const QString &tail, const std::optional<QString> &tablePrefix = std::nullopt);

// The fewest key changes that make `current` follow `wanted` (no repeated ids); a single
// known move writes one row. Falls back to renumbering 1.0, 2.0, ... only when no sparse
// plan exists.
StableOrderPlan planStableOrder(const StableOrderKeys &current, const std::vector<qint64> &wanted,
                                std::optional<qint64> movedId);

// The one row whose move turns `before` into `after`, if there is one.
std::optional<qint64> singleStableMoveId(const std::vector<qint64> &before, const std::vector<qint64> &after);

// Refuses, inside the caller's transaction, a renumbering of existing rows while the
// database is bound to a sync account.
void guardStableOrderPlan(SqlConnection &transaction, const StableOrderPlan &plan);

} // namespace orvel
