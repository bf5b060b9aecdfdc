/*
 * Keeps a template valid through one gate: reading from JSON, copying with changes and direct
 * construction all end in the same constructor. It trims the texts, fills in a missing layout and
 * refuses blocks that the JSON form cannot carry. Reading works from the inside out, blocks first,
 * then the layout, which needs their number, then the template itself. Writing leaves out the
 * default layout, and the constructor puts it back on the next read.
 */
#include "domain/models/creator/templates/creator_template.h"

#include "core/errors/errors.h"
#include "domain/models/creator/creator_utc_text.h"
#include "core/utils/text.h"
#include "core/utils/uuid.h"

using namespace Qt::StringLiterals;

namespace orvel {

// The block's id is not written either, and blockFromJson leaves that field at its default.
Json creatorTemplateBlockJson(const CreatorIdeaDocumentBlock &block)
{
    return Json{
        {"depth", block.depth},
        {"title", jsonString(block.title)},
        {"is_completed", block.isCompleted},
        {"created_at", jsonString(creatorUtcText(block.createdAt))},
        {"block_type", jsonString(toCode(block.blockType))},
        {"priority", block.priority},
        {"planned_date", block.plannedDate ? Json(jsonString(creatorUtcText(*block.plannedDate))) : Json(nullptr)},
    };
}

namespace {

CreatorIdeaDocumentBlock blockFromJson(const Json &value)
{
    if (!value.is_object())
        throw FormatError(u"Creator template block must be an object"_s);
    // An absent or null table passes. One with data is refused instead of skipped, so reading
    // cannot drop a table unnoticed.
    if (const auto table = value.find("table_data"); table != value.end() && !table->is_null())
        throw FormatError(u"Tablolu şablon biçimi desteklenmiyor."_s);
    // A missing key reads as null and so fails the type tests below. The exception is
    // planned_date, where absent and null both mean no date.
    const auto member = [&](const char *key) { return value.contains(key) ? value.at(key) : Json(); };
    const Json depth = member("depth"), title = member("title"), completed = member("is_completed"),
               createdAt = member("created_at"), blockType = member("block_type"), priority = member("priority"),
               plannedDate = member("planned_date");
    if (!depth.is_number_integer() || !title.is_string() || !completed.is_boolean() || !createdAt.is_string()
        || !blockType.is_string() || !priority.is_number_integer() || !(plannedDate.is_null() || plannedDate.is_string()))
        throw FormatError(u"Creator template block has invalid fields"_s);
    const qint64 depthValue = depth.get<qint64>();
    const qint64 priorityValue = priority.get<qint64>();
    // Values out of range are refused, not clamped: priority 0 or 6 fails. Depth has no upper
    // limit here.
    if (depthValue < 0 || priorityValue < 1 || priorityValue > 5)
        throw FormatError(u"Creator template block metadata is invalid"_s);
    const QString typeText = jsonText(blockType.get<std::string>());
    const std::optional<CreatorIdeaBlockType> type = fromCode<CreatorIdeaBlockType>(typeText);
    if (!type)
        throw FormatError(u"Unknown Creator template block type: "_s + typeText);
    return CreatorIdeaDocumentBlock{
        .depth = depthValue,
        .title = jsonText(title.get<std::string>()),
        .isCompleted = completed.get<bool>(),
        .createdAt = Instant::parse(jsonText(createdAt.get<std::string>())),
        .blockType = *type,
        .priority = priorityValue,
        .plannedDate = plannedDate.is_null() ? std::nullopt
                                             : std::optional(Instant::parse(jsonText(plannedDate.get<std::string>()))),
    };
}

bool sameTemplateBlock(const CreatorIdeaDocumentBlock &a, const CreatorIdeaDocumentBlock &b)
{
    return a.id == b.id && a.depth == b.depth && a.title == b.title && a.isCompleted == b.isCompleted
        && a.createdAt == b.createdAt && a.blockType == b.blockType && a.priority == b.priority
        && a.plannedDate == b.plannedDate;
}

} // namespace

CreatorTemplate::CreatorTemplate(CreatorTemplateFields fields) : _f(std::move(fields))
{
    // Trimmed before the length test, so outer white space does not use up the limit. size()
    // counts UTF-16 units, so an emoji takes two of the 256.
    _f.id = trimUnicode(_f.id);
    if (_f.id.isEmpty() || _f.id.size() > 256)
        throw ArgumentError(u"must be 1..256 characters"_s, u"id"_s);
    _f.name = trimUnicode(_f.name);
    if (_f.name.isEmpty() || _f.name.size() > 200)
        throw ArgumentError(u"must be 1..200 characters"_s, u"name"_s);
    if (_f.name.contains(u'\n') || _f.name.contains(u'\r'))
        throw ArgumentError(u"must not contain line breaks"_s, u"name"_s);
    // From here on the layout is set. layout(), toJson and operator== dereference the optional
    // without a test and depend on this.
    if (!_f.layout)
        _f.layout = CreatorTemplateLayout::single(_f.blocks.size());
    // The JSON form has no place for text formats or tables, so accepting them would lose them on
    // the next save. A format that is present but empty carries nothing and passes.
    for (const CreatorIdeaDocumentBlock &block : _f.blocks)
        if (block.textFormat && !block.textFormat->isEmpty())
            throw FormatError(u"Biçimli metin şablon aktarımı bu sürümde henüz desteklenmiyor. "
                              u"İçerik belgesindeki biçim korunuyor."_s);
    for (const CreatorIdeaDocumentBlock &block : _f.blocks)
        if (block.table)
            throw FormatError(u"Tablolu şablon aktarımı bu sürümde henüz desteklenmiyor. "
                              u"İçerik belgesindeki tablo korunuyor."_s);
    if (_f.updatedAt.isBefore(_f.createdAt))
        throw ArgumentError(u"updatedAt must not precede createdAt"_s);
    // Columns are cut from the block list by these counts, so a layout of 2 and 2 cannot stand for
    // five blocks.
    if (!_f.layout->addsUpTo(_f.blocks.size()))
        throw ArgumentError(u"layout.blockCounts must add up to the number of template blocks"_s);
}

// An unset layout keeps the old one; it is not rebuilt for new blocks. A change in the number of
// blocks therefore needs a matching layout in the same call, or the constructor's sum check
// throws. Id, name and both times are carried over, so updatedAt does not move.
CreatorTemplate CreatorTemplate::copyWith(const CreatorTemplateChanges &changes) const
{
    CreatorTemplateFields fields = _f;
    if (changes.blocks)
        fields.blocks = *changes.blocks;
    if (changes.layout)
        fields.layout = *changes.layout;
    return CreatorTemplate(std::move(fields));
}

Json CreatorTemplate::toJson() const
{
    Json blocks = Json::array();
    for (const CreatorIdeaDocumentBlock &block : _f.blocks)
        blocks.push_back(creatorTemplateBlockJson(block));
    Json json{
        {"id", jsonString(_f.id)},
        {"name", jsonString(_f.name)},
        {"created_at", jsonString(creatorUtcText(_f.createdAt))},
        {"updated_at", jsonString(creatorUtcText(_f.updatedAt))},
        {"blocks", std::move(blocks)},
    };
    // Without this key fromJson passes no layout on, and the constructor recreates the single
    // column from the number of blocks.
    if (!_f.layout->isDefaultSingle(_f.blocks.size()))
        json["layout"] = _f.layout->toJson();
    return json;
}

CreatorTemplate CreatorTemplate::fromJson(const Json &value)
{
    if (!value.is_object())
        throw FormatError(u"Creator template must be an object"_s);
    // A missing key reads as null here too: the required members then fail the type test, while a
    // missing layout means the default one.
    const auto member = [&](const char *key) { return value.contains(key) ? value.at(key) : Json(); };
    const Json id = member("id"), name = member("name"), createdAt = member("created_at"),
               updatedAt = member("updated_at"), blocks = member("blocks"), layout = member("layout");
    if (!id.is_string() || !name.is_string() || !createdAt.is_string() || !updatedAt.is_string() || !blocks.is_array())
        throw FormatError(u"Creator template has invalid fields"_s);
    QList<CreatorIdeaDocumentBlock> blockValues;
    for (const Json &block : blocks)
        blockValues.append(blockFromJson(block));
    std::optional<CreatorTemplateLayout> layoutValue;
    // Read after the blocks because the layout is checked against how many there are.
    if (!layout.is_null())
        layoutValue = CreatorTemplateLayout::fromJson(layout, blockValues.size());
    CreatorTemplateFields fields{
        .id = jsonText(id.get<std::string>()),
        .name = jsonText(name.get<std::string>()),
        .blocks = std::move(blockValues),
        .layout = std::move(layoutValue),
        .createdAt = Instant::parse(jsonText(createdAt.get<std::string>())),
        .updatedAt = Instant::parse(jsonText(updatedAt.get<std::string>())),
    };
    // Id, name and layout failures arrive here as well as date order, so the described error after
    // the prefix tells which rule failed.
    try {
        return CreatorTemplate(std::move(fields));
    } catch (const ArgumentError &error) {
        throw FormatError(u"Creator template has invalid dates: "_s + describeError(error));
    }
}

bool CreatorTemplate::operator==(const CreatorTemplate &other) const
{
    // The sizes must match before the loop below, which uses one index for both lists.
    if (_f.id != other._f.id || _f.name != other._f.name || *_f.layout != *other._f.layout
        || _f.createdAt != other._f.createdAt || _f.updatedAt != other._f.updatedAt
        || _f.blocks.size() != other._f.blocks.size())
        return false;
    for (qsizetype i = 0; i < _f.blocks.size(); ++i)
        if (!sameTemplateBlock(_f.blocks[i], other._f.blocks[i]))
            return false;
    return true;
}

QString newCreatorTemplateId() { return newUuidV4(); }

} // namespace orvel
