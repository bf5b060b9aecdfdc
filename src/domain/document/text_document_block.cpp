/*
 * Builds immutable note blocks, checking every rule in the constructor before the shared body is
 * created. JSON decoding checks the shape and value ranges, then goes through the same
 * constructor, so a decoded block meets the same rules as one built directly. Since the body is
 * const and shared, a changed block is always a new one, which lets identity of the pointer stand
 * for equality.
 */
#include "domain/document/text_document_block.h"

#include "core/errors/errors.h"
#include "domain/document/document_identity.h"
#include "domain/document/document_json.h"

#include <climits>

namespace orvel {

bool isTextDocumentIdentity(const QString &id)
{
    return !id.isEmpty() && id.size() <= 256 && hasNoSpaceOrControl(id);
}

FormatError textDocumentContentError()
{
    return FormatError(QStringLiteral("Document content is invalid or unsupported."));
}

TextDocumentBlock::TextDocumentBlock(QString id, int depth, QString text, TextDocumentBlockType type, bool completed,
                                     const Instant &createdAt, DocumentTextFormat format,
                                     std::optional<DocumentTable> tableData)
{
    // Completion belongs to to-dos and tables to paragraphs, so the type decides which of the two
    // extras is allowed.
    if (!isTextDocumentIdentity(id) || depth < 0 || (type == TextDocumentBlockType::paragraph && completed)
        || (tableData && type != TextDocumentBlockType::paragraph))
        throw textDocumentContentError();
    try {
        format.validateForText(text);
        // Called only for the error it throws when the table cannot be stored; the value itself is
        // discarded.
        if (tableData)
            tableData->toDatabaseValue();
    } catch (const FormatError &) {
        // Replaces the format's or table's own message so that callers see one error for every
        // refused block.
        throw textDocumentContentError();
    }
    // Built last, after all checks have read the arguments, because the moves empty them.
    _d = std::make_shared<const Data>(Data{std::move(id), depth, std::move(text), type, completed, createdAt.toUtc(),
                                           std::move(format), std::move(tableData)});
}

Json TextDocumentBlock::toJson() const
{
    // These eight keys must stay in step with the exact set fromJson requires; a block without a
    // table still writes table_data, as null.
    Json map = Json::object();
    map["id"] = jsonString(_d->id);
    map["depth"] = _d->depth;
    map["text"] = jsonString(_d->text);
    map["type"] = jsonString(toCode(_d->type));
    map["completed"] = _d->completed;
    map["created_at"] = jsonString(_d->createdAt.toIsoString());
    map["format"] = _d->format.toJson();
    map["table_data"] = _d->tableData ? _d->tableData->toJson() : Json(nullptr);
    return map;
}

TextDocumentBlock TextDocumentBlock::fromJson(const Json &value)
{
    if (!jsonHasExactKeys(value, {"id", "depth", "text", "type", "completed", "created_at", "format", "table_data"})
        || !value["id"].is_string() || !value["text"].is_string() || !value["completed"].is_boolean()
        || !value["created_at"].is_string() || !value["type"].is_string())
        throw textDocumentContentError();
    const std::optional<qint64> depth = jsonInteger(value["depth"]);
    const std::optional<TextDocumentBlockType> type = fromCode<TextDocumentBlockType>(jsonQString(value["type"]));
    // Bounded to int before the cast below, so a huge depth is refused and not wrapped into a
    // valid one.
    if (!depth || *depth < 0 || *depth > INT_MAX || !type)
        throw textDocumentContentError();
    const QString createdAtText = jsonQString(value["created_at"]);
    const std::optional<Instant> createdAt = Instant::tryParse(createdAtText);
    // Only the exact UTC spelling that toIsoString writes is accepted, so reading a block and
    // writing it again leaves its created_at text unchanged.
    if (!createdAt || !createdAt->isUtc() || createdAt->toIsoString() != createdAtText)
        throw textDocumentContentError();
    const QString text = jsonQString(value["text"]);
    // The text is decoded first because the format is read against it.
    DocumentTextFormat format = DocumentTextFormat::fromJson(value["format"], text, true);
    std::optional<DocumentTable> table;
    if (!value["table_data"].is_null())
        table = DocumentTable::fromJson(value["table_data"]);
    // Id rules, a completed paragraph and a table on a to-do are left for the constructor to
    // refuse.
    return TextDocumentBlock(jsonQString(value["id"]), static_cast<int>(*depth), text, *type,
                             value["completed"].get<bool>(), *createdAt, std::move(format), std::move(table));
}

} // namespace orvel
