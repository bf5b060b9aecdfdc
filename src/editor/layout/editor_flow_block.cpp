/*
 * Checks a block's height and break offsets on construction and throws at the first broken rule,
 * with the block's key in the message.
 */
#include "editor/layout/editor_flow_block.h"

#include "editor/layout/editor_page_plan_errors.h"

#include <cmath>
#include <utility>

namespace orvel {

EditorFlowBlock::EditorFlowBlock(int key, double height, QList<double> breakOffsets)
    : _key(key), _height(height), _breakOffsets(std::move(breakOffsets))
{
    const auto refuse = [key](const char *rule) {
        throw EditorPagePlanInputException(QStringLiteral("Block ") + QString::number(key) +
                                           QString::fromLatin1(rule));
    };
    if (!std::isfinite(_height) || !(_height > 0))
        refuse(" height must be finite and positive.");
    if (_breakOffsets.isEmpty())
        refuse(" must have at least one visual break offset.");
    // Starting at 0 makes the first offset positive by the same test that refuses repeats such as
    // 10, 10.
    double previous = 0;
    for (const double offset : std::as_const(_breakOffsets)) {
        if (!std::isfinite(offset) || !(offset > previous))
            refuse(" break offsets must be finite, positive, and strictly sorted.");
        if (offset > _height)
            refuse(" break offsets cannot exceed its height.");
        previous = offset;
    }
    // Compared without tolerance: a height of 30 needs a last offset of exactly 30, so callers
    // should pass the same double for both.
    if (_breakOffsets.last() != _height)
        refuse(" break offsets must end at its exact height.");
}

} // namespace orvel
