#pragma once

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "domain/models/filter_set_mode.h"
#include "domain/models/task_status.h"
#include "domain/models/value_hash.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace orvel {

// The text by which filter values are ordered when written: an enum value's name,
// otherwise the value's decimal or text form.
inline QString stableValueKey(qint64 value) { return QString::number(value); }
inline QString stableValueKey(TaskStatus status) { return toCode(status); }
inline QString stableValueKey(const QString &text) { return text; }

// A non-empty set of distinct criterion values with the mode they are matched in.
// Iteration keeps the order of the given list; equality ignores it.
template <class T>
class FilterSet {
public:
    // ArgumentError named `values` for duplicates or no values.
    FilterSet(FilterSetMode mode, std::vector<T> values) : _mode(mode), _values(_immutableValues(std::move(values))) {}

    FilterSetMode mode() const { return _mode; }
    const std::vector<T> &values() const { return _values; }

    // "mode" and then "values", the values ordered by their stable key.
    Json toJson(const std::function<Json(const T &)> &toJsonValue) const
    {
        Json values = Json::array();
        for (const T &value : _sortedValues())
            values.push_back(toJsonValue(value));
        Json json = Json::object();
        json["mode"] = jsonString(toCode(_mode));
        json["values"] = std::move(values);
        return json;
    }

    bool operator==(const FilterSet &other) const
    {
        return _mode == other._mode && _values.size() == other._values.size()
            && std::all_of(_values.begin(), _values.end(), [&](const T &value) {
                   return std::find(other._values.begin(), other._values.end(), value) != other._values.end();
               });
    }

    // The mode combined with the exclusive-or of the values' hashes, so order plays no part.
    std::size_t hash() const
    {
        std::size_t values = 0;
        for (const T &value : _values)
            values ^= hashOf(value);
        return hashCombine(hashOf(_mode), values);
    }

private:
    static std::vector<T> _immutableValues(std::vector<T> values)
    {
        const std::set<T> distinct(values.begin(), values.end());
        if (distinct.size() < values.size())
            throw ArgumentError(QStringLiteral("must not contain duplicates"), QStringLiteral("values"),
                                _listText(values));
        if (distinct.empty())
            throw ArgumentError(QStringLiteral("must not be empty"), QStringLiteral("values"), _listText(values));
        return values;
    }

    static QString _listText(const std::vector<T> &values)
    {
        QStringList parts;
        for (const T &value : values)
            parts << stableValueKey(value);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }

    // Keys compare by UTF-16 code units, so the ids 10 and 9 sort as 10 before 9.
    std::vector<T> _sortedValues() const
    {
        std::vector<T> sorted = _values;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const T &a, const T &b) { return stableValueKey(a) < stableValueKey(b); });
        return sorted;
    }

    FilterSetMode _mode;
    std::vector<T> _values;
};

} // namespace orvel
