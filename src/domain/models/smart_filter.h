#pragma once

#include "core/utils/json.h"
#include "domain/models/date_range.h"
#include "domain/models/filter_set.h"
#include "domain/models/task_status.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The criteria of a saved task filter; every one is optional, an absent tag condition
// is empty. Tag names and ids compare exactly (no trimming, no case folding).
struct SmartFilterCriteria {
    std::optional<DateRange> plannedDate{};
    std::optional<DateRange> dueDate{};
    std::optional<FilterSet<qint64>> priority{};
    std::optional<FilterSet<TaskStatus>> status{};
    std::optional<FilterSet<QString>> category{};
    std::optional<FilterSet<QString>> platform{};
    std::vector<QString> tagAll{};
    std::vector<QString> tagAny{};
    std::vector<QString> tagNone{};
};

// The criteria of a saved task filter as a checked value. It has no equality of its
// own: filters are compared by their canonical JSON.
class SmartFilter {
public:
    // ArgumentError without a name for the first broken rule.
    explicit SmartFilter(SmartFilterCriteria criteria = {});

    // The strict reader of criteria JSON: FormatError for an unknown key or a malformed
    // value, then the constructor's ArgumentErrors.
    static SmartFilter fromJson(const Json &json);
    Json toJson() const;
    // `toJson` with every object's keys sorted by UTF-16 code units and no white space,
    // so equal criteria give equal text on every device.
    QString canonicalJson() const;

    const std::optional<DateRange> &plannedDate() const { return _c.plannedDate; }
    const std::optional<DateRange> &dueDate() const { return _c.dueDate; }
    const std::optional<FilterSet<qint64>> &priority() const { return _c.priority; }
    const std::optional<FilterSet<TaskStatus>> &status() const { return _c.status; }
    const std::optional<FilterSet<QString>> &category() const { return _c.category; }
    const std::optional<FilterSet<QString>> &platform() const { return _c.platform; }
    const std::vector<QString> &tagAll() const { return _c.tagAll; }
    const std::vector<QString> &tagAny() const { return _c.tagAny; }
    const std::vector<QString> &tagNone() const { return _c.tagNone; }

private:
    static void _immutableStrings(const std::vector<QString> &tags, const QString &name);

    SmartFilterCriteria _c;
};

} // namespace orvel
