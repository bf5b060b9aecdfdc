#pragma once

#include "editor/layout/editor_visual_line.h"

#include <QList>
#include <optional>

namespace orvel {

class EditorTextParagraph;

// Measures the visual lines of a laid-out paragraph a bounded step at a time, so a long
// paragraph can be spread over frames. A paragraph of n lines takes 3n + 2 steps (the last
// answers true), an empty one a single step. The paragraph must stay laid out and
// unchanged until the preparation has finished. Every refusal is a StateError thrown
// from the step that finds it; no partial result is kept.
class EditorVisualLinePreparation {
public:
    explicit EditorVisualLinePreparation(const EditorTextParagraph &paragraph);

    // One step; true once finished, and at once on every later call.
    bool step();
    const QList<EditorVisualLine> &result() const;

private:
    enum class Phase { begin, starts, checks, lines, finish, done };

    void _begin();
    void _collectStart();
    void _checkStart();
    void _measureLine();

    const EditorTextParagraph &_paragraph;
    Phase _phase = Phase::begin;
    int _index = 0;
    QList<int> _starts;
    QList<EditorVisualLine> _lines;
    double _previousBottom = 0;
    std::optional<QList<EditorVisualLine>> _result;
};

// Runs a preparation to its end; never empty.
QList<EditorVisualLine> measureEditorVisualLines(const EditorTextParagraph &paragraph);

// Whether `offset` falls between the two halves of a surrogate pair of `text`.
bool splitsSurrogatePair(const QString &text, int offset);

} // namespace orvel
