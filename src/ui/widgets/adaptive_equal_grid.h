#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace orvel {

enum class AdaptiveLastRowPolicy {
    start,         // a short last row keeps the normal cell width, aligned to the start
    stretchSingle, // a last row with one lone item gives it the full width
};

// The columns and the width of every cell of an equal grid at a width.
struct AdaptiveGridPlan {
    int columns = 1;
    std::vector<double> cellWidths;

    static AdaptiveGridPlan forWidth(int itemCount, double maxWidth, double minItemExtent, int maxColumns,
                                     double spacing, AdaptiveLastRowPolicy lastRowPolicy);
};

// A wrapping grid of equal-width cells: as many columns as fit at the smallest cell width, up
// to `maxColumns`. Cells are built again whenever the column count changes, since a cell may
// lay itself out by it.
class AdaptiveEqualGrid : public QWidget {
public:
    using CellBuilder = std::function<QWidget *(int index, int columns)>;

    struct Options {
        double minItemExtent = 350;
        int maxColumns = 2;
        double spacing = 0;
        double runSpacing = 0;
        AdaptiveLastRowPolicy lastRowPolicy = AdaptiveLastRowPolicy::start;
    };

    AdaptiveEqualGrid(Options options, CellBuilder cellBuilder, QWidget *parent = nullptr);

    void setItemCount(int itemCount);
    int columns() const { return _columns; }
    const std::vector<QWidget *> &cells() const { return _cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the cells at `width`; returns the height they need.
    int _place(int width, bool move) const;
    void _rebuild(int columns);
    void _relayout();

    Options _options;
    CellBuilder _cellBuilder;
    int _itemCount = 0;
    int _columns = 0;
    std::vector<QWidget *> _cells;
};

} // namespace orvel
