/*
 * Rebuilds a column's rows and its stored task list so that pending table drafts can be written
 * into a recovery copy. Each draft is either laid over its surviving row or put back, ancestors
 * first, at a place worked out from the source rows it carries. The rows then get matching tasks,
 * taken from the persisted list or made from identities that remember() collected earlier.
 * Whatever cannot be matched beyond doubt ends in a StateError instead of a guess.
 */
#include "editor/session/creator_session_recovery_rows.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_row_list.h"

#include <QHash>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

[[noreturn]] void refuse(const char16_t *message) { throw StateError(QString::fromUtf16(message)); }

// Every field has to hold its blank value; a row that has an id, a date or a table is kept as
// content.
bool onlyBlankPlaceholder(const EditorRowList &rows)
{
    if (rows.size() != 1)
        return false;
    const EditorRow &row = rows.front();
    return !row.id() && row.depth() == 0 && row.title().isEmpty() && !row.isTodo() && !row.isCompleted()
           && row.priority() == 3 && !row.plannedDate() && row.textFormat().isEmpty() && !row.table();
}

// The same stored block seen at two moments: the newer one may have gained an id since.
bool sameSource(const EditorRow &older, const EditorRow &newer)
{
    return older.depth() == newer.depth() && older.createdAt() == newer.createdAt()
           && (older.id() == newer.id() || (!older.id() && newer.id()));
}

// The position of the key among the draft's source rows, when it is there exactly once.
std::optional<int> uniquePosition(const EditorRowList &sourceRows, int key)
{
    std::optional<int> found;
    for (int i = 0; i < sourceRows.size(); ++i) {
        if (sourceRows[i].key() != key)
            continue;
        // A second match gives the same answer as no match, so callers refuse duplicates and
        // missing keys alike.
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

int sourcePosition(const EditorPendingTableDraft &draft)
{
    const std::optional<int> position = uniquePosition(draft.sourceRows(), draft.sourceRow().key());
    if (!position)
        refuse(u"Tablo taslağının kaynak sırası belirsiz.");
    return *position;
}

// The nearest row of each smaller depth before the row at `position`, outermost first.
EditorRowList sourceAncestors(const EditorRowList &sourceRows, int position)
{
    EditorRowList ancestors;
    // Walks upwards taking one row per depth. For source depths 0, 1, 1, 2 and position 3, it
    // wants depth 1 and takes row 2, then wants depth 0, skips row 1 and takes row 0. A row at
    // depth 0 starts with -1 and has no ancestors.
    int wanted = sourceRows[position].depth() - 1;
    for (int i = position - 1; i >= 0 && wanted >= 0; --i)
        if (sourceRows[i].depth() == wanted) {
            ancestors.prepend(sourceRows[i]);
            --wanted;
        }
    if (wanted >= 0)
        refuse(u"Tablo taslağının kaynak üst maddesi eksik.");
    return ancestors;
}

// Where the source row at `position` goes back in: right before the next surviving source row,
// else right after the previous one.
int recoveryInsertionIndex(const EditorRowList &working, const EditorRowList &sourceRows, int position)
{
    // Both searches go outwards from the position and stop at the first source row still in the
    // working list. With source A B C D and working A X D, restoring B finds A at 0 and D at 2, so
    // B goes in at 2, after the newer X.
    std::optional<int> previous;
    for (int i = position - 1; i >= 0 && !previous; --i)
        previous = editorRowIndexOfKey(working, sourceRows[i].key());
    std::optional<int> next;
    for (int i = position + 1; i < sourceRows.size() && !next; ++i)
        next = editorRowIndexOfKey(working, sourceRows[i].key());
    // Anchors that have swapped order leave no place that lies between them.
    if (previous && next && *previous >= *next)
        refuse(u"Tablo taslağı kaynak sıralama çapaları arasında taşındı.");
    if (next)
        return *next;
    if (previous)
        return *previous + 1;
    // Only an empty list may go without an anchor; rows that share nothing with the source rows
    // are refused.
    if (working.isEmpty())
        return 0;
    refuse(u"Tablo taslağı için güvenli kaynak çapası bulunamadı.");
}

// Holds the working rows while drafts are applied one after another. Rows put back for one draft
// stay in the list, so they serve later drafts as ancestors and as anchors.
class RecoveryRowsBuilder {
public:
    explicit RecoveryRowsBuilder(const EditorRowList &rows) : _working(onlyBlankPlaceholder(rows) ? EditorRowList() : rows)
    {
    }

    void apply(const EditorPendingTableDraft &draft)
    {
        const EditorRow &source = draft.sourceRow();
        const int key = source.key();
        // Two drafts for one row would overwrite each other's table, so the second is refused.
        if (_draftKeys.contains(key))
            refuse(u"Bir kaynak satırın tablo kurtarma kimliği çakıştı.");
        _draftKeys.insert(key);
        const std::optional<int> position = uniquePosition(draft.sourceRows(), key);
        // The row the draft names must equal its entry in the draft's own source list, since
        // ancestors and anchors are read from that list.
        if (!position || draft.sourceRows()[*position] != source)
            refuse(u"Tablo taslağının kaynak kimliği belirsiz.");

        if (const std::optional<int> at = editorRowIndexOfKey(_working, key)) {
            const EditorRow &current = _working[*at];
            // Finding the key is not enough: the row must still be the same stored block and hold
            // the table with the id the draft started from.
            if (!sameSource(source, current) || !current.table() || current.table()->id() != draft.sourceTable().id())
                refuse(u"Tablo taslağı artık aynı kaynak satıra bağlı değil.");
            // Only the table is replaced, so what the row has gained since, such as an id,
            // survives.
            _working[*at] = current.copyWith({.table = draft.candidate()});
            return;
        }
        // Ancestors come outermost first and before the row itself, so each one is in place as an
        // anchor for the next. With source P, its child C, then Q, and only Q left, P goes in at 0
        // and C then lands at 1, between them.
        for (const EditorRow &ancestor : sourceAncestors(draft.sourceRows(), *position))
            _restoreAncestor(ancestor, draft.sourceRows());
        _record(source);
        _working.insert(recoveryInsertionIndex(_working, draft.sourceRows(), *position),
                        source.copyWith({.table = draft.candidate()}));
    }

    // Moves the rows out, so it has to be the last call on the builder.
    EditorRowList take() { return std::move(_working); }

private:
    void _restoreAncestor(const EditorRow &ancestor, const EditorRowList &sourceRows)
    {
        if (const std::optional<int> at = editorRowIndexOfKey(_working, ancestor.key())) {
            if (!sameSource(ancestor, _working[*at]))
                refuse(u"Tablo taslağının kaynak üst maddesi farklı bir sıraya taşındı.");
            // An ancestor that survived in the column may have been edited and only has to be the
            // same block. One put back by an earlier draft must match exactly, or the two drafts
            // disagree about its content.
            const auto inserted = _inserted.constFind(ancestor.key());
            if (inserted != _inserted.constEnd() && *inserted != ancestor)
                refuse(u"Tablo taslakları farklı kaynak üst maddeleri içeriyor.");
            return;
        }
        _record(ancestor);
        const std::optional<int> position = uniquePosition(sourceRows, ancestor.key());
        if (!position)
            refuse(u"Tablo taslağının kaynak üst maddesi bulunamadı.");
        _working.insert(recoveryInsertionIndex(_working, sourceRows, *position), ancestor);
    }
    // Keeps the row in its source form, without the candidate table, so that later drafts are
    // compared with what was stored.
    void _record(const EditorRow &row)
    {
        const auto inserted = _inserted.constFind(row.key());
        if (inserted != _inserted.constEnd() && *inserted != row)
            refuse(u"Tablo taslakları farklı kaynak sıraları içeriyor.");
        _inserted.insert(row.key(), row);
    }

    EditorRowList _working;
    QSet<int> _draftKeys;
    QHash<int, EditorRow> _inserted;
};

// Carries the identity fields and the paragraph type; the remaining fields keep their defaults.
CreatorIdeaTask placeholderTask(const CreatorRecoveryTaskIdentity &identity)
{
    return CreatorIdeaTask(CreatorIdeaTaskFields{.id = identity.id,
                                                 .syncId = identity.syncId,
                                                 .ideaId = identity.ideaId,
                                                 .createdAt = identity.createdAt,
                                                 .blockType = CreatorIdeaBlockType::paragraph});
}

} // namespace

void CreatorRecoveryIdentities::remember(const QList<CreatorIdeaTask> &tasks)
{
    for (const CreatorIdeaTask &task : tasks) {
        if (!task.id())
            continue;
        if (!ownerIdeaId)
            ownerIdeaId = task.ideaId();
        if (task.ideaId() != *ownerIdeaId)
            continue;
        const CreatorRecoveryIdentityKey key{*task.id(), task.createdAt().microsecondsSinceEpoch(), task.ideaId()};
        // Once ambiguous, a key stays so until clear(), even if later tasks agree on one sync id.
        if (ambiguous.contains(key))
            continue;
        const auto seen = known.find(key);
        // A missing sync id also counts as different: a task seen first without one and then with
        // one makes its key ambiguous.
        if (seen != known.end() && seen->second.syncId != task.syncId()) {
            known.erase(seen);
            ambiguous.insert(key);
            continue;
        }
        known.insert_or_assign(key, CreatorRecoveryTaskIdentity{*task.id(), task.syncId(), task.ideaId(), task.createdAt()});
    }
}

// The owner idea is kept, so tasks of another idea are still skipped afterwards.
void CreatorRecoveryIdentities::clear()
{
    known.clear();
    ambiguous.clear();
}

EditorRowList creatorRecoveryRows(const EditorRowList &rows, const QList<EditorPendingTableDraftHandle> &drafts)
{
    RecoveryRowsBuilder builder(rows);
    for (const EditorPendingTableDraftHandle &draft : drafts)
        builder.apply(*draft);
    return builder.take();
}

QList<CreatorIdeaTask> creatorRecoveryPersistedTasks(const EditorRowList &recoveryRows,
                                                     const QList<EditorPendingTableDraftHandle> &drafts,
                                                     const QList<CreatorIdeaTask> &persisted,
                                                     const CreatorRecoveryIdentities &identities)
{
    // Read through the shared list: the column's copy is made only when a placeholder joins it,
    // which a keystroke in a stored paragraph never needs, and an owner can tell an unchanged
    // list by its identity.
    QList<CreatorIdeaTask> result = persisted;
    QHash<qint64, qsizetype> byId;
    byId.reserve(persisted.size());
    for (qsizetype i = 0; i < persisted.size(); ++i) {
        const std::optional<qint64> id = persisted[i].id();
        if (!id)
            continue;
        // Rows are matched to tasks by id alone, so a repeated id would leave the match open.
        if (byId.contains(*id))
            refuse(u"Kurtarma belgesinin madde kimlikleri doğrulanamadı.");
        byId.insert(*id, i);
    }
    // Collects the rows the drafts depend on, their sources and all ancestors, which are held to a
    // stricter identity check below.
    QSet<int> draftKeys;
    for (const EditorPendingTableDraftHandle &draft : drafts) {
        const int position = sourcePosition(*draft);
        draftKeys.insert(draft->sourceRow().key());
        for (const EditorRow &ancestor : sourceAncestors(draft->sourceRows(), position))
            draftKeys.insert(ancestor.key());
    }
    for (const EditorRow &row : recoveryRows) {
        if (!row.id())
            continue;
        if (!identities.ownerIdeaId)
            refuse(u"Kurtarma belgesinin sahibi doğrulanamadı.");
        const qint64 owner = *identities.ownerIdeaId;
        const qint64 created = row.createdAt().microsecondsSinceEpoch();
        const CreatorRecoveryIdentityKey key{*row.id(), created, owner};
        // Other rows with an ambiguous key may still pass when the persisted list holds their
        // task. If it does not, the lookup in the known identities fails, because remember() took
        // the key out of there.
        if (draftKeys.contains(row.key()) && identities.ambiguous.contains(key))
            refuse(u"Kurtarma maddesinin kalıcı kimliği belirsiz.");
        if (const auto stored = byId.constFind(*row.id()); stored != byId.constEnd()) {
            // The const access keeps the shared list from being copied by a mere read.
            const CreatorIdeaTask &task = std::as_const(result)[*stored];
            if (task.ideaId() != owner || task.createdAt().microsecondsSinceEpoch() != created)
                refuse(u"Kurtarma maddesinin kalıcı kimliği değişti.");
            continue;
        }
        const auto identity = identities.known.find(key);
        // A placeholder without a sync id could not be tied to its stored task, so a missing or
        // empty one is refused.
        if (identity == identities.known.end() || !identity->second.syncId || identity->second.syncId->isEmpty())
            refuse(u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı.");
        // The size before the push is the placeholder's index: with three tasks it is 3. A later
        // row with the same id is then checked against the placeholder instead of adding a second
        // one.
        byId.insert(*row.id(), result.size());
        result.push_back(placeholderTask(identity->second));
    }
    return result;
}

} // namespace orvel
