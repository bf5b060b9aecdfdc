#pragma once

#include "editor/layout/editor_text_style.h"

#include <QList>
#include <QString>

namespace orvel {

// Styled text as a tree: a run's own text comes before its children's, each child
// inheriting the run's style.
struct EditorTextSpan {
    QString text{};
    EditorTextStyle style{};
    QList<EditorTextSpan> children{};

    // Own text and all descendants' text in order.
    QString toPlainText() const;

    bool operator==(const EditorTextSpan &other) const = default;
};

} // namespace orvel
