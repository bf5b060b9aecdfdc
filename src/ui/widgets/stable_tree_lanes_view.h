#pragma once

#include "ui/widgets/stable_tree_lanes.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvel {

// A tree of items shown as rows (see `StableTreeProjection`): an item with children spans
// the full width, runs of leaves share rows of `laneCount` equal columns `laneGap` apart. A
// row widget is built once per identity and depth and kept while both stay, since the row
// builder indents by depth. The controller, when given, learns the row of every item after
// each change.
class StableTreeLanesView : public QWidget {
public:
    using RowBuilder = std::function<QWidget *(const QString &identity, int depth)>;
    using ChildrenOf = std::function<std::vector<QString>(const QString &identity)>;
    using Row = StableTreeRow<QString, QString>;

    struct Options {
        int laneCount = 2;
        double laneGap = 12;
        double rowSpacing = 4;
        double blockSpacing = 10;
    };

    StableTreeLanesView(Options options, ChildrenOf childrenOf, RowBuilder rowBuilder,
                        StableSliverTreeLanesController<QString> *controller = nullptr, QWidget *parent = nullptr);

    void setRoots(const std::vector<QString> &roots);

    const std::vector<Row> &rows() const { return _rows; }
    QWidget *itemWidget(const QString &identity) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QString _widgetKey(const StableTreeCell<QString> &cell);
    int _place(int width, bool move) const;

    Options _options;
    StableTreeProjection<QString, QString> _projection;
    RowBuilder _rowBuilder;
    StableSliverTreeLanesController<QString> *_controller;
    std::vector<Row> _rows;
    QHash<QString, QWidget *> _widgets; // by `_widgetKey`
};

} // namespace orvel
