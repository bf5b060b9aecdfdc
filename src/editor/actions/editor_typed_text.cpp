/*
 * Judges from a key event's modifiers and from every code point of its text whether the press
 * inserts text.
 */
#include "editor/actions/editor_typed_text.h"

#include <QKeyEvent>
#include <algorithm>

namespace orvel {

bool keyTypesText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool altGr = modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
    if ((modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !altGr)
        return false;
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        // isPrint refuses format characters such as the zero-width joiner U+200D, so their
        // category lets them in separately.
        return QChar::isPrint(codePoint) || QChar::category(codePoint) == QChar::Other_Format;
    });
}

} // namespace orvel
