#pragma once

#include "ui/widgets/stable_lanes.h"

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace orvel {

// One item of a row of the tree, in its lane, with its place in the reading order of the
// whole tree.
template <typename T>
struct StableTreeCell {
    T item;
    int lane = 0;
    int depth = 0;
    int semanticOrder = 0;
};

// Names a row of leaves by what it shows, so that the row keeps its built state while the
// same leaves stay together at the same depth.
template <typename Id>
struct StableTreeRowIdentity {
    int depth = 0;
    std::vector<Id> identities;

    bool operator==(const StableTreeRowIdentity &) const = default;
};

// A row of the projected tree: either one item with children across the full width, keyed
// "tree-span-" + identity, or a run of leaves side by side in lanes.
template <typename T, typename Id>
struct StableTreeRow {
    std::variant<QString, StableTreeRowIdentity<Id>> key;
    std::vector<StableTreeCell<T>> cells;
    int lanes = 1;
    bool fullSpan = false;
    double spacingAfter = 0;

    StableTreeRow withSpacingAfter(double spacing) const
    {
        StableTreeRow copy = *this;
        copy.spacingAfter = spacing;
        return copy;
    }
};

struct StableTreeSpacing {
    int laneCount = 2;
    double rowSpacing = 4;   // after a row inside a run and after a full-width row
    double blockSpacing = 10; // after the last row of a run of leaves
};

// Turns a tree into rows, depth first: an item with children to show spans the full width
// and its children follow, runs of leaves share rows in lanes. Every item shows once, at its
// first place; an item that is its own ancestor is not repeated under itself. The last row
// of every level has no space below it.
template <typename T, typename Id>
class StableTreeProjection {
public:
    using Row = StableTreeRow<T, Id>;

    StableTreeProjection(std::function<Id(const T &)> identityOf, std::function<std::vector<T>(const T &)> childrenOf,
                         std::function<QString(const Id &)> identityText, StableTreeSpacing spacing)
        : _identityOf(std::move(identityOf)), _childrenOf(std::move(childrenOf)),
          _identityText(std::move(identityText)), _spacing(spacing)
    {
    }

    std::vector<Row> project(const std::vector<T> &roots) const
    {
        std::unordered_set<Id> placed;
        std::unordered_set<Id> path;
        int order = 0;
        return _buildLevel(roots, path, 0, placed, order);
    }

private:
    // `path` holds the ancestors of `items`; an item with children is added to it while they are
    // built, so a long tree needs no copy of it per item.
    std::vector<Row> _buildLevel(const std::vector<T> &items, std::unordered_set<Id> &path, int depth,
                                 std::unordered_set<Id> &placed, int &order) const
    {
        std::vector<Row> rows;
        std::vector<T> pendingLeaves;
        for (const T &item : items) {
            const Id id = _identityOf(item);
            if (path.contains(id) || !placed.insert(id).second)
                continue;
            std::vector<T> children;
            for (const T &child : _childrenOf(item)) {
                const Id childId = _identityOf(child);
                if (!(childId == id) && !path.contains(childId))
                    children.push_back(child);
            }
            if (children.empty()) {
                pendingLeaves.push_back(item);
                continue;
            }
            _flushLeaves(pendingLeaves, depth, order, rows);
            rows.push_back(Row{QStringLiteral("tree-span-") + _identityText(id), {{item, 0, depth, order++}}, 1, true,
                               _spacing.rowSpacing});
            path.insert(id);
            for (Row &row : _buildLevel(children, path, depth + 1, placed, order))
                rows.push_back(std::move(row));
            path.erase(id);
        }
        _flushLeaves(pendingLeaves, depth, order, rows);
        if (!rows.empty() && rows.back().spacingAfter != 0)
            rows.back() = rows.back().withSpacingAfter(0);
        return rows;
    }

    void _flushLeaves(std::vector<T> &pending, int depth, int &order, std::vector<Row> &rows) const
    {
        if (pending.empty())
            return;
        const std::vector<std::vector<T>> lanes = assignStableLanes<T>(pending, _spacing.laneCount);
        pending.clear();
        std::vector<std::vector<int>> positions;
        std::size_t longest = 0;
        for (const auto &lane : lanes) {
            std::vector<int> lanePositions;
            for (std::size_t index = 0; index < lane.size(); ++index)
                lanePositions.push_back(order++);
            positions.push_back(std::move(lanePositions));
            longest = std::max(longest, lane.size());
        }
        for (std::size_t r = 0; r < longest; ++r) {
            Row row;
            StableTreeRowIdentity<Id> identity{depth, {}};
            for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
                if (r >= lanes[lane].size())
                    continue;
                row.cells.push_back({lanes[lane][r], static_cast<int>(lane), depth, positions[lane][r]});
                identity.identities.push_back(_identityOf(lanes[lane][r]));
            }
            row.key = std::move(identity);
            row.lanes = static_cast<int>(lanes.size());
            row.fullSpan = false;
            row.spacingAfter = r + 1 == longest ? _spacing.blockSpacing : _spacing.rowSpacing;
            rows.push_back(std::move(row));
        }
    }

    std::function<Id(const T &)> _identityOf;
    std::function<std::vector<T>(const T &)> _childrenOf;
    std::function<QString(const Id &)> _identityText;
    StableTreeSpacing _spacing;
};

// Held by a page to learn where the last build put an item, so it can tell whether the
// item's row is on screen before scrolling to it.
template <typename Id>
class StableSliverTreeLanesController {
public:
    template <typename T>
    void setProjection(const std::vector<StableTreeRow<T, Id>> &rows, const std::function<Id(const T &)> &identityOf)
    {
        _projection.clear();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            for (const auto &cell : rows[index].cells)
                _projection[identityOf(cell.item)] = static_cast<int>(index);
        }
    }
    void clear() { _projection.clear(); }

    std::optional<int> rowIndexOf(const Id &identity) const
    {
        const auto found = _projection.find(identity);
        return found == _projection.end() ? std::nullopt : std::optional<int>(found->second);
    }
    const std::unordered_map<Id, int> &projection() const { return _projection; }

private:
    std::unordered_map<Id, int> _projection;
};

} // namespace orvel
