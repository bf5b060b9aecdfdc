/*
 * Turns the stored blocks of a column into editor rows and the rows back into blocks, keeping the
 * block ids stable through a map from row key to id. A normal export reuses the blocks of rows
 * unchanged since the last one. A recovery export starts from the same live blocks, then lays
 * pending table drafts over a copy, putting deleted rows back where their snapshot allows. Both
 * end in the same content check. Drafts that contradict the live rows or each other raise
 * FormatError instead of giving a guessed column.
 */
#include "features/notes/session/note_column_editor.h"

#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "domain/document/text_document_content.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Priority 3 is the neutral value here: carriesCreatorMetadata treats any other priority as data a
// note cannot hold, so the two places must agree.
CreatorIdeaDocumentBlock editorBlockOf(const TextDocumentBlock &block)
{
    return CreatorIdeaDocumentBlock{
        .depth = block.depth(),
        .title = block.text(),
        .isCompleted = block.completed(),
        .createdAt = block.createdAt(),
        .blockType = block.type() == TextDocumentBlockType::todo ? CreatorIdeaBlockType::todo
                                                                  : CreatorIdeaBlockType::paragraph,
        .priority = 3,
        .textFormat = block.format(),
        .table = block.tableData(),
    };
}

bool hasContentOrStructure(const EditorRow &row)
{
    return !row.title().isEmpty() || row.depth() != 0 || row.isTodo() || row.isCompleted() ||
           !row.textFormat().isEmpty() || row.table().has_value();
}

bool carriesCreatorMetadata(const EditorRow &row)
{
    return row.id().has_value() || row.priority() != 3 || row.plannedDate().has_value();
}

// The content is built only for the checks its construction makes and is then dropped.
void checkAsOneColumnContent(const TextDocumentColumn &column)
{
    TextDocumentContent({column});
}

std::optional<qsizetype> indexOfKey(const auto &rows, int key)
{
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        if (rows[i].row.key() == key)
            return i;
    }
    return std::nullopt;
}

// The positions of the row's ancestors in the snapshot, root first.
std::vector<qsizetype> ancestorsOf(const EditorRowList &snapshot, qsizetype position)
{
    std::vector<qsizetype> ancestors;
    // Walks upwards and takes the nearest row of each smaller depth. With depths 0, 1, 2, 1, 2 and
    // position 4 it takes index 3, then index 0, and returns 0, 3. A row of depth 0 has no
    // ancestors.
    int wanted = snapshot[position].depth() - 1;
    for (qsizetype i = position - 1; i >= 0 && wanted >= 0; --i) {
        if (snapshot[i].depth() == wanted) {
            ancestors.insert(ancestors.begin(), i);
            --wanted;
        }
    }
    if (wanted >= 0)
        throw FormatError(u"A pending table source snapshot does not contain its full hierarchy."_s);
    return ancestors;
}

// Where the snapshot row at `position` goes among the exported rows: before the next
// snapshot row that still exists, else after the previous one.
qsizetype insertionIndex(const EditorRowList &snapshot, qsizetype position, const auto &rows)
{
    // With a snapshot A, B, C, D and exported rows A, X, D, row B finds A at 0 and, as C is gone,
    // D at 2; it goes in at 2, after the new row X.
    std::optional<qsizetype> previous;
    for (qsizetype i = position - 1; i >= 0 && !previous; --i)
        previous = indexOfKey(rows, snapshot[i].key());
    std::optional<qsizetype> next;
    for (qsizetype i = position + 1; i < snapshot.size() && !next; ++i)
        next = indexOfKey(rows, snapshot[i].key());
    // If the surviving neighbours have swapped order, no place lies between them, so the draft is
    // refused.
    if (previous && next && *previous >= *next)
        throw FormatError(u"A pending table source row moved across its recovery anchors."_s);
    if (next)
        return *next;
    if (previous)
        return *previous + 1;
    if (rows.empty())
        return 0;
    throw FormatError(u"A pending table source row has no compatible recovery anchor."_s);
}

// The table id must be the same in the source row, the source table and the candidate, and the
// snapshot must hold the source row's key exactly once, with an equal row. Later steps rely on
// this when they match rows by key alone.
void validateDraft(const EditorPendingTableDraft &draft)
{
    const EditorRow &source = draft.sourceRow();
    const QString &tableId = draft.sourceTable().id();
    if (!source.table() || source.table()->id() != tableId || draft.candidate().id() != tableId || source.isTodo() ||
        carriesCreatorMetadata(source))
        throw FormatError(u"A pending table candidate has incompatible source provenance."_s);
    qsizetype matches = 0;
    bool equal = false;
    for (const EditorRow &row : draft.sourceRows()) {
        if (row.key() == source.key()) {
            ++matches;
            equal = row == source;
        }
    }
    if (matches != 1 || !equal)
        throw FormatError(u"A pending table candidate has incompatible row provenance."_s);
}

} // namespace

NoteColumnEditor::NoteColumnEditor(const TextDocumentColumn &column, Clock clock, IdSource newId)
    : _columnId(column.id()), _newId(newId ? std::move(newId) : IdSource(newUuidV4))
{
    // Column, block and table identities share one set, so a new block id cannot repeat any of
    // them.
    _usedIdentities.insert(_columnId);
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const TextDocumentBlock &block : column.blocks()) {
        _usedIdentities.insert(block.id());
        if (block.tableData()) {
            for (const QString &identity : block.tableData()->identities())
                _usedIdentities.insert(identity);
        }
        blocks.push_back(editorBlockOf(block));
    }
    _controller = std::make_unique<EditorDocumentController>(
        blocks, EditorControllerOptions{
                    .portableIdentityForRow = [this](int key) -> std::optional<QString> {
                        // Looked up at call time, because _blockIds is filled only after the
                        // controller exists. A row that has not been given an id yet yields
                        // nullopt.
                        const auto found = _blockIds.constFind(key);
                        return found == _blockIds.cend() ? std::nullopt : std::optional<QString>(*found);
                    },
                    .clock = std::move(clock),
                });
    checkAsOneColumnContent(column);
    const EditorRowList &rows = _controller->rows();
    // Rows and blocks are paired by position, which holds only before the first edit. A row beyond
    // the column's blocks gets no id, and _holdsOnlyPlaceholder relies on that.
    for (qsizetype i = 0; i < column.blocks().size() && i < rows.size(); ++i)
        _blockIds.insert(rows[i].key(), column.blocks()[i].id());
}

NoteColumnEditor::~NoteColumnEditor() = default;

void NoteColumnEditor::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _controller->dispose();
}

void NoteColumnEditor::_requireLive() const
{
    if (_disposed)
        throw StateError(u"Note column editor is disposed."_s);
}

// Ids are given lazily, at the first export of a row. The entry stays after the row is deleted,
// which is how a recovery export finds the id of a row it brings back. A bad id throws before
// either container changes.
QString NoteColumnEditor::_blockIdOf(const EditorRow &row)
{
    if (const auto found = _blockIds.constFind(row.key()); found != _blockIds.cend())
        return *found;
    QString id = _newId();
    if (!isTextDocumentIdentity(id) || _usedIdentities.contains(id))
        throw FormatError(u"Note block identity is invalid or reused."_s);
    _usedIdentities.insert(id);
    _blockIds.insert(row.key(), id);
    return id;
}

// With identityMustBeKnown a row without an id is an error; it is set for rows taken from a
// draft's snapshot, which must return under the id they had. A given `table` replaces the row's
// own, which is how a candidate gets into the block.
TextDocumentBlock NoteColumnEditor::_exportRow(const EditorRow &row, bool identityMustBeKnown,
                                               const std::optional<DocumentTable> &table)
{
    QString id;
    if (identityMustBeKnown) {
        const auto found = _blockIds.constFind(row.key());
        if (found == _blockIds.cend())
            throw FormatError(u"A deleted pending table row has no known portable block identity."_s);
        id = *found;
    } else {
        id = _blockIdOf(row);
    }
    if (carriesCreatorMetadata(row))
        throw FormatError(u"Creator-only row metadata cannot be represented in a Notes recovery copy."_s);
    return TextDocumentBlock(id, row.depth(), row.title(),
                             row.isTodo() ? TextDocumentBlockType::todo : TextDocumentBlockType::paragraph,
                             row.isCompleted(), row.createdAt(), row.textFormat(), table ? table : row.table());
}

// One blank row without an id stands for an empty column. Once a row has an id it is exported even
// when blank, so a stored empty block is not lost.
bool NoteColumnEditor::_holdsOnlyPlaceholder() const
{
    const EditorRowList &rows = _controller->rows();
    return rows.size() == 1 && !_blockIds.contains(rows.front().key()) && !hasContentOrStructure(rows.front());
}

QList<TextDocumentBlock> NoteColumnEditor::_exportLiveBlocks()
{
    if (_holdsOnlyPlaceholder())
        return {};
    // A row is immutable and its block id never changes, so the rows that are the same row
    // objects as in the last export give the blocks they gave then; a keystroke exports one.
    const EditorRowList &rows = _controller->rows();
    // If only row 2 of five changed, prefix and suffix are both 2 and the loop exports index 2
    // alone. If a row is inserted at 2 among four, the sizes differ: blocks 0 and 1 are kept, the
    // new row is exported, and old blocks 2 and 3 follow.
    const qsizetype prefix = rows.commonPrefix(_exported.rows);
    const qsizetype suffix = rows.commonSuffix(_exported.rows, prefix);
    if (prefix == rows.size() && prefix == _exported.rows.size())
        return _exported.blocks;
    QList<TextDocumentBlock> blocks;
    if (rows.size() == _exported.rows.size()) {
        // Typing keeps the count of rows: the list comes over in one copy and only the
        // changed rows' blocks are put in.
        blocks = _exported.blocks;
        for (qsizetype i = prefix; i < rows.size() - suffix; ++i)
            blocks[i] = _exportRow(rows[i], false);
    } else {
        // Reserved first so the kept blocks are copied once, not again as the list grows.
        blocks.reserve(rows.size());
        for (qsizetype i = 0; i < prefix; ++i)
            blocks.push_back(_exported.blocks[i]);
        for (qsizetype i = prefix; i < rows.size() - suffix; ++i)
            blocks.push_back(_exportRow(rows[i], false));
        for (qsizetype i = _exported.blocks.size() - suffix; i < _exported.blocks.size(); ++i)
            blocks.push_back(_exported.blocks[i]);
    }
    // Stored only after each row has been exported, so an exception leaves the previous rows and
    // blocks paired.
    _exported = {rows, blocks};
    return blocks;
}

NoteColumnEditor::RecoveryRows NoteColumnEditor::_exportLiveRows()
{
    const QList<TextDocumentBlock> blocks = _exportLiveBlocks();
    const EditorRowList &rows = _controller->rows();
    RecoveryRows exported;
    exported.reserve(blocks.size());
    // Counts blocks, not rows: for a lone placeholder there are no blocks, and its row is left
    // out.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        exported.push_back({rows[i], blocks[i]});
    return exported;
}

TextDocumentColumn NoteColumnEditor::_column(QList<TextDocumentBlock> blocks, double weight)
{
    TextDocumentColumn column(_columnId, weight, std::move(blocks));
    _exportCheck.next({column});
    return column;
}

TextDocumentColumn NoteColumnEditor::exportColumn(double weight)
{
    _requireLive();
    return _column(_exportLiveBlocks(), weight);
}

TextDocumentColumn NoteColumnEditor::exportRecoveryColumn(const QList<EditorPendingTableDraftHandle> &drafts,
                                                          double weight)
{
    _requireLive();
    if (drafts.isEmpty())
        return _column(_exportLiveBlocks(), weight);
    // The drafts change this copy, not _exported, so a recovery export does not leak pending cells
    // into the next normal export. `handled` and `taken` span all drafts to catch conflicts
    // between them.
    RecoveryRows rows = _exportLiveRows();
    QSet<int> handled;
    std::map<int, EditorRow> taken;
    for (const EditorPendingTableDraftHandle &draft : drafts)
        _addPendingDraft(rows, *draft, handled, taken);
    QList<TextDocumentBlock> blocks;
    blocks.reserve(qsizetype(rows.size()));
    for (const RecoveryRow &row : rows)
        blocks.push_back(row.block);
    return _column(std::move(blocks), weight);
}

// Applies one draft. If the source row is still among the rows, its block is replaced in place;
// otherwise the missing ancestors and then the row itself are inserted by their snapshot
// positions.
void NoteColumnEditor::_addPendingDraft(RecoveryRows &rows, const EditorPendingTableDraft &draft, QSet<int> &handled,
                                        std::map<int, EditorRow> &taken)
{
    // Remembers which version of a row a draft brought in. Two drafts may name the same deleted
    // parent, but only with equal rows.
    const auto take = [&taken](const EditorRow &row) {
        const auto [found, inserted] = taken.emplace(row.key(), row);
        if (!inserted && !(found->second == row))
            throw FormatError(u"Pending table candidates disagree about a deleted source row."_s);
    };
    const auto takenDiffers = [&taken](const EditorRow &row) {
        const auto found = taken.find(row.key());
        return found != taken.end() && !(found->second == row);
    };
    validateDraft(draft);
    const EditorRow &source = draft.sourceRow();
    if (handled.contains(source.key()))
        throw FormatError(u"A column contains conflicting pending table candidates."_s);
    handled.insert(source.key());

    if (const auto live = indexOfKey(rows, source.key())) {
        if (takenDiffers(source))
            throw FormatError(u"Pending table candidates disagree about their original row."_s);
        RecoveryRow &row = rows[*live];
        if (!_blockIds.contains(source.key()) || row.row.createdAt() != source.createdAt())
            throw FormatError(u"A pending table no longer matches its original portable row."_s);
        // While the live row still has the draft's table, only the table is swapped and the row's
        // other live values stay. If the table is gone or is a different one, the whole source row
        // takes the live row's place.
        if (row.row.table() && row.row.table()->id() == draft.sourceTable().id()) {
            row.block = _exportRow(row.row, false, draft.candidate());
        } else {
            take(source);
            row = {source, _exportRow(source, true, draft.candidate())};
        }
        return;
    }

    const EditorRowList &snapshot = draft.sourceRows();
    std::optional<qsizetype> position;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i] == source) {
            if (position)
                throw FormatError(u"A pending table source row has ambiguous recovery provenance."_s);
            position = i;
        }
    }
    if (!position)
        throw FormatError(u"A pending table source row has ambiguous recovery provenance."_s);
    // Root first, so that a parent is in place before its child looks for an anchor. An ancestor
    // already present, live or restored by an earlier draft, is kept if its depth still fits.
    for (const qsizetype ancestorAt : ancestorsOf(snapshot, *position)) {
        const EditorRow &ancestor = snapshot[ancestorAt];
        if (const auto live = indexOfKey(rows, ancestor.key())) {
            if (rows[*live].row.depth() != ancestor.depth())
                throw FormatError(u"A pending table ancestor moved to an incompatible depth."_s);
            if (takenDiffers(ancestor))
                throw FormatError(u"Pending table candidates disagree about a deleted ancestor."_s);
            continue;
        }
        take(ancestor);
        const qsizetype at = insertionIndex(snapshot, ancestorAt, rows);
        rows.insert(rows.begin() + at, RecoveryRow{ancestor, _exportRow(ancestor, true)});
    }
    take(source);
    // Searched after the ancestors went in, as they can now serve as anchors. For a snapshot P, T,
    // Q with only Q left, P goes in at 0, then T finds P at 0 and Q at 1 and goes in at 1.
    const qsizetype at = insertionIndex(snapshot, *position, rows);
    rows.insert(rows.begin() + at, RecoveryRow{source, _exportRow(source, true, draft.candidate())});
}

} // namespace orvel
