/*
 * Creates, resolves and serialises text anchors. An anchor names its row by a task id or by a
 * block identity, together with the creation instant, and holds an offset within that row's title.
 * The two factories fill in one kind of identity each, and rowIndex and toJson tell the kinds
 * apart by whether the task id is set. Input from outside is checked in capture and fromJson,
 * before a factory is called.
 */
#include "editor/positions/editor_text_anchor.h"

#include "domain/document/document_text_boundary.h"
#include "editor/controller/editor_document_controller.h"

#include <algorithm>
#include <climits>

namespace orvel {

// The limit of 256 counts UTF-16 units. Whitespace and control characters are refused anywhere in
// the identity, not just at its ends.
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
    // Unsigned values come first because is_number_integer is true for them too, and reading one
    // above LLONG_MAX as signed would change its value. So 9223372036854775808 gives nothing, as
    // does a floating-point 5.0.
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

// Stores what it is given: the identity must already have passed isValidPortableIdentity, and the
// offset must already be in range.
EditorTextAnchor EditorTextAnchor::forBlock(QString blockId, qint64 createdAtUs, int offset)
{
    EditorTextAnchor anchor;
    anchor._blockId = std::move(blockId);
    anchor._createdAtUs = createdAtUs;
    anchor._offset = offset;
    return anchor;
}

std::optional<EditorTextAnchor> EditorTextAnchor::capture(const EditorDocumentController &controller, int offset)
{
    if (controller.rows().isEmpty() || offset < 0)
        return std::nullopt;
    const int index = controller.rowAtOffset(offset);
    const EditorRow &row = controller.rows()[index];
    const int inRow = std::clamp(offset - controller.lineStarts()[index], 0, static_cast<int>(row.title().size()));
    const qint64 createdAtUs = row.createdAt().microsecondsSinceEpoch();
    if (row.id())
        return forTask(*row.id(), createdAtUs, inRow);
    const std::optional<QString> identity = controller.portableIdentityForRow(row.localKey());
    // Without an id or a valid identity the row could not be found again, so no anchor is made.
    if (!identity || !isValidPortableIdentity(*identity))
        return std::nullopt;
    return forBlock(*identity, createdAtUs, inRow);
}

std::optional<int> EditorTextAnchor::rowIndex(const EditorDocumentController &controller) const
{
    const EditorRowList &rows = controller.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const EditorRow &row = rows[i];
        if (row.createdAt().microsecondsSinceEpoch() != _createdAtUs)
            continue;
        // The creation instant alone could match several rows, so the identity must agree as well;
        // the first row that satisfies both wins.
        if (_taskId ? row.id() == _taskId
                    : !row.id() && controller.portableIdentityForRow(row.localKey()) == _blockId)
            return i;
    }
    return std::nullopt;
}

std::optional<int> EditorTextAnchor::resolve(const EditorDocumentController &controller) const
{
    const std::optional<int> index = rowIndex(controller);
    if (!index)
        return std::nullopt;
    const QString &title = controller.rows()[*index].title();
    // The title may have become shorter since the capture: a stored offset of 12 in a title that
    // now has 8 units resolves to 8.
    int offset = std::clamp(_offset, 0, static_cast<int>(title.size()));
    if (!isDocumentTextBoundary(title, offset))
        --offset;
    // Uses the line start as it is now, which accounts for edits made in the rows above.
    return controller.lineStarts()[*index] + offset;
}

Json EditorTextAnchor::toJson() const
{
    Json map = Json::object();
    // Exactly one identity key is written, which gives the three entries that fromJson insists on.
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
    // With two required keys and a size of exactly three, only one place is left for an identity,
    // so task_id and block_id cannot both be present. The contains checks must precede the
    // lookups, as reading a missing key from a const object is undefined.
    if (!position_json::isMapOfSize(value, 3) || !value.contains("created_at_us") || !value.contains("offset"))
        return std::nullopt;
    const std::optional<qint64> createdAtUs = position_json::integer(value["created_at_us"]);
    const std::optional<qint64> offset = position_json::integer(value["offset"]);
    // The upper bound keeps the later casts to int from losing anything.
    if (!createdAtUs || !offset || *offset < 0 || *offset > INT_MAX)
        return std::nullopt;
    // A task_id that is not an integer falls through to the final empty result, since no block_id
    // can accompany it.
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
