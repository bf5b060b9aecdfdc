#pragma once

#include "core/utils/json.h"

#include <QList>

namespace orvel {

// How a template's blocks are dealt to columns: the first blockCounts[0] blocks go to
// column 0, the next ones to column 1, and so on; weights are the relative widths.
class CreatorTemplateLayout {
public:
    // ArgumentError for a bad count, weights or block counts; FormatError when the layout's
    // JSON would not fit the 1 MiB budget.
    CreatorTemplateLayout(qint64 count, QList<double> weights, QList<qint64> blockCounts);

    // One column of weight 1.0 holding every block; ArgumentError for a negative count.
    static CreatorTemplateLayout single(qint64 blockCount);
    bool isDefaultSingle(qint64 blockCount) const;

    Json toJson() const; // {"count", "weights", "block_counts"}
    // FormatError for any malformed member, or block counts that do not add up to
    // `templateBlockCount`.
    static CreatorTemplateLayout fromJson(const Json &value, qint64 templateBlockCount);

    qint64 count() const { return _count; }
    const QList<double> &weights() const { return _weights; }
    const QList<qint64> &blockCounts() const { return _blockCounts; }
    // Whether the block counts add up to exactly `blockCount`, however large they are.
    bool addsUpTo(qint64 blockCount) const;

    // Weights compare numerically, so a NaN weight is never equal.
    bool operator==(const CreatorTemplateLayout &other) const = default;

private:
    qint64 _count;
    QList<double> _weights;
    QList<qint64> _blockCounts;
};

} // namespace orvel
