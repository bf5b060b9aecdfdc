#pragma once

#include <QList>

namespace orvel {

// One unit of pagination input: a block of a height and the offsets from its top at
// which a page may end inside it. The slice between two consecutive offsets (or
// between 0 and the first) never splits across pages.
class EditorFlowBlock {
public:
    // EditorPagePlanInputException unless the height is finite and positive and the
    // offsets are finite, positive, strictly increasing, within the height and end at it.
    EditorFlowBlock(int key, double height, QList<double> breakOffsets);

    int key() const { return _key; }
    double height() const { return _height; }
    const QList<double> &breakOffsets() const { return _breakOffsets; }

    bool operator==(const EditorFlowBlock &other) const = default;

private:
    int _key;
    double _height;
    QList<double> _breakOffsets;
};

} // namespace orvel
