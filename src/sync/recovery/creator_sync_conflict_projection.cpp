/*
 * Builds an in-memory preview of what one stored remote change would have made of a creator
 * document, and writes nothing. A delete is answered first; any other change is decoded, its
 * identity checked, and its payload type picks the idea, task or layout projection. Each
 * projection takes from the change what it carries and fills the gaps from the local snapshot, if
 * there is one. The result pairs a notice with a snapshot, which is absent when the change gives
 * no text to show.
 */
#include "sync/recovery/creator_sync_conflict_projection.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "domain/document/document_json.h"
#include "domain/models/creator/templates/creator_column_rules.h"
#include "sync/codec/canonical_payload_decoder.h"
#include "sync/codec/creator_content_idea_payload.h"
#include "sync/codec/creator_idea_task_payload.h"
#include "sync/codec/creator_workspace_document_payload.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kTaskNotice = u"Yalnız gelen tek blok gösteriliyor; bu tam uzak belge değildir. Kopyada bu blok bağımsız "
                            u"olur, üst/alt blokları ve kronometre ilişkileri kopyalanmaz. Gönderilmeyen biçim alanları "
                            u"varsa saklanan yerel biçimden uyarlanır."_s;

// The idea projection needs this when the local document is gone: the snapshot still gets one
// column, of weight 1.0, that holds no blocks.
QList<DocumentRevisionColumn> emptyColumn()
{
    return {DocumentRevisionColumn({}, 1.0)};
}

CreatorSyncConflictProjection ideaProjection(const CanonicalCreatorContentIdeaFields &idea,
                                             const std::optional<DocumentRevisionSnapshot> &local)
{
    // Title and markdown body come from the change even where the local ones differ; only the
    // columns are local, since an idea payload carries no blocks.
    if (local)
        return {u"Yerel belgenin blokları, gelen belge adı ve ek metinle birlikte gösteriliyor. Bu birleşik önizleme "
                u"tam uzak belge değildir; ayrı kopya mevcut belgeyi değiştirmez."_s,
                DocumentRevisionSnapshot(local->columns(), idea.title, idea.markdownBody)};
    return {u"Gelen belge adı ve ek metin gösteriliyor. Bu kayıt editör bloklarını içermez; yerel belge artık "
            u"bulunmuyor. Kopya yalnız gösterilen içeriği içerir."_s,
            DocumentRevisionSnapshot(emptyColumn(), idea.title, idea.markdownBody)};
}

// Finds the first block with this sync id in any column, or null when there is no local snapshot
// or no match. A block without a sync id never matches. The result points at the block instead of
// copying it, so it must not outlive the snapshot.
const DocumentRevisionBlock *localBlock(const std::optional<DocumentRevisionSnapshot> &local, const QString &syncId)
{
    if (!local)
        return nullptr;
    for (const DocumentRevisionColumn &column : local->columns())
        for (const DocumentRevisionBlock &block : column.blocks())
            if (block.syncId() == syncId)
                return &block;
    return nullptr;
}

// Previews a single block. Each optional field follows one order: the incoming value if the change
// carries the field, else the stored block's value, else a default. The "has" flags matter because
// a field that is present but empty clears the value, while an absent field leaves the stored one.
CreatorSyncConflictProjection taskProjection(const CanonicalCreatorIdeaTaskFields &task,
                                             const std::optional<DocumentRevisionSnapshot> &local)
{
    const DocumentRevisionBlock *stored = localBlock(local, task.syncId);
    DocumentTextFormat format = task.textFormat;
    // The stored format belongs to the old text, so it is rebased onto the incoming title before
    // use. This step still takes its style from the change; the next one replaces that style when
    // the change carried none. In the opposite order the stored style would be overwritten here.
    if (stored && !task.hasTextFormat)
        format = stored->format().rebaseText(stored->text(), task.title).withStyle(task.textFormat.style());
    if (stored && !task.hasTextStyle)
        format = format.withStyle(stored->format().style().rebaseText(stored->text(), task.title));
    // A priority that is present but null becomes 1, not the stored priority: with 3 stored, a
    // null gives 1 and an absent field gives 3.
    const int priority = task.hasPriority ? int(task.priority.value_or(1)) : stored ? stored->priority() : 1;
    // A planned date sent as null clears the date; the stored date is used only when the field is
    // absent.
    const std::optional<Instant> plannedDate =
        task.hasPlannedDate ? (task.plannedDate ? std::optional<Instant>(parseDateKey(*task.plannedDate)) : std::nullopt)
                            : stored ? stored->plannedDate() : std::nullopt;
    const std::optional<DocumentTable> table = task.hasTableData ? task.table : stored ? stored->tableData() : std::nullopt;
    const DocumentRevisionBlock block(u"persisted:"_s + task.syncId, task.syncId, 0, task.title,
                                      task.blockType == u"todo"_s ? DocumentRevisionBlockType::todo
                                                                  : DocumentRevisionBlockType::paragraph,
                                      task.isCompleted, task.createdAt, priority, plannedDate, format, table);
    return {kTaskNotice, DocumentRevisionSnapshot({DocumentRevisionColumn({block}, 1.0)},
                                                  local ? local->title() : u"Gelen metin"_s)};
}

// Deals the local blocks out again into the columns the incoming layout describes. The layout
// holds only a count, weights and assignments by sync id, so the text shown is entirely local. A
// malformed layout throws instead of being repaired.
CreatorSyncConflictProjection layoutProjection(const CanonicalCreatorWorkspaceDocumentFields &workspace,
                                               const std::optional<DocumentRevisionSnapshot> &local)
{
    const Json &document = workspace.document;
    const bool isLayout = jsonEntry(document, "kind") == "layout";
    // The identity is checked before the local snapshot is looked at, so a mismatch throws even
    // when there would be nothing to show. An idea_sync_id of "abc" needs the sync id
    // "creator-layout:abc".
    if (isLayout) {
        const Json &ideaSyncId = jsonEntry(document, "idea_sync_id");
        if (!ideaSyncId.is_string() || workspace.syncId != u"creator-layout:"_s + jsonQString(ideaSyncId))
            throw StateError(u"Gelen sütun düzeninin belge kimliği eşleşmiyor."_s);
    }
    if (!isLayout || !local)
        return {u"Gelen sütun düzeni korundu; yerel metin olmadığı için metinli bir kopya üretilemez."_s, std::nullopt};
    const StateError invalid(u"Gelen sütun düzeni geçersiz."_s);
    const std::optional<qint64> count = jsonInteger(jsonEntry(document, "count"));
    // The count is bounded before it sizes the vector below, so a huge or negative number from the
    // change never reaches the allocation.
    if (!count || *count < 1 || *count > kCreatorMaxColumnCount)
        throw invalid;
    const Json &weights = jsonEntry(document, "weights");
    const Json &assignments = jsonEntry(document, "assignments");
    std::vector<QList<DocumentRevisionBlock>> columns(static_cast<std::size_t>(*count));
    // The column of the latest depth 0 block. Deeper blocks follow it, which keeps a nested block
    // with its root. It starts at 0 and carries over from one local column to the next.
    qint64 current = 0;
    for (const DocumentRevisionColumn &column : local->columns())
        for (const DocumentRevisionBlock &block : column.blocks()) {
            if (block.depth() == 0) {
                // Only depth 0 blocks are looked up. One without a sync id or an assignment goes
                // to column 0. With a count of 2, root A assigned to 1, its child B, then an
                // unassigned root C, the columns become [C] and [A, B].
                const Json &assigned = block.syncId() && assignments.is_object()
                    ? jsonEntry(assignments, jsonString(*block.syncId()))
                    : Json();
                const std::optional<qint64> index = assigned.is_null() ? std::optional<qint64>(0) : jsonInteger(assigned);
                // An assignment that is not an integer, or is outside 0 to count - 1, rejects the
                // whole layout; count itself is already out of range.
                if (!index || *index < 0 || *index >= *count)
                    throw invalid;
                current = *index;
            }
            columns[std::size_t(current)].append(block);
        }
    QList<DocumentRevisionColumn> projected;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        double weight = 1.0;
        // Columns beyond the end of the weights array keep 1.0, and surplus weights are ignored. A
        // weight that is present must be a finite number above zero.
        if (weights.is_array() && index < weights.size()) {
            if (!weights[index].is_number())
                throw documentRevisionError();
            weight = weights[index].get<double>();
        }
        if (!std::isfinite(weight) || weight <= 0)
            throw documentRevisionError();
        projected.append(DocumentRevisionColumn(std::move(columns[index]), weight));
    }
    return {u"Saklanan yerel metinler, gelen sütun düzeninde gösteriliyor. Tam uzak belge değildir; uzakta olup bu "
            u"yerel kopyada bulunmayan bloklar uydurulmaz. Ayrı kopya yalnız burada gösterilen metinleri içerir."_s,
            DocumentRevisionSnapshot(std::move(projected), local->title(), local->legacyMarkdownBody())};
}

} // namespace

// The local snapshot is only read here, and the same arguments give the same projection.
CreatorSyncConflictProjection creatorSyncConflictProjection(const SyncChange &change,
                                                            const std::optional<DocumentRevisionSnapshot> &local)
{
    // A delete returns before decoding, so its payload is never examined.
    if (change.isDelete())
        return {u"Gelen değişiklik bir silme isteğidir; ayrı bir metin sürümü içermez. Varsa yerel belgeyi ayrı "
                u"kopyalayabilirsiniz."_s,
                std::nullopt};
    const auto payload = CanonicalPayloadDecoder().decode(change.entityType, change.payload);
    // The id inside the payload, the change's sync id and its entity key must all agree; otherwise
    // the preview could show one record's content under another's identity.
    if (payload->syncId() != change.syncId || change.syncId != change.entityKey)
        throw StateError(u"Gelen değişiklik kimliği doğrulanamadı."_s);
    if (const auto *idea = dynamic_cast<const CanonicalCreatorContentIdeaPayload *>(payload.get()))
        return ideaProjection(idea->fields(), local);
    if (const auto *task = dynamic_cast<const CanonicalCreatorIdeaTaskPayload *>(payload.get()))
        return taskProjection(task->fields(), local);
    if (const auto *workspace = dynamic_cast<const CanonicalCreatorWorkspaceDocumentPayload *>(payload.get()))
        return layoutProjection(workspace->fields(), local);
    throw StateError(u"Bu değişiklik belge kurtarmasını desteklemiyor."_s);
}

} // namespace orvel
