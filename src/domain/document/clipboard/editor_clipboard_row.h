#pragma once

#include "domain/document/clipboard/editor_clipboard_table.h"
#include "domain/document/document_text_format.h"
#include "domain/models/creator/creator_idea_block_type.h"

#include <QString>
#include <optional>

namespace orvel {

struct EditorClipboardRowOptions {
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    // Relative to the shallowest copied row.
    int depth = 0;
    bool isCompleted = false;
    std::optional<EditorClipboardTable> table{};
};

// One copied row: a single line of text with its format, block kind, depth, completion and
// an optional table.
class EditorClipboardRow {
public:
    static constexpr int kMaxDepth = 100000;

    // FormatError, tested in this order: "Pano satır başlığı satır sonu içeremez.",
    // "Pano girintisi geçersiz.", "Paragraf tamamlanmış olamaz.", "Pano tablo bloğu
    // geçersiz.", then the format's own message when it does not fit the title.
    EditorClipboardRow(DocumentTextFormat textFormat, QString title, EditorClipboardRowOptions options = {});

    const QString &title() const { return _title; }
    const DocumentTextFormat &textFormat() const { return _textFormat; }
    CreatorIdeaBlockType blockType() const { return _options.blockType; }
    int depth() const { return _options.depth; }
    bool isCompleted() const { return _options.isCompleted; }
    const std::optional<EditorClipboardTable> &table() const { return _options.table; }

    bool operator==(const EditorClipboardRow &other) const;

private:
    DocumentTextFormat _textFormat;
    QString _title;
    EditorClipboardRowOptions _options;
};

size_t qHash(const EditorClipboardRow &row, size_t seed = 0);

} // namespace orvel
