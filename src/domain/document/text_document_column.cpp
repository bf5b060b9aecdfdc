/*
 * Validates a column and converts it to and from JSON. Reading checks the shape of the JSON, lets
 * each block parse itself, and then goes through the same constructor as direct creation, so the
 * id and weight rules are stated once.
 */
#include "domain/document/text_document_column.h"

#include "domain/document/document_json.h"

#include <cmath>

namespace orvel {

TextDocumentColumn::TextDocumentColumn(QString id, double weight, QList<TextDocumentBlock> blocks)
    : _id(std::move(id)), _weight(weight), _blocks(std::move(blocks))
{
    // The finite test is needed beside the comparison: NaN <= 0 is false and infinity is above 0,
    // so the comparison alone would let both through.
    if (!isTextDocumentIdentity(_id) || !std::isfinite(_weight) || _weight <= 0)
        throw textDocumentContentError();
}

Json TextDocumentColumn::toJson() const
{
    Json blocks = Json::array();
    for (const TextDocumentBlock &block : _blocks)
        blocks.push_back(block.toJson());
    Json map = Json::object();
    map["id"] = jsonString(_id);
    map["weight"] = _weight;
    map["blocks"] = std::move(blocks);
    return map;
}

TextDocumentColumn TextDocumentColumn::fromJson(const Json &value)
{
    // The key check stands first so that the lookups by name after it run only once the three keys
    // are known to be there.
    if (!jsonHasExactKeys(value, {"id", "weight", "blocks"}) || !value["id"].is_string()
        || !value["weight"].is_number() || !value["blocks"].is_array())
        throw textDocumentContentError();
    QList<TextDocumentBlock> blocks;
    for (const Json &block : value["blocks"])
        blocks.push_back(TextDocumentBlock::fromJson(block));
    return TextDocumentColumn(jsonQString(value["id"]), value["weight"].get<double>(), std::move(blocks));
}

} // namespace orvel
