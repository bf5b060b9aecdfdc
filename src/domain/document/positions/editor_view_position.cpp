/*
 * Stores the view position of each column, and the set of them with the active column, as JSON and
 * reads them back strictly. Decoding is all or nothing: one wrong key, type or range in any column
 * or anchor makes the whole workspace position nothing. Column indexes travel as decimal object
 * keys, so they are checked for the one spelling that writing produces.
 */
#include "domain/document/positions/editor_view_position.h"

#include <QString>
#include <climits>
#include <cmath>

namespace orvel {
namespace {

Json anchorJson(const std::optional<EditorTextAnchor> &anchor) { return anchor ? anchor->toJson() : Json(nullptr); }

// Null is no anchor; anything else must decode.
bool readAnchor(const Json &value, std::optional<EditorTextAnchor> &anchor)
{
    if (value.is_null())
        return true;
    // A present but malformed anchor is a failure, kept distinct from null, which succeeds and
    // leaves the anchor empty.
    anchor = EditorTextAnchor::fromJson(value);
    return anchor.has_value();
}

// Decimal text of an integer of 0 or more, exactly as it would be written back.
std::optional<int> columnIndex(const std::string &key)
{
    bool ok = false;
    const int index = QString::fromStdString(key).toInt(&ok);
    // Writing the number back and comparing rules out other spellings: "07" parses to 7 but is
    // written "7", so it is refused. Two different keys can therefore never give the same index.
    if (!ok || index < 0 || QString::number(index).toStdString() != key)
        return std::nullopt;
    return index;
}

} // namespace

Json EditorViewPosition::toJson() const
{
    Json map = Json::object();
    map["top"] = anchorJson(top);
    map["base"] = anchorJson(base);
    map["extent"] = anchorJson(extent);
    map["intra_row_fraction"] = intraRowFraction;
    map["affinity"] = affinity == EditorTextAffinity::upstream ? "upstream" : "downstream";
    return map;
}

std::optional<EditorViewPosition> EditorViewPosition::fromJson(const Json &value)
{
    if (!position_json::isMapOfSize(value, 5))
        return std::nullopt;
    // All five names present in an object of size five also means there is no unknown key.
    for (const char *key : {"top", "base", "extent", "intra_row_fraction", "affinity"})
        if (!value.contains(key))
            return std::nullopt;
    const Json &fraction = value["intra_row_fraction"];
    if (!fraction.is_number())
        return std::nullopt;
    EditorViewPosition position;
    position.intraRowFraction = fraction.get<double>();
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(position.intraRowFraction) || position.intraRowFraction < 0 || position.intraRowFraction > 1)
        return std::nullopt;
    const Json &affinity = value["affinity"];
    // Downstream is the member's default, so it needs no assignment; any other value is refused.
    if (affinity == "upstream")
        position.affinity = EditorTextAffinity::upstream;
    else if (affinity != "downstream")
        return std::nullopt;
    if (!readAnchor(value["top"], position.top) || !readAnchor(value["base"], position.base)
        || !readAnchor(value["extent"], position.extent))
        return std::nullopt;
    return position;
}

Json EditorWorkspacePosition::toJson() const
{
    Json columnMap = Json::object();
    // Entries are keyed by index, so if the list held one index twice, the later position would
    // replace the earlier.
    for (const auto &[index, position] : columns)
        columnMap[std::to_string(index)] = position.toJson();
    Json map = Json::object();
    map["version"] = 1;
    map["active_column"] = activeColumn;
    map["columns"] = std::move(columnMap);
    return map;
}

std::optional<EditorWorkspacePosition> EditorWorkspacePosition::fromJson(const Json &value)
{
    if (!position_json::isMapOfSize(value, 3) || !value.contains("version") || !value.contains("active_column")
        || !value.contains("columns"))
        return std::nullopt;
    const std::optional<qint64> version = position_json::integer(value["version"]);
    const std::optional<qint64> active = position_json::integer(value["active_column"]);
    // An empty optional differs from 1, so a missing integer version is refused by the same test
    // as a wrong one. An empty columns object is accepted.
    if (version != 1 || !active || *active < 0 || *active > INT_MAX || !value["columns"].is_object())
        return std::nullopt;
    EditorWorkspacePosition workspace;
    workspace.activeColumn = static_cast<int>(*active);
    for (const auto &[key, column] : value["columns"].items()) {
        const std::optional<int> index = columnIndex(key);
        const std::optional<EditorViewPosition> position = EditorViewPosition::fromJson(column);
        if (!index || !position)
            return std::nullopt;
        workspace.columns.push_back({*index, *position});
    }
    return workspace;
}

} // namespace orvel
