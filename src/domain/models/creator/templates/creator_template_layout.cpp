/*
 * Checks the split of a template's blocks into columns and converts it to and from JSON. Both
 * single() and fromJson() build through the constructor, so they share its rules on count, weights
 * and block counts. The constructor doesn't know how many blocks the template holds; fromJson()
 * compares that total through addsUpTo(), and code that constructs a layout directly has to do so
 * itself.
 */
#include "domain/models/creator/templates/creator_template_layout.h"

#include "core/errors/errors.h"
#include "domain/models/creator/templates/creator_column_rules.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::size_t kLayoutByteBudget = 1048576;

Json layoutJson(qint64 count, const QList<double> &weights, const QList<qint64> &blockCounts)
{
    Json weightList = Json::array();
    for (double weight : weights)
        weightList.push_back(weight);
    Json countList = Json::array();
    for (qint64 blockCount : blockCounts)
        countList.push_back(blockCount);
    return Json{{"count", count}, {"weights", std::move(weightList)}, {"block_counts", std::move(countList)}};
}

} // namespace

CreatorTemplateLayout::CreatorTemplateLayout(qint64 count, QList<double> weights, QList<qint64> blockCounts)
    : _count(count), _weights(std::move(weights)), _blockCounts(std::move(blockCounts))
{
    // The column count is checked first, so a bad count is reported as such and not as a list of
    // the wrong length.
    validateCreatorColumnCount(_count);
    if (_weights.size() != _count)
        throw ArgumentError(u"must contain exactly count values"_s, u"weights"_s);
    if (_blockCounts.size() != _count)
        throw ArgumentError(u"must contain exactly count values"_s, u"blockCounts"_s);
    // NaN <= 0 is false, so the isfinite test is what rejects NaN.
    for (double weight : _weights)
        if (!std::isfinite(weight) || weight <= 0)
            throw ArgumentError(u"must contain positive finite values"_s, u"weights"_s);
    for (qint64 blockCount : _blockCounts)
        if (blockCount < 0)
            throw ArgumentError(u"must contain non-negative values"_s, u"blockCounts"_s);
    // Measured last, on the same JSON form that toJson() returns, once the values are known to be
    // valid.
    if (!jsonUtf8FitsIn(toJson(), kLayoutByteBudget))
        throw FormatError(u"Şablon sütun düzeni 1 MiB bütçesini aşıyor."_s);
}

CreatorTemplateLayout CreatorTemplateLayout::single(qint64 blockCount)
{
    if (blockCount < 0)
        throw ArgumentError(u"must be non-negative"_s, u"blockCount"_s);
    return CreatorTemplateLayout(1, {1.0}, {blockCount});
}

bool CreatorTemplateLayout::isDefaultSingle(qint64 blockCount) const
{
    // The count is tested first, and a count of 1 means both lists hold one entry, so front() has
    // a value to read. A single column of weight 2.0 is not the default.
    return _count == 1 && _weights.front() == 1.0 && _blockCounts.front() == blockCount;
}

bool CreatorTemplateLayout::addsUpTo(qint64 blockCount) const
{
    // Counted down from the total, so counts crafted to wrap a sum around cannot match it.
    qint64 left = blockCount;
    for (const qint64 columnBlocks : _blockCounts) {
        // For a total of 5, counts {2, 3} leave 3 and then 0, which matches; {2, 4} stops at 4 >
        // 3. Since counts are not negative, left stays at or above 0 once the total is, and a
        // negative total fails at the first column.
        if (columnBlocks > left)
            return false;
        left -= columnBlocks;
    }
    return left == 0;
}

Json CreatorTemplateLayout::toJson() const { return layoutJson(_count, _weights, _blockCounts); }

CreatorTemplateLayout CreatorTemplateLayout::fromJson(const Json &value, qint64 templateBlockCount)
{
    if (!value.is_object())
        throw FormatError(u"Creator template layout must be an object"_s);
    const auto count = value.find("count");
    const auto weights = value.find("weights");
    const auto blockCounts = value.find("block_counts");
    // Only these three members are looked at, so extra keys are ignored. A count written as 2.0 is
    // refused because it is not an integer.
    if (count == value.end() || !count->is_number_integer() || weights == value.end() || !weights->is_array()
        || blockCounts == value.end() || !blockCounts->is_array())
        throw FormatError(u"Creator template layout has invalid fields"_s);
    QList<double> weightValues;
    for (const Json &weight : *weights) {
        // Integers are accepted too: a weight of 1 is read as 1.0.
        if (!weight.is_number())
            throw FormatError(u"Creator template layout weights are invalid"_s);
        weightValues.append(weight.get<double>());
    }
    QList<qint64> countValues;
    for (const Json &blockCount : *blockCounts) {
        if (!blockCount.is_number_integer())
            throw FormatError(u"Creator template layout block counts are invalid"_s);
        countValues.append(blockCount.get<qint64>());
    }
    std::optional<CreatorTemplateLayout> layout;
    try {
        layout.emplace(count->get<qint64>(), std::move(weightValues), std::move(countValues));
    } catch (const ArgumentError &error) {
        // Bad stored data surfaces as FormatError like the other failures here. The constructor's
        // own FormatError for the byte budget is not caught and passes through unchanged.
        throw FormatError(u"Creator template layout is invalid: "_s + describeError(error));
    }
    if (!layout->addsUpTo(templateBlockCount))
        throw FormatError(u"Creator template layout block counts do not match blocks"_s);
    return *layout;
}

} // namespace orvel
