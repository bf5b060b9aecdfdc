#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// A text position that survives reloads: the row's stored id (or, for a row never
// stored, its portable block id), the row's creation instant and an offset in the row.
class EditorTextAnchor {
public:
    static EditorTextAnchor forTask(qint64 taskId, qint64 createdAtUs, int offset);
    static EditorTextAnchor forBlock(QString blockId, qint64 createdAtUs, int offset);

    const std::optional<qint64> &taskId() const { return _taskId; }
    const std::optional<QString> &blockId() const { return _blockId; }
    qint64 createdAtUs() const { return _createdAtUs; }
    int offset() const { return _offset; }

    Json toJson() const;
    // Never throws: anything malformed is nothing.
    static std::optional<EditorTextAnchor> fromJson(const Json &value);

    bool operator==(const EditorTextAnchor &other) const = default;

private:
    EditorTextAnchor() = default;

    std::optional<qint64> _taskId;
    std::optional<QString> _blockId;
    qint64 _createdAtUs = 0;
    int _offset = 0;
};

// 1 to 256 code units without white space or control characters.
bool isValidPortableIdentity(const QString &identity);

// Lenient readers shared by the position decoders: nothing unless the value is exactly
// what is asked for.
namespace position_json {
std::optional<qint64> integer(const Json &value);
bool isMapOfSize(const Json &value, std::size_t size);
} // namespace position_json

} // namespace orvel
