/*
 * Pure arithmetic for laying out columns in pixels, with no widget and no state kept between
 * calls. The arrangement is chosen from the width and the count; weights, once made positive and
 * finite, become side-by-side or scrolling widths. Scrolling widths turn into extents with their
 * dividers and then into running offsets, which the reveal calculation can be fed with. A divider
 * drag goes the other way, from widths back to weights.
 */
#include "features/shared/document/columns/creator_resizable_columns_layout.h"

#include <algorithm>
#include <cmath>

namespace orvel {

CreatorColumnsArrangement creatorColumnsArrangementFor(double width, int count)
{
    if (count <= 0)
        return CreatorColumnsArrangement::empty;
    // An infinite or NaN width skips this branch and ends as a single column or tabs. At 800 px,
    // three columns need 3 * 240 + 2 * 12 = 744 and stand side by side; four need 996 and scroll.
    if (std::isfinite(width) && width >= kCreatorColumnsWideFrom) {
        const double needed = kCreatorColumnMinWidth * count + kCreatorColumnDividerWidth * (count - 1);
        if (count <= kCreatorColumnsSideBySideMax && width >= needed)
            return CreatorColumnsArrangement::sideBySide;
        return CreatorColumnsArrangement::scrolling;
    }
    return count == 1 ? CreatorColumnsArrangement::single : CreatorColumnsArrangement::tabs;
}

QList<double> sanitizeCreatorColumnWeights(const QList<double> &weights, int count)
{
    QList<double> result;
    result.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        // Weights beyond `count` are dropped, and a negative count gives an empty list.
        const double weight = i < weights.size() ? weights[i] : 1.0;
        result.push_back(std::isfinite(weight) && weight > 0 ? weight : 1.0);
    }
    return result;
}

bool sameCreatorColumnWeights(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

QList<double> creatorSideBySideColumnWidths(double width, const QList<double> &weights)
{
    const qsizetype n = weights.size();
    const double available = width - kCreatorColumnDividerWidth * double(std::max<qsizetype>(n - 1, 0));
    QList<double> widths(n, 0.0);
    QList<bool> fixed(n, false);
    double remainingWidth = available;
    double remainingWeight = 0;
    for (const double weight : weights)
        remainingWeight += weight;

    // Each pass fixes the columns whose share falls below the minimum, taking them out at once.
    bool fixedAny = true;
    // Repeated because fixing a later column shrinks the share of one already passed. For 1024 px
    // and weights 1, 1, 8 there are 1000 px to share: the first gets 100 and is fixed at 240, the
    // second then gets 760 / 9 and is fixed too, and the third takes the remaining 520. Another
    // pass runs only after one that fixed a column, so the loop ends.
    while (fixedAny) {
        fixedAny = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed[i])
                continue;
            const double share = remainingWeight > 0 ? weights[i] * remainingWidth / remainingWeight
                                                     : remainingWidth / double(n);
            if (share < kCreatorColumnMinWidth) {
                fixed[i] = true;
                widths[i] = kCreatorColumnMinWidth;
                remainingWidth -= kCreatorColumnMinWidth;
                remainingWeight -= weights[i];
                fixedAny = true;
            }
        }
        // True for an empty list as well. Past the loop at least one column is unfixed, so the
        // division by `unfixed` below has no zero divisor.
        if (std::all_of(fixed.begin(), fixed.end(), [](bool f) { return f; }))
            return widths;
    }
    const auto unfixed = std::count(fixed.begin(), fixed.end(), false);
    for (qsizetype i = 0; i < n; ++i) {
        if (!fixed[i])
            widths[i] = remainingWeight > 0 ? weights[i] * remainingWidth / remainingWeight
                                            : remainingWidth / double(unfixed);
    }
    return widths;
}

QList<double> creatorScrollColumnWidths(double width, const QList<double> &weights)
{
    // The 480 px cap holds for the average column, not for a heavy one: at 1200 px with weights 1
    // and 3 the base is 400 and the average weight 2, giving 200, raised to 240, and 600.
    const double base = std::max(std::min(width / 3, kCreatorColumnScrollMaxWidth), kCreatorColumnMinWidth);
    double sum = 0;
    for (const double weight : weights)
        sum += weight;
    const double average = weights.isEmpty() ? 1 : sum / double(weights.size());
    QList<double> widths;
    widths.reserve(weights.size());
    for (const double weight : weights)
        widths.push_back(std::max(kCreatorColumnMinWidth, weight * base / average));
    return widths;
}

QList<double> creatorScrollItemExtents(const QList<double> &widths)
{
    QList<double> extents;
    extents.reserve(widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i)
        extents.push_back(widths[i] + (i + 1 < widths.size() ? kCreatorColumnDividerWidth : 0));
    return extents;
}

// Each offset is the sum of the extents before it: 312 and 400 give 0 and 312. The total is not
// part of the result.
QList<double> creatorPrefixOffsets(const QList<double> &extents)
{
    QList<double> offsets;
    offsets.reserve(extents.size());
    double running = 0;
    for (const double extent : extents) {
        offsets.push_back(running);
        running += extent;
    }
    return offsets;
}

std::optional<QList<double>> creatorColumnWeightsForDelta(int divider, const QList<double> &weights,
                                                          const QList<double> &widths, double delta)
{
    if (divider < 0 || divider + 1 >= weights.size() || divider + 1 >= widths.size())
        return std::nullopt;
    const double a = widths[divider];
    const double b = widths[divider + 1];
    // Not std::clamp: with two columns already below the minimum the bounds cross.
    const double moved = std::min(std::max(delta, kCreatorColumnMinWidth - a), b - kCreatorColumnMinWidth);
    if (a + b <= 0)
        return std::nullopt;
    QList<double> result = weights;
    const double sum = weights[divider] + weights[divider + 1];
    // The pair's weight is split in proportion to the new widths, so the other columns keep
    // theirs. Widths 300 and 400 with weights 3 and 4, moved by 100, give 4 and 3; a delta of 500
    // is cut to 160 and gives 4.6 and 2.4.
    result[divider] = (a + moved) * sum / (a + b);
    result[divider + 1] = sum * (b - moved) / (a + b);
    return result;
}

double creatorColumnTabWidth(double stripWidth, int count)
{
    if (!std::isfinite(stripWidth) || count <= 0)
        return kCreatorColumnTabMinWidth;
    // Four tabs in 300 px would get 75 each, so they take 88 and together outgrow the strip.
    return std::max(stripWidth / count, kCreatorColumnTabMinWidth);
}

std::optional<double> creatorRevealScrollOffset(double start, double width, double offset, double viewport,
                                                double maxOffset)
{
    if (start >= offset && start + width <= offset + viewport)
        return std::nullopt;
    double target = start;
    // An item at 500, 240 wide, in a 600 px viewport at offset 0 moves the scroll to 140, just
    // enough to show its right edge.
    if (start >= offset && width <= viewport)
        target = start + width - viewport;
    // The upper bound is raised to 0 because std::clamp needs ordered bounds.
    return std::clamp(target, 0.0, std::max(maxOffset, 0.0));
}

} // namespace orvel
