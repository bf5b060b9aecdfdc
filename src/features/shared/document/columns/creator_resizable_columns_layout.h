#pragma once

#include <QList>
#include <optional>

namespace orvel {

// The geometry of a document's columns, apart from any widget: which arrangement a width
// gives, how wide each column stands and how a divider drag re-divides two weights.
inline constexpr double kCreatorColumnMinWidth = 240;
inline constexpr double kCreatorColumnDividerWidth = 12;
inline constexpr double kCreatorColumnsWideFrom = 800;
inline constexpr int kCreatorColumnsSideBySideMax = 8;
inline constexpr double kCreatorColumnScrollMaxWidth = 480;
inline constexpr double kCreatorColumnTabStripHeight = 48;
inline constexpr double kCreatorColumnTabMinWidth = 88;
inline constexpr double kCreatorColumnKeyboardStep = 24;

enum class CreatorColumnsArrangement {
    empty,      // no column: an empty box
    sideBySide, // every column in the width, with dividers
    scrolling,  // columns of a third of the width (240 to 480 px) in a horizontal scroll
    single,     // one column fills a narrow space
    tabs,       // a strip of tabs above the active column
};

// An infinite width stands for an unbounded space.
CreatorColumnsArrangement creatorColumnsArrangementFor(double width, int count);

// Exactly `count` weights: a missing, infinite, NaN or non-positive one counts as 1.
QList<double> sanitizeCreatorColumnWeights(const QList<double> &weights, int count);
// Same length and pairwise equal; a NaN makes them differ.
bool sameCreatorColumnWeights(const QList<double> &a, const QList<double> &b);

// Side by side: the width less the dividers shared by weight, no column below 240 px.
QList<double> creatorSideBySideColumnWidths(double width, const QList<double> &weights);
// Scrolling: an average column is a third of the width, between 240 and 480 px.
QList<double> creatorScrollColumnWidths(double width, const QList<double> &weights);
// Each column's width with the divider to its right (the last has none).
QList<double> creatorScrollItemExtents(const QList<double> &widths);
QList<double> creatorPrefixOffsets(const QList<double> &extents);

// The weights after divider `divider` moved by `delta` px from the given widths: the two
// neighbours keep their summed weight and neither goes below 240 px. None for a divider that
// has no two columns or columns without width.
std::optional<QList<double>> creatorColumnWeightsForDelta(int divider, const QList<double> &weights,
                                                          const QList<double> &widths, double delta);

// A tab of a strip this wide: an equal share, at least 88 px (88 when unbounded).
double creatorColumnTabWidth(double stripWidth, int count);

// Where a scroll must go to show the item [start, start + width], or none when it is fully
// visible: its right edge at the viewport's when it lies to the right and fits, else its start.
std::optional<double> creatorRevealScrollOffset(double start, double width, double offset, double viewport,
                                                double maxOffset);

} // namespace orvel
