/*
 * Turns the JSON criteria of a task filter into a checked value and back into one canonical text.
 * fromJson refuses unknown keys, decodes the criteria that are present and hands them to the
 * constructor, which also guards filters built directly in code and adds the rules between the tag
 * lists. toJson leaves out absent criteria and sorts the tags, and canonicalJson writes that
 * object, so filters that differ only in the order of their tags give the same text.
 */
#include "domain/models/smart_filter.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace orvel {
namespace {

// The keys fromJson accepts. A new criterion needs its key here as well as a line in fromJson and
// in toJson; without the entry, a filter's own output would be refused when read back.
const std::array<const char *, 9> kCriterionKeys = {"planned_date", "due_date", "priority", "status", "category",
                                                   "platform", "tag_all", "tag_any", "tag_none"};

bool contains(const std::vector<QString> &values, const QString &value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool anyIn(const std::vector<QString> &values, const std::vector<QString> &others)
{
    // True when the lists share at least one exact value; an empty list on either side gives
    // false.
    return std::any_of(values.begin(), values.end(), [&](const QString &value) { return contains(others, value); });
}

template <class T>
bool anyValue(const std::optional<FilterSet<T>> &set, bool (*test)(const T &))
{
    // An absent set counts as having no bad value, so the constructor can test optional criteria
    // without checking first that they are there.
    return set && std::any_of(set->values().begin(), set->values().end(), test);
}

bool isBlankId(const QString &id)
{
    // Trimming serves the test only. An id such as " a " passes and keeps its spaces.
    return trimUnicode(id).isEmpty();
}

bool isOutOfPriorityRange(const qint64 &priority)
{
    return priority < 1 || priority > 5;
}

FilterSetMode decodeFilterSetMode(const Json &value)
{
    if (!value.is_string())
        throw FormatError(QStringLiteral("Unknown filter set mode: ") + writeJson(value));
    const QString code = jsonText(value.get<std::string>());
    if (const std::optional<FilterSetMode> mode = fromCode<FilterSetMode>(code))
        return *mode;
    throw FormatError(QStringLiteral("Unknown filter set mode: ") + code);
}

// Reads the set under `key`, passing each element to `decode`. Only a missing key means no
// criterion: a key that holds null is refused as not being an object.
template <class T>
std::optional<FilterSet<T>> parseSet(const Json &json, const char *key, T (*decode)(const Json &))
{
    const auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    const Json &value = *found;
    if (!value.is_object())
        throw FormatError(QStringLiteral("Filter set must be an object"));
    // Object keys are unique, so a size of two together with both names rules out any extra key.
    if (value.size() != 2 || !value.contains("mode") || !value.contains("values"))
        throw FormatError(QStringLiteral("Filter set must contain only mode and values"));
    const Json &values = value.at("values");
    if (!values.is_array())
        throw FormatError(QStringLiteral("Filter set values must be a list"));
    // The mode is decoded before the elements, so when both are wrong the mode is the one
    // reported.
    const FilterSetMode mode = decodeFilterSetMode(value.at("mode"));
    std::vector<T> decoded;
    decoded.reserve(values.size());
    for (const Json &element : values)
        decoded.push_back(decode(element));
    return FilterSet<T>(mode, std::move(decoded));
}

qint64 decodePriority(const Json &value)
{
    // A number written with a fraction or an exponent (2.0) is not an integer here.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= 5)
        return static_cast<qint64>(value.get<std::uint64_t>());
    // Takes signed numbers, such as a Json made from a qint64 by toJson; a 3 parsed from text is
    // unsigned and has already returned above. An unsigned number out of range also gets here, and
    // fails again.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 1 && value.get<std::int64_t>() <= 5)
        return value.get<std::int64_t>();
    throw FormatError(QStringLiteral("Priority must be an integer from 1 to 5"));
}

TaskStatus decodeStatus(const Json &value)
{
    if (!value.is_string())
        throw FormatError(QStringLiteral("Status must be a string"));
    const QString code = jsonText(value.get<std::string>());
    if (const std::optional<TaskStatus> status = fromCode<TaskStatus>(code))
        return *status;
    throw FormatError(QStringLiteral("Unknown task status: ") + code);
}

QString decodeId(const Json &value, const QString &message)
{
    // A value that is no string and a blank string both fall through to the same error.
    if (value.is_string()) {
        QString id = jsonText(value.get<std::string>());
        if (!isBlankId(id))
            return id;
    }
    throw FormatError(message);
}

QString decodeCategory(const Json &value)
{
    return decodeId(value, QStringLiteral("Category ID must be a non-blank string"));
}

QString decodePlatform(const Json &value)
{
    return decodeId(value, QStringLiteral("Platform ID must be a non-blank string"));
}

std::optional<DateRange> parseDateRange(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    return DateRange::fromJson(*found);
}

// A missing key and an empty list both give an empty vector, and toJson drops empty lists, so
// {"tag_all": []} is written back without the key.
std::vector<QString> parseTags(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end())
        return {};
    // Throws each time it is called, so the code after a failed check never runs and may rely on
    // the type just tested.
    const auto fail = [&] {
        throw FormatError(QString::fromLatin1(key) + QStringLiteral(" must be a list of strings"));
    };
    if (!found->is_array())
        fail();
    std::vector<QString> tags;
    for (const Json &element : *found) {
        if (!element.is_string())
            fail();
        tags.push_back(jsonText(element.get<std::string>()));
    }
    return tags;
}

// Works on its own copy, so the filter keeps the order its tags were given in. The order is by
// UTF-16 code unit, not by language: "b", "B", "a" becomes "B", "a", "b".
Json sortedTags(std::vector<QString> tags)
{
    std::sort(tags.begin(), tags.end());
    Json list = Json::array();
    for (const QString &tag : tags)
        list.push_back(jsonString(tag));
    return list;
}

Json textValue(const QString &text)
{
    return jsonString(text);
}

} // namespace

SmartFilter::SmartFilter(SmartFilterCriteria criteria) : _c(std::move(criteria))
{
    // The checks read _c because `criteria` has been moved from by now. Their order decides which
    // error is reported: each tag list by itself, then priorities and ids, then overlaps between
    // the lists.
    _immutableStrings(_c.tagAll, QStringLiteral("tagAll"));
    _immutableStrings(_c.tagAny, QStringLiteral("tagAny"));
    _immutableStrings(_c.tagNone, QStringLiteral("tagNone"));
    if (anyValue(_c.priority, isOutOfPriorityRange))
        throw ArgumentError(QStringLiteral("Priority values must be between 1 and 5"));
    if (anyValue(_c.category, isBlankId))
        throw ArgumentError(QStringLiteral("Category IDs cannot be blank"));
    if (anyValue(_c.platform, isBlankId))
        throw ArgumentError(QStringLiteral("Platform IDs cannot be blank"));
    if (anyIn(_c.tagAll, _c.tagAny))
        throw ArgumentError(QStringLiteral("Tag all and any values must not overlap"));
    if (anyIn(_c.tagAll, _c.tagNone) || anyIn(_c.tagAny, _c.tagNone))
        throw ArgumentError(QStringLiteral("A tag cannot be both included and excluded"));
}

void SmartFilter::_immutableStrings(const std::vector<QString> &tags, const QString &name)
{
    // The set is smaller than the list exactly when a tag repeats: "a", "b", "a" leaves 2 of 3.
    // "a" and "A" count as different tags. Two blank tags that are equal are reported as
    // duplicates, since this test comes first.
    const QSet<QString> distinct(tags.begin(), tags.end());
    if (static_cast<std::size_t>(distinct.size()) < tags.size())
        throw ArgumentError(name + QStringLiteral(" must not contain duplicates"));
    if (std::any_of(tags.begin(), tags.end(), isBlankId))
        throw ArgumentError(name + QStringLiteral(" cannot contain blanks"));
}

SmartFilter SmartFilter::fromJson(const Json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Filter criteria must be an object"));
    // Every key is checked before any value is read.
    for (const auto &entry : json.items())
        if (std::none_of(kCriterionKeys.begin(), kCriterionKeys.end(),
                         [&](const char *key) { return entry.key() == key; }))
            throw FormatError(QStringLiteral("Unknown filter criterion: ") + jsonText(entry.key()));

    // Criteria are read in this fixed order, so with several malformed values the first one here
    // is reported, whatever their order in the JSON.
    SmartFilterCriteria criteria;
    criteria.plannedDate = parseDateRange(json, "planned_date");
    criteria.dueDate = parseDateRange(json, "due_date");
    criteria.priority = parseSet(json, "priority", decodePriority);
    criteria.status = parseSet(json, "status", decodeStatus);
    criteria.category = parseSet(json, "category", decodeCategory);
    criteria.platform = parseSet(json, "platform", decodePlatform);
    criteria.tagAll = parseTags(json, "tag_all");
    criteria.tagAny = parseTags(json, "tag_any");
    criteria.tagNone = parseTags(json, "tag_none");
    return SmartFilter(std::move(criteria));
}

Json SmartFilter::toJson() const
{
    // Absent criteria are left out rather than written as null, which parseSet would refuse on the
    // way back.
    Json json = Json::object();
    if (_c.plannedDate)
        json["planned_date"] = _c.plannedDate->toJson();
    if (_c.dueDate)
        json["due_date"] = _c.dueDate->toJson();
    if (_c.priority)
        json["priority"] = _c.priority->toJson([](const qint64 &priority) { return Json(priority); });
    if (_c.status)
        json["status"] = _c.status->toJson([](const TaskStatus &status) { return textValue(toCode(status)); });
    if (_c.category)
        json["category"] = _c.category->toJson(textValue);
    if (_c.platform)
        json["platform"] = _c.platform->toJson(textValue);
    if (!_c.tagAll.empty())
        json["tag_all"] = sortedTags(_c.tagAll);
    if (!_c.tagAny.empty())
        json["tag_any"] = sortedTags(_c.tagAny);
    if (!_c.tagNone.empty())
        json["tag_none"] = sortedTags(_c.tagNone);
    return json;
}

QString SmartFilter::canonicalJson() const
{
    // The order of a JSON array carries meaning, so sorting object keys alone would not be enough;
    // toJson has to sort the tags first.
    return writeCanonicalJson(toJson());
}

} // namespace orvel
