/*
 * Plans which rows need a new numeric sort key so that a wanted order holds, changing as few as it
 * can. It first tries one new key for a moved row, then keeps a longest run of keys already in
 * order and fills the stretches between them. If one stretch is too tight it rewrites a small
 * window around it, and as a last resort numbers all rows from 1. The plan is only computed here;
 * guardStableOrderPlan, given that plan and the open transaction, refuses a full renumbering of
 * existing rows once an account is bound.
 */
#include "data/repositories/stable_order.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Key = std::optional<double>;

// Keys closer than this are not told apart reliably once written and read back.
constexpr double kMinimumStep = 1e-9;
// A window repair that would rewrite more existing rows than this renumbers instead.
constexpr std::size_t kMaximumRepairRewrites = 32;

bool isUsable(const Key &key) { return key && std::isfinite(*key); }

// A row that is unknown and a row whose key is null both give null here; hasEntry tells them
// apart.
Key currentKey(const StableOrderKeys &current, qint64 id)
{
    const auto entry = current.find(id);
    return entry == current.end() ? Key() : entry->second;
}

bool hasEntry(const StableOrderKeys &current, qint64 id) { return current.find(id) != current.end(); }

// Null equals no number; NaN equals nothing.
bool sameKey(const Key &a, const Key &b) { return a && b && *a == *b; }

// Equal neighbours and missing or non-finite keys fail; an empty list passes. It is the final
// check on filled keys, since fillGap compares them with the bounds but not with each other.
bool strictlyIncreasing(const std::vector<Key> &keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!isUsable(keys[i]))
            return false;
        if (i > 0 && !(*keys[i - 1] < *keys[i]))
            return false;
    }
    return true;
}

// n keys strictly between the bounds, or nothing.
std::optional<std::vector<double>> fillGap(std::size_t n, Key lower, Key upper)
{
    std::vector<double> keys;
    keys.reserve(n);
    const double count = double(n);
    // The keys are spread evenly: three keys between 2 and 6 have a step of 4 / 4 = 1 and become
    // 3, 4 and 5. One key in a gap of 1e-9 would need a step of 5e-10, which is below the minimum,
    // so nothing is returned.
    if (lower && upper) {
        const double gap = *upper - *lower;
        if (!std::isfinite(gap) || !(gap > 0))
            return std::nullopt;
        const double step = gap / (count + 1);
        if (!std::isfinite(step) || step < kMinimumStep)
            return std::nullopt;
        for (std::size_t i = 1; i <= n; ++i) {
            const double key = *lower + double(i) * step;
            // Rounding can push a computed key onto a bound even when the step looked large
            // enough.
            if (!std::isfinite(key) || !(key > *lower) || !(key < *upper))
                return std::nullopt;
            keys.push_back(key);
        }
        return keys;
    }
    // With no bounds the rows are numbered from 1.
    if (!lower && !upper) {
        for (std::size_t i = 1; i <= n; ++i)
            keys.push_back(double(i));
        return keys;
    }
    if (upper) {
        // Counts down so that the keys come out ascending and end one below the bound: three keys
        // below 10 are 7, 8 and 9.
        for (std::size_t i = n; i >= 1; --i) {
            const double key = *upper - double(i);
            if (!std::isfinite(key) || !(key < *upper))
                return std::nullopt;
            keys.push_back(key);
        }
        return keys;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        const double key = *lower + double(i);
        // For very large numbers adding 1 may not change the value, and the key would then equal
        // its bound.
        if (!std::isfinite(key) || !(key > *lower))
            return std::nullopt;
        keys.push_back(key);
    }
    return keys;
}

// Whether fillGap could succeed, judged by its first and last key only.
bool canFillGap(std::size_t n, Key lower, Key upper)
{
    if (n < 1)
        return true;
    const double count = double(n);
    if (lower && upper) {
        const double gap = *upper - *lower;
        if (!std::isfinite(gap) || !(gap > 0))
            return false;
        const double step = gap / (count + 1);
        if (!std::isfinite(step) || step < kMinimumStep)
            return false;
        const double first = *lower + step;
        const double last = *lower + step * count;
        return std::isfinite(first) && first > *lower && std::isfinite(last) && last < *upper;
    }
    if (!lower && !upper)
        return true;
    if (upper) {
        const double first = *upper - count;
        return std::isfinite(first) && first < *upper;
    }
    const double last = *lower + count;
    return std::isfinite(last) && last > *lower;
}

// One new key for the moved row when every other row already stands in order.
std::optional<std::pair<qint64, double>> preferredMoveUpdate(const StableOrderKeys &current,
                                                             const std::vector<qint64> &wanted,
                                                             std::optional<qint64> movedId)
{
    // The moved row must already be known, though its key may be null; a new row is left to the
    // general plan.
    if (!movedId || !hasEntry(current, *movedId))
        return std::nullopt;
    const auto found = std::find(wanted.begin(), wanted.end(), *movedId);
    if (found == wanted.end())
        return std::nullopt;
    const std::size_t position = std::size_t(found - wanted.begin());
    Key previous;
    // All other rows must have usable keys in strictly rising order, otherwise one new key could
    // not produce the wanted order.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i == position)
            continue;
        const Key key = currentKey(current, wanted[i]);
        if (!isUsable(key) || (previous && !(*previous < *key)))
            return std::nullopt;
        previous = key;
    }
    // A missing neighbour leaves that side open. With keys A 1, B 2, C 3 and the wanted order C,
    // A, B, the only bound is 1 above, so C gets 0.
    const Key lower = position == 0 ? Key() : currentKey(current, wanted[position - 1]);
    const Key upper = position + 1 == wanted.size() ? Key() : currentKey(current, wanted[position + 1]);
    const auto keys = fillGap(1, lower, upper);
    // An unchanged key means the whole list is already in order. The general plan then finds
    // nothing to update.
    if (!keys || sameKey(keys->front(), currentKey(current, *movedId)))
        return std::nullopt;
    return std::pair{*movedId, keys->front()};
}

// Positions of a longest strictly increasing run of the usable keys (patience method).
std::vector<std::size_t> longestIncreasingSubsequence(const std::vector<Key> &keys)
{
    // Entry k holds the position of the smallest key that ends a run of length k + 1, so the keys
    // behind the entries rise and can be searched by halves. For the keys 1, 5, 2, 3 the 2
    // replaces the 5, the 3 extends the run, and the result is the positions 0, 2 and 3.
    std::vector<std::size_t> tails;
    std::vector<std::optional<std::size_t>> predecessors(keys.size());
    for (std::size_t position = 0; position < keys.size(); ++position) {
        if (!isUsable(keys[position]))
            continue;
        const double value = *keys[position];
        // Finds the first tail not below the value. An equal key therefore replaces a tail instead
        // of extending the run, which keeps the run strict.
        const auto slot = std::lower_bound(tails.begin(), tails.end(), value,
                                           [&](std::size_t tail, double v) { return *keys[tail] < v; });
        if (slot != tails.begin())
            predecessors[position] = *(slot - 1);
        if (slot == tails.end())
            tails.push_back(position);
        else
            *slot = position;
    }
    std::vector<std::size_t> run;
    if (tails.empty())
        return run;
    // The tails are not themselves a run, since later keys may have replaced entries. The run is
    // read backwards through the predecessors and then reversed.
    for (std::optional<std::size_t> at = tails.back(); at; at = predecessors[*at])
        run.push_back(*at);
    std::reverse(run.begin(), run.end());
    return run;
}

// Every entry of keys must be set, because it is read without a check; callers pass renumbered
// keys or a list that passed strictlyIncreasing. Rows that already hold their key are left out of
// the updates.
StableOrderPlan planFromKeys(const StableOrderKeys &current, const std::vector<qint64> &wanted,
                             const std::vector<Key> &keys, StableOrderPlanReason reason)
{
    StableOrderPlan plan;
    plan.reason = reason;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (sameKey(currentKey(current, wanted[i]), keys[i]))
            continue;
        plan.updates.emplace_back(wanted[i], *keys[i]);
        // A known row with a null key counts as existing too.
        plan.touchesExisting = plan.touchesExisting || hasEntry(current, wanted[i]);
    }
    return plan;
}

// Gives the rows the keys 1 to n. The plan keeps the fallback reason even if only a few rows
// change, as those already at their number are skipped.
StableOrderPlan rebalance(const StableOrderKeys &current, const std::vector<qint64> &wanted)
{
    std::vector<Key> keys;
    keys.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        keys.emplace_back(double(i + 1));
    return planFromKeys(current, wanted, keys, StableOrderPlanReason::fullRebalanceFallback);
}

struct FailedGap {
    std::size_t first;
    std::size_t last;
};

// The mean step a window would give; 1.0 when a bound is missing, -infinity when unusable.
double windowStep(Key lower, Key upper, std::size_t n)
{
    if (!lower || !upper)
        return 1.0;
    // Callers pass the number of keys plus one, so this is the step fillGap would use. A missing
    // bound gives 1.0 because fillGap moves by whole numbers on an open side.
    const double step = (*upper - *lower) / double(n);
    return std::isfinite(step) && step > 0 ? step : -std::numeric_limits<double>::infinity();
}

// Widens the failed gap until one fill fits, then accepts that fill or gives up.
std::optional<std::vector<Key>> repairDenseWindow(const StableOrderKeys &current, const std::vector<FailedGap> &gaps,
                                                  const std::vector<qint64> &wanted, const std::vector<Key> &assigned)
{
    std::size_t start = gaps.front().first;
    std::size_t end = gaps.front().last;
    for (const FailedGap &gap : gaps) {
        start = std::min(start, gap.first);
        end = std::max(end, gap.last);
    }
    const std::size_t size = wanted.size();
    const auto keyAt = [&](std::ptrdiff_t position) {
        return position < 0 || std::size_t(position) >= size ? Key() : assigned[std::size_t(position)];
    };
    // Each round adds one neighbouring row to the window, so the loop ends at the latest when the
    // window covers the whole list. With the keys 1, new, 1.000000001, 5 the gap is too tight;
    // taking in the row on the right leaves two keys between 1 and 5, about 2.33 and 3.67, at the
    // cost of one existing row.
    for (;;) {
        const std::ptrdiff_t s = std::ptrdiff_t(start);
        const std::ptrdiff_t e = std::ptrdiff_t(end);
        const Key lower = keyAt(s - 1);
        const Key upper = keyAt(e + 1);
        const std::size_t n = end - start + 1;
        if (canFillGap(n, lower, upper)) {
            if (const auto keys = fillGap(n, lower, upper)) {
                std::vector<Key> candidate = assigned;
                for (std::size_t i = 0; i < n; ++i)
                    candidate[start + i] = (*keys)[i];
                std::size_t existing = 0;
                std::size_t rewritten = 0;
                // Counts only known rows whose key would change; new rows need a key anyway and
                // cost nothing extra.
                for (std::size_t i = 0; i < size; ++i) {
                    if (!hasEntry(current, wanted[i]))
                        continue;
                    ++existing;
                    if (!sameKey(currentKey(current, wanted[i]), candidate[i]))
                        ++rewritten;
                }
                // The first fill that fits decides. It must rewrite no more than the allowed
                // number of existing rows and leave at least one of them unchanged, otherwise the
                // caller renumbers.
                const bool accepted = strictlyIncreasing(candidate) && rewritten <= kMaximumRepairRewrites
                    && (existing == 0 || rewritten < existing);
                if (accepted)
                    return candidate;
                return std::nullopt;
            }
        }
        const bool leftPossible = start > 0;
        const bool rightPossible = end + 1 < size;
        if (!leftPossible && !rightPossible)
            return std::nullopt;
        // If the window takes in the row next to it, the key one further out becomes the new
        // bound.
        const Key lowerLeft = keyAt(s - 2);
        const Key upperRight = keyAt(e + 2);
        const bool leftFits = leftPossible && canFillGap(n + 1, lowerLeft, upper);
        const bool rightFits = rightPossible && canFillGap(n + 1, lower, upperRight);
        bool widenLeft;
        // A side that would fit at once wins over one that would not. If both or neither fit, the
        // side with the larger step is taken, the left one on a tie, and a side at the end of the
        // list is never chosen.
        if (leftFits != rightFits) {
            widenLeft = leftFits;
        } else {
            const double stepLeft = windowStep(lowerLeft, upper, n + 2);
            const double stepRight = windowStep(lower, upperRight, n + 2);
            widenLeft = (stepLeft >= stepRight && leftPossible) || !rightPossible;
        }
        if (widenLeft)
            --start;
        else
            ++end;
    }
}

} // namespace

QString canonicalSortOrderBy(const QString &tail, const std::optional<QString> &tablePrefix)
{
    // With the prefix "tasks" the terms become "tasks.sort_order" and so on. Among equal sort
    // keys, rows with a null or empty sync id come last, and the caller's tail settles what is
    // still equal. The tail is appended after the substitution, so its text is not treated as a
    // pattern.
    const QString prefix = tablePrefix ? *tablePrefix + u'.' : QString();
    return u"%1sort_order ASC, CASE WHEN NULLIF(%1sync_id, '') IS NULL THEN 1 ELSE 0 END ASC, %1sync_id ASC, "_s.arg(
               prefix)
        + tail;
}

StableOrderPlan planStableOrder(const StableOrderKeys &current, const std::vector<qint64> &wanted,
                                std::optional<qint64> movedId)
{
    if (wanted.empty())
        return {};
    if (const auto update = preferredMoveUpdate(current, wanted, movedId))
        return StableOrderPlan{{*update}, StableOrderPlanReason::sparse, true};

    std::vector<Key> keys;
    keys.reserve(wanted.size());
    // Infinite and NaN keys are treated as missing, so those rows get new keys.
    for (qint64 id : wanted) {
        const Key key = currentKey(current, id);
        keys.push_back(isUsable(key) ? key : Key());
    }
    const std::vector<std::size_t> run = longestIncreasingSubsequence(keys);
    // No row has a usable key, so there is nothing to keep.
    if (run.empty())
        return rebalance(current, wanted);

    std::vector<Key> assigned(wanted.size());
    // Members of the run keep their keys and serve as bounds for the rows between them. For the
    // keys 1, 5, 2, 3 only the second row is open, and it gets 1.5.
    for (std::size_t position : run)
        assigned[position] = keys[position];

    // The stretches before the first run member, between members and after the last.
    std::vector<FailedGap> failed;
    const auto fillStretch = [&](std::size_t first, std::size_t endExclusive, Key lower, Key upper) {
        if (first >= endExclusive)
            return;
        if (const auto filled = fillGap(endExclusive - first, lower, upper)) {
            for (std::size_t i = first; i < endExclusive; ++i)
                assigned[i] = (*filled)[i - first];
        } else {
            failed.push_back({first, endExclusive - 1});
        }
    };
    fillStretch(0, run.front(), Key(), assigned[run.front()]);
    for (std::size_t i = 1; i < run.size(); ++i)
        fillStretch(run[i - 1] + 1, run[i], assigned[run[i - 1]], assigned[run[i]]);
    fillStretch(run.back() + 1, wanted.size(), assigned[run.back()], Key());

    // Only a single failed stretch is worth a local repair; two or more lead straight to
    // renumbering.
    if (failed.size() == 1) {
        if (const auto repaired = repairDenseWindow(current, failed, wanted, assigned))
            return planFromKeys(current, wanted, *repaired, StableOrderPlanReason::sparse);
        return rebalance(current, wanted);
    }
    // Catches filled keys that rounding has made equal to each other although each lay within its
    // bounds.
    if (!failed.empty() || !strictlyIncreasing(assigned))
        return rebalance(current, wanted);
    return planFromKeys(current, wanted, assigned, StableOrderPlanReason::sparse);
}

std::optional<qint64> singleStableMoveId(const std::vector<qint64> &before, const std::vector<qint64> &after)
{
    if (before.size() != after.size() || before.size() < 2 || before == after)
        return std::nullopt;
    // The lists have equal length and differ, so both iterators point at a row. After a single
    // move, the moved row is one of these two: the one from before if it went down, the one from
    // after if it went up.
    const auto [differsBefore, differsAfter] = std::mismatch(before.begin(), before.end(), after.begin());
    // Whether the lists agree once `id` is taken out of both.
    const auto equalWithout = [&](qint64 id) {
        auto a = before.begin();
        auto b = after.begin();
        for (;;) {
            while (a != before.end() && *a == id)
                ++a;
            while (b != after.end() && *b == id)
                ++b;
            if (a == before.end() || b == after.end())
                return a == before.end() && b == after.end();
            if (*a != *b)
                return false;
            ++a;
            ++b;
        }
    };
    // For 1 2 3 4 becoming 4 1 2 3, the candidates are 1 and 4; without 1 the lists still differ,
    // without 4 they agree, so 4 moved. When two neighbours swap, both would fit and the one that
    // stood first before is returned.
    for (qint64 candidate : {*differsBefore, *differsAfter}) {
        if (equalWithout(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Sparse plans pass, and so do renumberings that give keys to new rows only. Otherwise it throws
// if an account is bound; a missing metadata row, a null account id or a blank text counts as not
// bound.
void guardStableOrderPlan(SqlConnection &transaction, const StableOrderPlan &plan)
{
    if (plan.reason != StableOrderPlanReason::fullRebalanceFallback || !plan.touchesExisting)
        return;
    const auto rows = transaction.query(u"SELECT account_id FROM sync_metadata LIMIT 1"_s);
    if (rows.empty())
        return;
    const SqlValue &account = rows.front().value(u"account_id"_s);
    const bool bound = !account.isNull() && !(account.isText() && trimUnicode(account.toText()).isEmpty());
    if (bound)
        throw StateError(QString::fromUtf16(kStableOrderFullRebalanceSynchronized));
}

} // namespace orvel
