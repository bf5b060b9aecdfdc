/*
 * Turns an index outside a list into a RangeError that says which bound it broke.
 */
#include "editor/viewport/editor_layout_index.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

void checkEditorLayoutIndex(qsizetype index, qsizetype length, const QString &name)
{
    if (index >= 0 && index < length)
        return;
    const QString value = QString::number(index);
    QString reason;
    // Tested first, so -1 in an empty list counts as negative; 5 with length 5 gives "index should
    // be less than 5".
    if (index < 0)
        reason = u"index must not be negative"_s;
    else if (length == 0)
        reason = u"no indices are valid"_s;
    else
        reason = u"index should be less than "_s + QString::number(length);
    throw RangeError(u"Index out of range: "_s + reason + u": "_s + value, name, value);
}

} // namespace orvel
