#pragma once

#include "core/utils/json.h"

#include <QString>

namespace orvel {

// One choice of a single-select custom field.
class CreatorCustomFieldOption {
public:
    // ArgumentError for an id that is not an identifier of at most 100 code points or a
    // label that is not 1..200 code points after trimming; the label is kept trimmed.
    CreatorCustomFieldOption(QString id, const QString &label, bool isArchived);

    // {"id", "label", "is_archived"} exactly; any other shape is a FormatError.
    static CreatorCustomFieldOption fromJson(const Json &json);
    Json toJson() const;

    const QString &id() const { return _id; }
    const QString &label() const { return _label; }
    bool isArchived() const { return _isArchived; }

    bool operator==(const CreatorCustomFieldOption &other) const = default;

private:
    QString _id;
    QString _label;
    bool _isArchived;
};

} // namespace orvel
