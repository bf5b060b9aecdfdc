#pragma once

#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/widgets/summary_strip/summary_strip_item.h"

#include <vector>

class QScrollArea;

namespace orvel {

class SummaryStripCell;

namespace detail {
class DividedPanel;
}

// A card of labelled figures. In one fixed row the cells share the width equally, each at
// least `minCellWidth` wide, and the row scrolls sideways when they do not fit; in adaptive
// rows each cell is as wide as its texts (at least `minCellWidth`), the cells are packed into
// rows in order and every row shares its spare width among its cells. Adaptive rows without
// items show nothing. Items that differ from the shown ones only in their figures keep the cells.
class SummaryStrip : public DashboardCard {
public:
    struct Options {
        double rowHeight = 56;      // the fixed row's height; each adaptive row's smallest height
        double minCellWidth = 118;
        bool adaptive = false;
    };

    explicit SummaryStrip(Options options, QWidget *parent = nullptr);

    void setItems(std::vector<SummaryStripItem> items);

    // The cells in item order.
    const std::vector<SummaryStripCell *> &cells() const { return _cells; }
    // The fixed row's scroll area and the row inside it; null in adaptive rows.
    QScrollArea *scrollArea() const { return _scroll; }
    QWidget *fixedRow() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _measure();
    void _relayout();
    // Places the cells at `width` when `move`; returns the strip's height there.
    int _placeFixed(int width, bool move) const;
    int _placeAdaptive(int width, bool move) const;

    Options _options;
    std::vector<SummaryStripItem> _items;
    std::vector<int> _textWidths;
    std::vector<SummaryStripCell *> _cells;
    QScrollArea *_scroll = nullptr;
    detail::DividedPanel *_panel; // holds the cells and draws the dividers between them
};

} // namespace orvel
