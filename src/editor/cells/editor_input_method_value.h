#pragma once

#include "editor/controller/editor_editing_value.h"

#include <QRectF>
#include <QVariant>
#include <Qt>

class QInputMethodEvent;

namespace orvel {

// The editing value after text arrives from the input method or the keyboard: the committed
// text replaces the open composition (or else the selection, widened by the event's
// replacement range), and a new preedit text stands after it as the composing range.
EditorEditingValue editorValueAfterInputMethodEvent(const EditorEditingValue &value, const QInputMethodEvent &event);
EditorEditingValue editorValueAfterTypedText(const EditorEditingValue &value, const QString &text);

// What a cell editor answers the input method about its value; `cursorRect` is the caret in
// the editor widget's coordinates.
QVariant editorInputMethodQuery(const EditorEditingValue &value, Qt::InputMethodQuery query, const QRectF &cursorRect);

} // namespace orvel
