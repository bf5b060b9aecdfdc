#pragma once

#include "domain/document/document_text_style.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_text_span.h"

namespace orvel {

class DocumentTextFormat;

// How a block's stored alignment lays its text out: start left, end right.
EditorTextAlign editorTextAlignFor(DocumentAlignment alignment);

// A cell's text style: the size and weight of its heading level (or of the header row) and
// its block's line height, everything else from `base`.
EditorTextStyle editorCellTextStyle(const EditorTextStyle &base, const DocumentTextFormat &format, bool header);

// A cell's styled text: one child per stretch of equal marks and inline style.
EditorTextSpan editorCellTextSpan(const QString &text, const DocumentTextFormat &format, const EditorTextStyle &style);

} // namespace orvel
