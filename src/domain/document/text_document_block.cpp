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
    : _id(std::move(id)), _depth(depth), _text(std::move(text)), _type(type), _completed(completed),
      _createdAt(createdAt.toUtc()), _format(std::move(format)), _tableData(std::move(tableData))
{
    if (!isTextDocumentIdentity(_id) || _depth < 0 || (_type == TextDocumentBlockType::paragraph && _completed)
        || (_tableData && _type != TextDocumentBlockType::paragraph))
        throw textDocumentContentError();
    try {
        _format.validateForText(_text);
        if (_tableData)
            _tableData->toDatabaseValue();
    } catch (const FormatError &) {
        throw textDocumentContentError();
    }
}

Json TextDocumentBlock::toJson() const
{
    Json map = Json::object();
    map["id"] = jsonString(_id);
    map["depth"] = _depth;
    map["text"] = jsonString(_text);
    map["type"] = jsonString(toCode(_type));
    map["completed"] = _completed;
    map["created_at"] = jsonString(_createdAt.toIsoString());
    map["format"] = _format.toJson();
    map["table_data"] = _tableData ? _tableData->toJson() : Json(nullptr);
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
    if (!depth || *depth < 0 || *depth > INT_MAX || !type)
        throw textDocumentContentError();
    const QString createdAtText = jsonQString(value["created_at"]);
    const std::optional<Instant> createdAt = Instant::tryParse(createdAtText);
    if (!createdAt || !createdAt->isUtc() || createdAt->toIsoString() != createdAtText)
        throw textDocumentContentError();
    const QString text = jsonQString(value["text"]);
    DocumentTextFormat format = DocumentTextFormat::fromJson(value["format"], text, true);
    std::optional<DocumentTable> table;
    if (!value["table_data"].is_null())
        table = DocumentTable::fromJson(value["table_data"]);
    return TextDocumentBlock(jsonQString(value["id"]), static_cast<int>(*depth), text, *type,
                             value["completed"].get<bool>(), *createdAt, std::move(format), std::move(table));
}

} // namespace orvel
