#pragma once

#include "domain/document/document_text_format.h"
#include "editor/controller/editor_editing_value.h"

#include <QString>
#include <optional>

namespace orvel {

// A Markdown-style span that ends at the caret: [start, end) with its delimiters, the
// content between them, and either a mark or a link address.
struct EditorInlineMarkdownMatch {
    int start = 0;
    int end = 0;
    int contentStart = 0;
    int contentEnd = 0;
    std::optional<DocumentTextMark> mark{};
    std::optional<QString> link{};

    bool operator==(const EditorInlineMarkdownMatch &other) const = default;
};

struct EditorInlineMarkdownRewrite {
    QString text;
    DocumentTextFormat format;
    int caret = 0;
};

struct EditorCellMarkdownResult {
    DocumentTextFormat format;
    EditorEditingValue value;
};

// "**", "~~", "*" or "_" around a word, or "[label](address)" with a safe address,
// closed exactly at the caret; only the text before the caret is read.
std::optional<EditorInlineMarkdownMatch> matchInlineMarkdownBeforeCaret(const QString &text, int caret);
// Removes the delimiters and marks or links the content; nothing when the result would
// not be a valid format. `lineOffset` is added to every offset of the match.
std::optional<EditorInlineMarkdownRewrite> applyInlineMarkdown(const QString &text, const DocumentTextFormat &format,
                                                               const EditorInlineMarkdownMatch &match,
                                                               int lineOffset = 0);
// One typed character in a table cell: a heading or quote prefix at the start of the
// cell, or inline Markdown in the caret's line.
std::optional<EditorCellMarkdownResult> applyTypedCellMarkdown(const EditorEditingValue &previous,
                                                               const EditorEditingValue &next,
                                                               const DocumentTextFormat &format);

} // namespace orvel
