#pragma once

#include "features/shared/document/columns/creator_resizable_columns_layout.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QScrollArea;
class QScrollBar;

namespace orvel {

class CreatorColumnDivider;
class CreatorColumnTab;

// The columns of one document: side by side with draggable dividers where they fit, in a
// horizontal scroll where they do not, and one at a time under a strip of tabs in a narrow
// space. It owns no document data: the parent gives the count, a builder of one column's
// content, the weights and the active column, and hears the weights after a resize and the
// tab the user chose; the view never changes the active column itself.
//
// A column's content is built once and moved between the arrangements, so it keeps its state;
// it is destroyed when it leaves the screen (an inactive tab, a column scrolled out of view),
// so whoever builds the columns keeps per-column data outside them.
class CreatorResizableColumns : public QWidget {
public:
    using ColumnBuilder = std::function<QWidget *(int index)>;

    struct Configuration {
        int columnCount = 0;
        QList<double> weights;
        int activeColumn = 0;
        // Raising it scrolls the active column into view again.
        int revealRequest = 0;
    };

    CreatorResizableColumns(Configuration configuration, ColumnBuilder builder,
                            std::function<void(const QList<double> &)> onWeightsChanged,
                            std::function<void(int)> onActiveColumnChanged, QWidget *parent = nullptr);
    ~CreatorResizableColumns() override;

    // A new configuration from the parent. Weights equal to the last ones, or any weights while
    // a divider is dragged with the count unchanged, leave the weights in force alone.
    void setConfiguration(Configuration configuration);
    const Configuration &configuration() const { return _configuration; }

    const QList<double> &weights() const { return _weights; }
    CreatorColumnsArrangement arrangement() const { return _arrangement; }
    // The content of column `index` while it is on screen, else null.
    QWidget *panel(int index) const;
    // The column widths of the last side-by-side or scrolling layout.
    const QList<double> &laidOutWidths() const { return _laidOutWidths; }
    int horizontalOffset() const;

    // The divider gestures; the dividers call them, tests may too.
    void startResize(int divider);
    void updateResize(double dx);
    void endResize();
    void cancelResize();
    void resizeFromKeyboard(int divider, double delta);
    void selectTab(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ActiveResize {
        int dividerIndex;
        QList<double> startWeights;
        QList<double> startWidths;
        double delta = 0;
    };
    enum class RevealSurface { none, columns, tabs };

    int _activeIndex() const;
    void _relayout();
    void _layoutRow(const QList<double> &widths, bool scrolling);
    void _layoutTabs();
    void _layoutSingle();
    void _mountIn(int index, QWidget *box);
    QWidget *_panelFor(int index);
    void _releaseUnmounted(const QList<int> &mounted);
    QWidget *_box(int index);
    CreatorColumnDivider *_divider(int index);
    void _dropUnused(const QList<int> &boxes, const QList<int> &dividers);
    void _setWeights(const QList<double> &weights);
    bool _isActiveColumnFullyVisible() const;
    void _maybeReveal(RevealSurface surface, bool preserveActiveVisibility = false);
    void _reveal(RevealSurface surface, int ticket);

    Configuration _configuration;
    ColumnBuilder _builder;
    std::function<void(const QList<double> &)> _onWeightsChanged;
    std::function<void(int)> _onActiveColumnChanged;

    QList<double> _weights;
    QList<double> _laidOutWidths;
    QList<double> _itemExtents;
    QList<double> _itemOffsets;
    std::optional<ActiveResize> _activeResize;
    CreatorColumnsArrangement _arrangement = CreatorColumnsArrangement::empty;
    std::optional<int> _revealedIndex;
    std::optional<int> _revealedRequest;
    std::optional<int> _revealedCount;
    std::optional<RevealSurface> _revealedSurface;
    int _revealTicket = 0;
    double _tabWidth = kCreatorColumnTabMinWidth;
    bool _layingOut = false;

    // The arrangements' frames; only the one in use is shown.
    QWidget *_horizontal;
    QWidget *_row;
    QScrollBar *_columnScroll;
    QWidget *_single;
    QWidget *_tabs;
    QScrollArea *_tabScroll;
    QWidget *_tabStrip;
    QWidget *_activeHost;

    std::map<int, QPointer<QWidget>> _panels;
    std::map<int, QPointer<QWidget>> _boxes;
    std::map<int, QPointer<QWidget>> _slots;
    std::map<int, QPointer<CreatorColumnDivider>> _dividers;
    QList<CreatorColumnTab *> _tabButtons;
};

} // namespace orvel
