#pragma once

#include "core/utils/enum_table.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/document/document_table.h"
#include "domain/document/document_text_format.h"

#include <QString>
#include <memory>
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

// One rich-text block of a note column, optionally carrying a table. Copies share one
// immutable body, so copying a long note's blocks copies pointers, and two copies of one
// block compare equal without reading their text.
class TextDocumentBlock {
public:
    // FormatError "Document content is invalid or unsupported." for a bad id, a
    // negative depth, a completed paragraph, a table on a to-do, a format that does
    // not fit the text or a table over the storage budget. The instant is kept in UTC.
    TextDocumentBlock(QString id, int depth, QString text, TextDocumentBlockType type, bool completed,
                      const Instant &createdAt, DocumentTextFormat format = {},
                      std::optional<DocumentTable> tableData = std::nullopt);
    // A moved-from block keeps its body, so no block is ever left empty.
    TextDocumentBlock(const TextDocumentBlock &) = default;
    TextDocumentBlock &operator=(const TextDocumentBlock &) = default;

    const QString &id() const { return _d->id; }
    int depth() const { return _d->depth; }
    const QString &text() const { return _d->text; }
    TextDocumentBlockType type() const { return _d->type; }
    bool completed() const { return _d->completed; }
    const Instant &createdAt() const { return _d->createdAt; }
    const DocumentTextFormat &format() const { return _d->format; }
    const std::optional<DocumentTable> &tableData() const { return _d->tableData; }

    Json toJson() const;
    static TextDocumentBlock fromJson(const Json &value);

    // Whether both are copies of one block: then they are equal without a look inside.
    bool isSharedWith(const TextDocumentBlock &other) const { return _d == other._d; }
    // Equal blocks write the same JSON.
    bool operator==(const TextDocumentBlock &other) const { return isSharedWith(other) || *_d == *other._d; }

private:
    struct Data {
        QString id;
        int depth;
        QString text;
        TextDocumentBlockType type;
        bool completed;
        Instant createdAt;
        DocumentTextFormat format;
        std::optional<DocumentTable> tableData;

        bool operator==(const Data &other) const = default;
    };

    std::shared_ptr<const Data> _d;
};

// An id of a note content: 1 to 256 code units, no space and no control character.
bool isTextDocumentIdentity(const QString &id);

// The one message of every refused note content.
FormatError textDocumentContentError();

} // namespace orvel
