/*
 * Pairs an ordered list of blocks with a weight and converts both to and from JSON. Reading checks
 * the exact keys, lets each block check itself and leaves the weight to the constructor, so every
 * refusal ends in an exception.
 */
#include "domain/document/document_revision_column.h"

#include "domain/document/document_json.h"

#include <cmath>

namespace orvel {

DocumentRevisionColumn::DocumentRevisionColumn(QList<DocumentRevisionBlock> blocks, double weight)
    : _blocks(std::move(blocks)), _weight(weight)
{
    // The finiteness test is needed for NaN, which compares false with "<= 0" and would otherwise
    // pass.
    if (!std::isfinite(_weight) || _weight <= 0)
        throw documentRevisionError();
}

Json DocumentRevisionColumn::toJson() const
{
    Json blocks = Json::array();
    for (const DocumentRevisionBlock &block : _blocks)
        blocks.push_back(block.toJson());
    Json map = Json::object();
    map["weight"] = _weight;
    map["blocks"] = std::move(blocks);
    return map;
}

DocumentRevisionColumn DocumentRevisionColumn::fromJson(const Json &value, bool allowTables)
{
    if (!jsonHasExactKeys(value, {"weight", "blocks"}) || !value["weight"].is_number() || !value["blocks"].is_array())
        throw documentRevisionError();
    QList<DocumentRevisionBlock> blocks;
    for (const Json &block : value["blocks"])
        blocks.push_back(DocumentRevisionBlock::fromJson(block, allowTables));
    return DocumentRevisionColumn(std::move(blocks), value["weight"].get<double>());
}

} // namespace orvel
