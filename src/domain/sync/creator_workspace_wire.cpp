/*
 * Builds and checks the JSON form in which creator workspace documents, either a column layout or
 * a template of blocks, are synced. A template's own layout travels outside its document:
 * creatorWorkspaceWirePayload lifts it out into "template_layout", and
 * attachWorkspaceTemplateLayout puts it back. The validators expect the lifted-out form and stop
 * at the first broken rule by throwing FormatError through refuse. They check an object's exact
 * keys before reading its fields, because operator[] on const JSON requires the key to exist. The
 * number of blocks ties the check of a template to that of its layout.
 */
#include "domain/sync/creator_workspace_wire.h"

#include "core/errors/errors.h"
#include "core/utils/instant.h"
#include "core/utils/text.h"
#include "domain/document/document_json.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::size_t kMaxWorkspaceAssignments = 10000;
constexpr std::size_t kMaxWorkspaceTemplateBlocks = 10000;
// The text limits are compared with QString::size, which counts UTF-16 code units and not bytes or
// visible characters.
constexpr qsizetype kMaxWorkspaceSyncIdLength = 256;
constexpr qsizetype kMaxWorkspaceTemplateNameLength = 200;
constexpr qsizetype kMaxWorkspaceBlockTitleLength = 10000;

const QString kWorkspaceDocumentPath = u"creator_workspace_documents.document"_s;
const QString kWorkspaceTemplatePath = u"creator_workspace_documents.document.template"_s;
const QString kWorkspaceBlocksPath = u"creator_workspace_documents.document.template.blocks"_s;
const QString kWorkspaceLayoutPath = u"creator_workspace_documents.template_layout"_s;

// Marked noreturn, so code after a failed check can rely on the value, for instance dereference an
// optional, without an else branch.
[[noreturn]] void refuse(const QString &message)
{
    throw FormatError(message);
}

// Throws for anything that is not plain JSON; the copy itself is the caller's.
void checkPlainJson(const Json &value, const QString &path)
{
    // Walks the value recursively. Object keys extend the path in the message, while array
    // elements report the path of their array.
    switch (value.type()) {
    case Json::value_t::number_float:
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(value.get<double>()))
            refuse(path + u" must contain finite JSON numbers"_s);
        return;
    case Json::value_t::array:
        for (const Json &element : value)
            checkPlainJson(element, path);
        return;
    case Json::value_t::object:
        for (const auto &[key, element] : value.items())
            checkPlainJson(element, path + u'.' + jsonText(key));
        return;
    // These two kinds have no JSON text. The case cannot run on into the default because refuse
    // does not return.
    case Json::value_t::binary:
    case Json::value_t::discarded:
        refuse(path + u" must contain JSON-safe values"_s);
    default:
        return;
    }
}

bool isUsableSyncId(const Json &value)
{
    if (!value.is_string())
        return false;
    const QString text = jsonQString(value);
    // Blank text is refused, but the length is measured with any surrounding white space included.
    return !trimUnicode(text).isEmpty() && text.size() <= kMaxWorkspaceSyncIdLength;
}

bool isFinitePositive(const Json &value)
{
    // Floats are tested on their own so that a weight such as 0.5 passes. Infinity is greater than
    // 0 and would pass without the isfinite test.
    if (value.is_number_float())
        return std::isfinite(value.get<double>()) && value.get<double>() > 0;
    const std::optional<qint64> integer = jsonInteger(value);
    return integer && *integer > 0;
}

bool isCanonicalUuid(const Json &value)
{
    // Ends in \z because $ would also match before a trailing line break. Both letter cases are
    // accepted.
    static const QRegularExpression pattern(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"_s);
    return value.is_string() && pattern.match(jsonQString(value)).hasMatch();
}

// True for a closing Z or an offset such as +03:00. "2024-01-01T10:00:00" has neither and fails,
// since it would leave the moment open.
bool hasExplicitZone(const QString &trimmed)
{
    if (trimmed.endsWith(u'Z') || trimmed.endsWith(u'z'))
        return true;
    static const QRegularExpression offset(u"[+-][0-9]{2}:[0-9]{2}\\z"_s);
    return offset.match(trimmed).hasMatch();
}

// A workspace instant: an explicit zone, and readable as a whole by the lenient grammar
// (white space around it is not). The text stays as written; only the moment is returned.
Instant workspaceTimestamp(const Json &value, const QString &label)
{
    // A value that is not a string becomes empty text and is refused by the same check as an
    // unreadable one.
    const QString text = value.is_string() ? jsonQString(value) : QString();
    const QString trimmed = trimUnicode(text);
    // The zone test looks at the trimmed text, but parsing gets the text as written.
    const std::optional<Instant> instant =
        trimmed.isEmpty() || !hasExplicitZone(trimmed) ? std::nullopt : Instant::tryParseStored(text);
    if (!instant)
        refuse(label + u" ISO tarih-saat olmalı."_s);
    return *instant;
}

// The "count" of columns of a layout or a template layout under `path`.
qint64 columnCount(const Json &layout, const QString &path)
{
    // The caller has to have checked that "count" is present. The result is at least 1 and sets
    // the length of the weights and the range of column numbers.
    const std::optional<qint64> count = jsonInteger(layout["count"]);
    if (!count || *count < 1)
        refuse(path + u".count pozitif tam sayı olmalı."_s);
    return *count;
}

// One finite positive weight per column.
void checkColumnWeights(const Json &layout, qint64 count, const QString &path)
{
    const Json &weights = layout["weights"];
    if (!weights.is_array() || qint64(weights.size()) != count)
        refuse(path + u".weights count uzunluğunda olmalı."_s);
    if (!std::all_of(weights.begin(), weights.end(), isFinitePositive))
        refuse(path + u".weights pozitif sonlu sayılar olmalı."_s);
}

void validateLayoutDocument(const Json &document)
{
    if (!jsonHasExactKeys(document, {"kind", "idea_sync_id", "count", "weights", "assignments"}))
        refuse(kWorkspaceDocumentPath + u" layout alanları geçersiz."_s);
    if (!isUsableSyncId(document["idea_sync_id"]))
        refuse(kWorkspaceDocumentPath + u".idea_sync_id geçersiz."_s);
    // The count is read before the weights and assignments, as both are checked against it.
    const qint64 count = columnCount(document, kWorkspaceDocumentPath);
    checkColumnWeights(document, count, kWorkspaceDocumentPath);
    const Json &assignments = document["assignments"];
    if (!assignments.is_object() || assignments.size() > kMaxWorkspaceAssignments)
        refuse(kWorkspaceDocumentPath + u".assignments geçerli bir nesne olmalı."_s);
    for (const auto &[blockSyncId, column] : assignments.items()) {
        const QString key = jsonText(blockSyncId);
        const std::optional<qint64> index = jsonInteger(column);
        // Columns are numbered from 0, so with a count of 3 the values 0 to 2 are valid. The
        // object's keys follow the same length and blank rules as isUsableSyncId.
        if (trimUnicode(key).isEmpty() || key.size() > kMaxWorkspaceSyncIdLength || !index || *index < 0 || *index >= count)
            refuse(kWorkspaceDocumentPath + u".assignments kararlı sync_id ve sütun değeri içermeli."_s);
    }
}

bool isBlockTitle(const Json &value)
{
    return value.is_string() && jsonQString(value).size() <= kMaxWorkspaceBlockTitleLength;
}

void validateTemplateBlock(const Json &block)
{
    if (!block.is_object())
        refuse(kWorkspaceBlocksPath + u" nesne blokları içermeli."_s);
    if (!jsonHasExactKeys(block,
                          {"depth", "title", "is_completed", "block_type", "priority", "created_at", "planned_date"}))
        refuse(kWorkspaceBlocksPath + u" alanları geçersiz."_s);
    const std::optional<qint64> depth = jsonInteger(block["depth"]);
    const Json &completed = block["is_completed"];
    const Json &type = block["block_type"];
    const bool isParagraph = type == "paragraph";
    const std::optional<qint64> priority = jsonInteger(block["priority"]);
    // The order of the tests matters: is_boolean comes before get<bool>, which throws for other
    // types, and each optional is tested before it is read. A paragraph cannot be completed, and
    // priority runs from 1 to 5.
    if (!depth || *depth < 0 || !isBlockTitle(block["title"]) || !completed.is_boolean()
        || !(isParagraph || type == "todo") || (isParagraph && completed.get<bool>()) || !priority || *priority < 1
        || *priority > 5)
        refuse(kWorkspaceBlocksPath + u" metadata geçersiz."_s);
    // Called for its checks; the returned moment is not needed.
    workspaceTimestamp(block["created_at"], kWorkspaceBlocksPath + u".created_at"_s);
    // The key has to be present, but its value may be null.
    if (!block["planned_date"].is_null())
        workspaceTimestamp(block["planned_date"], kWorkspaceBlocksPath + u".planned_date"_s);
}

bool isTemplateName(const Json &value)
{
    if (!value.is_string())
        return false;
    const QString name = jsonQString(value);
    // A name is a single line, so line feeds and carriage returns are refused even at its ends.
    return !trimUnicode(name).isEmpty() && name.size() <= kMaxWorkspaceTemplateNameLength && !name.contains(u'\n')
        && !name.contains(u'\r');
}

void validateTemplateDocument(const Json &document)
{
    if (!jsonHasExactKeys(document, {"kind", "template"}))
        refuse(kWorkspaceDocumentPath + u" template alanları geçersiz."_s);
    const Json &workspaceTemplate = document["template"];
    if (!workspaceTemplate.is_object())
        refuse(kWorkspaceTemplatePath + u" JSON nesnesi olmalı."_s);
    // A template that still carries its "layout" fails here, so the layout has to be lifted out
    // before this check.
    if (!jsonHasExactKeys(workspaceTemplate, {"id", "name", "created_at", "updated_at", "blocks"}))
        refuse(kWorkspaceTemplatePath + u" alanları geçersiz."_s);
    if (!isCanonicalUuid(workspaceTemplate["id"]))
        refuse(kWorkspaceTemplatePath + u".id canonical UUID olmalı."_s);
    if (!isTemplateName(workspaceTemplate["name"]))
        refuse(kWorkspaceTemplatePath + u".name geçersiz."_s);
    const Instant createdAt = workspaceTimestamp(workspaceTemplate["created_at"], kWorkspaceTemplatePath + u".created_at"_s);
    const Instant updatedAt = workspaceTimestamp(workspaceTemplate["updated_at"], kWorkspaceTemplatePath + u".updated_at"_s);
    // Equal times are accepted, as for a template that has not been changed since it was created.
    if (updatedAt.isBefore(createdAt))
        refuse(kWorkspaceTemplatePath + u".updated_at created_at öncesinde olamaz."_s);
    const Json &blocks = workspaceTemplate["blocks"];
    if (!blocks.is_array() || blocks.size() > kMaxWorkspaceTemplateBlocks)
        refuse(kWorkspaceBlocksPath + u" geçersiz."_s);
    for (const Json &block : blocks)
        validateTemplateBlock(block);
}

bool isTemplateKind(const Json &document)
{
    return jsonEntry(document, "kind") == "template";
}

} // namespace

// Wraps a document for sync. It checks that the content is plain JSON; shape and size are left to
// the validators below. The caller's document is not changed, as the layout is taken out of a
// copy.
Json creatorWorkspaceWirePayload(const QString &createdAt, const Json &document, const QString &syncId)
{
    checkPlainJson(document, u"document"_s);
    Json wireDocument = document;
    Json layout;
    if (isTemplateKind(document) && jsonEntry(document, "template").is_object()
        && document["template"].contains("layout")) {
        Json workspaceTemplate = document["template"];
        // Copied out before the erase, which destroys the original value.
        layout = workspaceTemplate["layout"];
        workspaceTemplate.erase("layout");
        wireDocument["template"] = std::move(workspaceTemplate);
    }
    Json payload = Json::object();
    payload["payload_version"] = 1;
    payload["sync_id"] = jsonString(syncId);
    payload["document"] = std::move(wireDocument);
    // Each template payload has this key, with null if the template brought no layout; other
    // documents do not get it. The kind is read from `document` because wireDocument has been
    // moved from by now.
    if (isTemplateKind(document))
        payload["template_layout"] = std::move(layout);
    payload["created_at"] = jsonString(createdAt);
    return payload;
}

// Picks the validator by "kind". A template's layout is not covered and goes through
// validateWorkspaceTemplateLayout.
void validateWorkspaceDocumentShape(const Json &document)
{
    const Json &kind = jsonEntry(document, "kind");
    if (kind == "layout")
        validateLayoutDocument(document);
    else if (kind == "template")
        validateTemplateDocument(document);
    else
        refuse(kWorkspaceDocumentPath + u".kind yalnızca template veya layout olabilir."_s);
}

// Checks just enough structure to count the blocks, so it can be used on a document whose shape
// has not been validated.
std::size_t workspaceTemplateBlockCount(const Json &document)
{
    const Json &workspaceTemplate = jsonEntry(document, "template");
    if (!workspaceTemplate.is_object())
        refuse(kWorkspaceTemplatePath + u" JSON nesnesi olmalı."_s);
    const Json &blocks = jsonEntry(workspaceTemplate, "blocks");
    if (!blocks.is_array())
        refuse(kWorkspaceBlocksPath + u" geçersiz."_s);
    return blocks.size();
}

// The layout spreads the template's blocks over its columns, so there is one block count for each
// column and together they have to equal `blockCount`. For 5 blocks in three columns, [2, 0, 3] is
// valid.
void validateWorkspaceTemplateLayout(const Json &layout, std::size_t blockCount)
{
    if (!jsonHasExactKeys(layout, {"count", "weights", "block_counts"}))
        refuse(kWorkspaceLayoutPath + u" alanları geçersiz."_s);
    const qint64 count = columnCount(layout, kWorkspaceLayoutPath);
    // The size is tested before the arrays are walked. The number in the message is fixed text and
    // has to follow the constant if that changes.
    if (!jsonUtf8FitsIn(layout, kCreatorWorkspaceWireBudgetBytes))
        refuse(kWorkspaceLayoutPath + u" en fazla 1048576 byte olabilir."_s);
    checkColumnWeights(layout, count, kWorkspaceLayoutPath);
    const Json &blockCounts = layout["block_counts"];
    if (!blockCounts.is_array() || qint64(blockCounts.size()) != count)
        refuse(kWorkspaceLayoutPath + u".block_counts count uzunluğunda olmalı."_s);
    // Held just above the block count once it passes it, so no crafted entries wrap around.
    std::uint64_t sum = 0;
    for (const Json &entry : blockCounts) {
        const std::optional<qint64> blocks = jsonInteger(entry);
        if (!blocks || *blocks < 0)
            refuse(kWorkspaceLayoutPath + u".block_counts negatif olmayan tam sayılar olmalı."_s);
        // With a block count of 5 and entries 3 and 4, sum goes to 3 and then to min(7, 6) = 6,
        // which differs from 5 and is refused below. Capping at one above the count keeps a
        // mismatch visible however many entries follow.
        sum = std::min<std::uint64_t>(sum + std::uint64_t(*blocks), std::uint64_t(blockCount) + 1);
    }
    if (sum != blockCount)
        refuse(kWorkspaceLayoutPath + u".block_counts toplamı template.blocks ile eşleşmeli."_s);
}

// Measures the payload as a whole, so a template and its layout share this budget even if the
// layout passed its own test.
void validateWorkspaceWireSize(const Json &payload)
{
    if (!jsonUtf8FitsIn(payload, kCreatorWorkspaceWireBudgetBytes))
        refuse(u"creator_workspace_documents payload en fazla 1048576 byte olabilir."_s);
}

// Reverses the split made by creatorWorkspaceWirePayload on a copy of the document. A layout
// already inside is replaced, and a null one is stored as null; the layout itself is not checked
// here.
Json attachWorkspaceTemplateLayout(const Json &document, const Json &layout)
{
    if (!jsonEntry(document, "template").is_object())
        refuse(kWorkspaceTemplatePath + u" JSON nesnesi olmalı."_s);
    Json withLayout = document;
    withLayout["template"]["layout"] = layout;
    return withLayout;
}

} // namespace orvel
