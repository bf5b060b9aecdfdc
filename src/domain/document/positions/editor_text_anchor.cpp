/*
 * Converts text anchors to and from a three-key JSON object, and supplies the strict integer and
 * map-size readers that position decoding relies on. An anchor is keyed by either a task id or a
 * block id, and the two factories set one and leave the other empty. Decoding checks the shape
 * first, then the shared numbers, then whichever id is present.
 */
#include "domain/document/positions/editor_text_anchor.h"

#include <algorithm>
#include <climits>

namespace orvel {

bool isValidPortableIdentity(const QString &identity)
{
    if (identity.isEmpty() || identity.size() > 256)
        return false;
    return std::none_of(identity.begin(), identity.end(), [](QChar c) {
        const char16_t unit = c.unicode();
        return c.isSpace() || unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F);
    });
}

namespace position_json {

std::optional<qint64> integer(const Json &value)
{
    // Unsigned values are read as such first, because one above LLONG_MAX would not fit the signed
    // result; it gives nothing instead of wrapping to a negative number.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(LLONG_MAX)
                   ? std::optional<qint64>(static_cast<qint64>(value.get<std::uint64_t>()))
                   : std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

bool isMapOfSize(const Json &value, std::size_t size) { return value.is_object() && value.size() == size; }

} // namespace position_json

EditorTextAnchor EditorTextAnchor::forTask(qint64 taskId, qint64 createdAtUs, int offset)
{
    EditorTextAnchor anchor;
    anchor._taskId = taskId;
    anchor._createdAtUs = createdAtUs;
    anchor._offset = offset;
    return anchor;
}

EditorTextAnchor EditorTextAnchor::forBlock(QString blockId, qint64 createdAtUs, int offset)
{
    EditorTextAnchor anchor;
    anchor._blockId = std::move(blockId);
    anchor._createdAtUs = createdAtUs;
    anchor._offset = offset;
    return anchor;
}

Json EditorTextAnchor::toJson() const
{
    Json map = Json::object();
    // The task id decides which key is written, so the object has exactly the three keys that
    // fromJson demands.
    if (_taskId)
        map["task_id"] = *_taskId;
    else
        map["block_id"] = jsonString(_blockId.value_or(QString()));
    map["created_at_us"] = _createdAtUs;
    map["offset"] = _offset;
    return map;
}

std::optional<EditorTextAnchor> EditorTextAnchor::fromJson(const Json &value)
{
    // With two of the three keys fixed here, the remaining one can only be a single id key; an
    // object carrying both ids has four keys and is refused.
    if (!position_json::isMapOfSize(value, 3) || !value.contains("created_at_us") || !value.contains("offset"))
        return std::nullopt;
    const std::optional<qint64> createdAtUs = position_json::integer(value["created_at_us"]);
    const std::optional<qint64> offset = position_json::integer(value["offset"]);
    // The upper bound makes the later narrowing to int lossless.
    if (!createdAtUs || !offset || *offset < 0 || *offset > INT_MAX)
        return std::nullopt;
    // A task_id that is not an integer falls past this branch and ends as nothing, since no
    // block_id can be beside it.
    if (value.contains("task_id") && position_json::integer(value["task_id"])) {
        const qint64 taskId = *position_json::integer(value["task_id"]);
        if (taskId <= 0)
            return std::nullopt;
        return forTask(taskId, *createdAtUs, static_cast<int>(*offset));
    }
    if (value.contains("block_id") && value["block_id"].is_string()) {
        const QString blockId = jsonText(value["block_id"].get<std::string>());
        if (isValidPortableIdentity(blockId))
            return forBlock(blockId, *createdAtUs, static_cast<int>(*offset));
    }
    return std::nullopt;
}

} // namespace orvel
