#pragma once

#include "core/utils/enum_table.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"

#include <QString>
#include <optional>

namespace orvel {

enum class TextDocumentBlockType { paragraph, todo };

template <>
struct EnumTable<TextDocumentBlockType> {
    static constexpr EnumEntry<TextDocumentBlockType> entries[] = {
        {TextDocumentBlockType::paragraph, u"paragraph"},
        {TextDocumentBlockType::todo, u"todo"},
    };
};

// One rich-text block of a note column, optionally carrying a table.
class TextDocumentBlock {
public:
    // FormatError "Document content is invalid or unsupported." for a bad id, a
    // negative depth, a completed paragraph, a table on a to-do, a format that does
    // not fit the text or a table over the storage budget. The instant is kept in UTC.
    TextDocumentBlock(QString id, int depth, QString text, TextDocumentBlockType type, bool completed,
                      const Instant &createdAt, DocumentTextFormat format = {},
                      std::optional<DocumentTable> tableData = std::nullopt);

    const QString &id() const { return _id; }
    int depth() const { return _depth; }
    const QString &text() const { return _text; }
    TextDocumentBlockType type() const { return _type; }
    bool completed() const { return _completed; }
    const Instant &createdAt() const { return _createdAt; }
    const DocumentTextFormat &format() const { return _format; }
    const std::optional<DocumentTable> &tableData() const { return _tableData; }

    Json toJson() const;
    static TextDocumentBlock fromJson(const Json &value);

    // Equal blocks write the same JSON.
    bool operator==(const TextDocumentBlock &other) const = default;

private:
    QString _id;
    int _depth;
    QString _text;
    TextDocumentBlockType _type;
    bool _completed;
    Instant _createdAt;
    DocumentTextFormat _format;
    std::optional<DocumentTable> _tableData;
};

// An id of a note content: 1 to 256 code units, no space and no control character.
bool isTextDocumentIdentity(const QString &id);

// The one message of every refused note content.
FormatError textDocumentContentError();

} // namespace orvel
