#pragma once

#include "features/shared/widgets/summary_strip/summary_strip_item.h"

#include <QWidget>

class QLabel;

namespace orvel {

// One cell of a summary strip: the icon beside the caption above the figure. A compact cell
// (in adaptive rows) shows the bare icon and its texts whole, since its row was sized to
// them; a full cell sets the icon on a tinted square and cuts each text with an ellipsis.
class SummaryStripCell : public QWidget {
public:
    SummaryStripCell(const SummaryStripItem &item, bool compact, QWidget *parent = nullptr);

    bool compact() const { return _compact; }
    QLabel *labelText() const { return _label; }
    QLabel *valueText() const { return _value; }

    // The wider of the caption and the figure on one line in this cell's fonts, in whole
    // pixels rounded up, for a cell drawn with `base`.
    static int textWidth(const SummaryStripItem &item, const QFont &base);

private:
    bool _compact;
    QLabel *_label;
    QLabel *_value;
};

} // namespace orvel
