/*
 * Keeps a document as three parallel views, a row list, one text joining the row titles, and the
 * offset at which each row starts, and swaps them together so that they agree. An edit arrives as
 * a whole list or as a row range with its replacement; it is normalised, validated against the
 * installed rows, and then applied by _replaceRows, whose inverse becomes the history step.
 * Normalising and validating come first because they may throw, and at that point the installed
 * rows are still untouched. Alongside this, leases suspend input, and a generation counter makes
 * capabilities captured earlier go stale.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_loaded_rows.h"
#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_row_replacement.h"
#include "editor/controller/editor_text_algorithms.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

FormatError tableBlockError() { return FormatError(u"Tablo bloğu bu şekilde değiştirilemez."_s); }

// The object the next installation fills: the installed one itself, moved, when nothing
// else holds it, else a copy, so a holder keeps the list it took.
template <class T>
std::shared_ptr<T> nextInstalledObject(const std::shared_ptr<const T> &installed)
{
    // Every installed object is made non-const, so moving out of it is sound.
    if (installed.use_count() == 1)
        return std::make_shared<T>(std::move(const_cast<T &>(*installed)));
    return std::make_shared<T>(*installed);
}

} // namespace

EditorDocumentController::EditorDocumentController(const QList<CreatorIdeaDocumentBlock> &blocks,
                                                   EditorControllerOptions options)
    : _options(std::move(options)), _identity(std::make_shared<EditorDocumentController *const>(this))
{
    EditorRowList rows = editorRowsFromBlocks(blocks);
    if (rows.isEmpty()) {
        rows.push_back(EditorRow({.localKey = 1, .createdAt = _options.clock()}));
        // The empty row already took key 1, so new rows start at 2.
        _install(std::move(rows), 2);
        return;
    }
    // Counts on the built rows using no key above their number: three rows leave 4 as the next
    // key.
    const int nextKey = static_cast<int>(rows.size()) + 1;
    _install(std::move(rows), nextKey);
}

EditorDocumentController::EditorDocumentController(EditorRowList rows, EditorControllerOptions options)
    : _options(std::move(options)), _identity(std::make_shared<EditorDocumentController *const>(this))
{
    // Rows given directly may carry keys in any order or with gaps, so the highest one decides:
    // keys 4, 9 and 2 make 10 the next key.
    int largest = 0;
    for (const EditorRow &row : rows)
        largest = std::max(largest, row.localKey());
    if (rows.isEmpty()) {
        // The same single empty row as a controller built from no blocks.
        rows.push_back(EditorRow({.localKey = 1, .createdAt = _options.clock()}));
        largest = 1;
    }
    _install(std::move(rows), largest + 1);
}

std::unique_ptr<EditorDocumentController> EditorDocumentController::fromTasks(const QList<CreatorIdeaTask> &tasks,
                                                                              Clock clock)
{
    // Uses new because the constructor taking rows is private, which std::make_unique could not
    // reach.
    return std::unique_ptr<EditorDocumentController>(
        new EditorDocumentController(editorRowsFromTasks(tasks), EditorControllerOptions{.clock = std::move(clock)}));
}

EditorDocumentController::~EditorDocumentController()
{
    // Callers share ownership of leases and may hold one longer than the controller lives.
    // Detaching them here keeps a later release() from calling into a destroyed object.
    for (const auto &lease : _inputLeases)
        lease->detach();
}

void EditorDocumentController::_install(EditorRowList rows, int nextKey)
{
    // Runs before any member is set. During construction _rows is still null, so no table counts
    // as already installed and each one has its storage size checked.
    _validateRows(rows);
    _nextRowKey = nextKey;
    // Loaded rows are normal already: loading makes titles single lines and completion
    // a todo's, and validation refuses the rest.
    _rowIds.clear();
    for (const EditorRow &row : rows)
        if (row.id())
            _rowIds.insert(*row.id());
    // The text and the line starts are both read from the rows before the move into _rows empties
    // the local list.
    const QString text = editorRowsText(rows);
    _lineStarts = std::make_shared<QList<int>>(editorLineStarts(rows));
    _rows = std::make_shared<EditorRowList>(std::move(rows));
    _value = {.text = text, .selection = EditorTextSelection::collapsed(0), .composing = {}};
}

bool EditorDocumentController::compositionIsActive() const
{
    // The snapshot counts as well as the composing range, so a composition can still be active
    // when the value itself has no composing text.
    return _compositionSnapshot.has_value() || _value.isComposing();
}

std::optional<QString> EditorDocumentController::portableIdentityForRow(int localKey) const
{
    if (!_options.portableIdentityForRow)
        return std::nullopt;
    return _options.portableIdentityForRow(localKey);
}

// Finds the last row whose start is not past the offset. With starts 0, 4 and 9, offset 3 (the
// line break ending the first row) gives row 0, offset 4 gives row 1, and an offset beyond the
// text is clamped and gives row 2.
int EditorDocumentController::rowAtOffset(int offset) const
{
    const QList<int> &starts = *_lineStarts;
    if (starts.isEmpty())
        return 0;
    offset = _clampOffset(offset);
    int low = 0;
    int high = static_cast<int>(starts.size()) - 1;
    while (low < high) {
        // Rounds up because the other branch sets low to middle: with low 1 and high 2, rounding
        // down would pick 1 again and never finish.
        const int middle = (low + high + 1) / 2;
        if (offset < starts[middle])
            high = middle - 1;
        else
            low = middle;
    }
    return low;
}

int EditorDocumentController::_clampOffset(int offset) const
{
    return std::clamp(offset, 0, static_cast<int>(_value.text.size()));
}

EditorEditingValue EditorDocumentController::_clampValue(EditorEditingValue value) const
{
    const int length = static_cast<int>(value.text.size());
    value.selection.baseOffset = std::clamp(value.selection.baseOffset, 0, length);
    value.selection.extentOffset = std::clamp(value.selection.extentOffset, 0, length);
    // A negative end stands for no composing range and becomes the empty range. Otherwise both
    // ends are clamped separately, so 2 to 9 in a text of five characters becomes 2 to 5.
    if (value.composing.end < 0)
        value.composing = EditorTextRange::empty();
    else
        value.composing = {std::clamp(value.composing.start, 0, length), std::clamp(value.composing.end, 0, length)};
    return value;
}

// Each call uses up a local key, even if the row is never installed, so a key handed out here does
// not come back for another row.
EditorRow EditorDocumentController::_newRow(const QString &title, int depth)
{
    return EditorRow({.localKey = _takeKey(),
                      .depth = depth,
                      .title = singleLineText(title),
                      .createdAt = _options.clock()});
}

// Returns nothing when the row is already normal, which lets callers keep the existing row object.
// A previousDepth of -1 marks the start of the document and forces depth 0; after a row of depth
// 1, a depth of 4 becomes 2.
std::optional<EditorRow> EditorDocumentController::_normalizedRow(const EditorRow &row, int previousDepth)
{
    const int depth = std::clamp(row.depth(), 0, previousDepth + 1);
    // A row whose text has passed the check before keeps its title as it is, which saves reading
    // through it again.
    const QString title = row.isTextChecked() ? row.title() : singleLineText(row.title());
    const bool completed = row.isTodo() && row.isCompleted();
    const int priority = std::clamp(row.priority(), 1, 5);
    if (depth == row.depth() && completed == row.isCompleted() && priority == row.priority()
        && title.size() == row.title().size() && title == row.title())
        return std::nullopt;
    return row.copyWith({.depth = depth, .title = title, .isCompleted = completed, .priority = priority});
}

EditorRowList EditorDocumentController::_normalizedRows(const EditorRowList &rows)
{
    // Shares the given list until a row needs changing, so a list that is already normal
    // costs no copy.
    EditorRowList result = rows;
    if (rows.isEmpty()) {
        result.push_back(_newRow(QString()));
    } else {
        // Depth is carried from the corrected row, not the given one, so one correction limits the
        // rows after it: depths 0, 3, 4 become 0, 1, 2.
        int previousDepth = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (std::optional<EditorRow> normal = _normalizedRow(rows[i], previousDepth))
                result[i] = std::move(*normal);
            previousDepth = result[i].depth();
        }
    }
    _validateRows(result);
    return result;
}

EditorRowReplacement EditorDocumentController::_normalizedReplacement(EditorRowReplacement replacement)
{
    const EditorRowList &installed = *_rows;
    // Replacing the whole list with nothing would leave no row for the caret, so an empty one
    // takes its place.
    if (replacement.first == 0 && replacement.end == installed.size() && replacement.rows.isEmpty())
        replacement.rows.push_back(_newRow(QString()));
    int previousDepth = replacement.first > 0 ? installed[replacement.first - 1].depth() : -1;
    for (EditorRow &row : replacement.rows) {
        if (std::optional<EditorRow> normal = _normalizedRow(row, previousDepth))
            row = std::move(*normal);
        previousDepth = row.depth();
    }
    // The installed rows after it are normal among themselves; only a run of them deeper
    // than the new rows allow moves up.
    while (replacement.end < installed.size() && installed[replacement.end].depth() > previousDepth + 1) {
        // The moved rows join the replacement, so undo brings back their old depths too. Removing
        // the second row from depths 0, 1, 2, 3, 1 turns 2 into 1 and 3 into 2, then stops at the
        // last row, which already fits.
        replacement.rows.push_back(installed[replacement.end].copyWith({.depth = previousDepth + 1}));
        previousDepth = replacement.rows.last().depth();
        ++replacement.end;
    }
    // Has to follow the widening above, since the check covers the border between the last new row
    // and the first installed row that stays.
    _validateReplacement(replacement);
    return replacement;
}

namespace {

void checkRowDepth(const EditorRow &row, int index, int previousDepth)
{
    // The index is the row's place in the finished document, not in the replacement, because only
    // the very first row is bound to depth zero.
    if (row.depth() < 0 || (index == 0 && row.depth() != 0))
        throw ArgumentError(u"Rows must start at depth zero and have non-negative depth."_s);
    if (index > 0 && row.depth() > previousDepth + 1)
        throw ArgumentError(u"Row depth cannot skip a hierarchy level."_s);
}

void checkRowContent(const EditorRow &row)
{
    if (row.priority() < 1 || row.priority() > 5)
        throw ArgumentError(u"priority must be between 1 and 5."_s);
    // The mark is set only after validateForText returns. A row it throws on therefore stays
    // unmarked and is checked again next time, while a marked row costs nothing on later edits.
    if (!row.isTextChecked()) {
        row.textFormat().validateForText(row.title());
        row.markTextChecked();
    }
    if (row.table() && (row.blockType() != CreatorIdeaBlockType::paragraph || row.isCompleted()))
        throw tableBlockError();
}

// The caller passes the same set for one table after another, so a repeat is caught both within a
// table and between two tables.
void checkNewTableIdentities(const DocumentTable &table, QSet<QString> &identities)
{
    for (const QString &identity : table.identities()) {
        if (identities.contains(identity))
            throw ArgumentError(u"Table identities must be unique in one document."_s);
        identities.insert(identity);
    }
}

void checkTableBudget(const DocumentTable &table)
{
    if (!table.fitsStorageBudget())
        throw FormatError(u"Tablo verisi saklama boyutu sınırını aşıyor."_s);
}

ArgumentError duplicateIdError() { return ArgumentError(u"Rows must have unique positive ids."_s); }

} // namespace

void EditorDocumentController::_validateRows(const EditorRowList &rows) const
{
    QSet<qint64> ids;
    QSet<QString> tableIdentities;
    // A table row object already installed passed the budget when it came in; encoding
    // every table again on each keystroke would tie typing to the size of the tables.
    std::optional<QSet<const void *>> installedTables;
    // With -1 as the depth before the first row, the same bookkeeping serves every index.
    int previousDepth = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const EditorRow &row = rows[i];
        checkRowDepth(row, i, previousDepth);
        previousDepth = row.depth();
        if (row.id()) {
            if (*row.id() <= 0 || ids.contains(*row.id()))
                throw duplicateIdError();
            ids.insert(*row.id());
        }
        checkRowContent(row);
        if (!row.table())
            continue;
        // Built at the first table met, so a document without tables never pays for a second pass
        // over the installed rows.
        if (!installedTables) {
            installedTables.emplace();
            if (_rows)
                for (const EditorRow &other : *_rows)
                    if (other.table())
                        installedTables->insert(other.identity());
        }
        // Compares row objects, not their contents: a table in a row object that is not installed
        // is measured even if an equal one is.
        if (!installedTables->contains(row.identity()))
            checkTableBudget(*row.table());
        checkNewTableIdentities(*row.table(), tableIdentities);
    }
}

void EditorDocumentController::_validateReplacement(const EditorRowReplacement &replacement) const
{
    const EditorRowList &installed = *_rows;
    // What the outgoing rows hold is gathered first, because their ids and table identities become
    // free for the new rows to use again.
    QSet<qint64> replacedIds;
    QSet<const void *> replacedTables;
    QSet<QString> replacedIdentities;
    for (int i = replacement.first; i < replacement.end; ++i) {
        const EditorRow &row = installed[i];
        if (row.id())
            replacedIds.insert(*row.id());
        if (row.table()) {
            replacedTables.insert(row.identity());
            for (const QString &identity : row.table()->identities())
                replacedIdentities.insert(identity);
        }
    }
    QSet<qint64> ids;
    QSet<QString> tableIdentities;
    int previousDepth = replacement.first > 0 ? installed[replacement.first - 1].depth() : -1;
    for (int i = 0; i < replacement.rows.size(); ++i) {
        const EditorRow &row = replacement.rows[i];
        checkRowDepth(row, replacement.first + i, previousDepth);
        previousDepth = row.depth();
        if (row.id()) {
            const qint64 id = *row.id();
            // With ids 5, 7 and 9 installed and the row of id 7 being replaced, a new row may
            // carry 7 or an unused id, but 9 still belongs to a row that stays.
            if (id <= 0 || ids.contains(id) || (_rowIds.contains(id) && !replacedIds.contains(id)))
                throw duplicateIdError();
            ids.insert(id);
        }
        checkRowContent(row);
        if (!row.table())
            continue;
        if (!replacedTables.contains(row.identity()))
            checkTableBudget(*row.table());
        checkNewTableIdentities(*row.table(), tableIdentities);
    }
    // The row after the range is unchanged but gets a new predecessor. If the leading rows are
    // removed without substitute, its index becomes 0 and it must have depth zero.
    if (replacement.end < installed.size())
        checkRowDepth(installed[replacement.end], replacement.first + static_cast<int>(replacement.rows.size()),
                      previousDepth);
    // Identities the replaced rows held are free of the rest of the list already.
    const bool newIdentities = std::any_of(tableIdentities.begin(), tableIdentities.end(), [&](const QString &identity) {
        return !replacedIdentities.contains(identity);
    });
    if (!newIdentities)
        return;
    for (int i = 0; i < installed.size(); ++i) {
        // Jumps over the rows being replaced. For a pure insertion the range is empty, so the jump
        // stays in place and that row is still examined; the bound is tested again because the
        // range may reach the end of the list.
        if (i == replacement.first)
            i = replacement.end;
        if (i >= installed.size())
            break;
        if (const auto &table = installed[i].table())
            for (const QString &identity : table->identities())
                if (tableIdentities.contains(identity))
                    throw ArgumentError(u"Table identities must be unique in one document."_s);
    }
}

EditorRowReplacement EditorDocumentController::_replaceRows(EditorRowReplacement replacement)
{
    // Old ids go out before new ones come in. In the opposite order, an id held by both the old
    // and the new rows would be lost from _rowIds.
    for (int i = replacement.first; i < replacement.end; ++i)
        if (const auto &id = (*_rows)[i].id())
            _rowIds.remove(*id);
    for (const EditorRow &row : replacement.rows)
        if (row.id())
            _rowIds.insert(*row.id());
    // Both bounds are kept because the replacement is moved from below, while the line starts
    // still need the old range.
    const int first = replacement.first;
    const int oldEnd = replacement.end;
    // This may move the contents out of the installed list, so _rows must not be read until the
    // new list is assigned below; the same goes for _lineStarts.
    std::shared_ptr<EditorRowList> rows = nextInstalledObject(_rows);
    EditorRowReplacement inverse = applyEditorRowReplacement(*rows, std::move(replacement));
    std::shared_ptr<QList<int>> starts = nextInstalledObject(_lineStarts);
    updateEditorLineStarts(*starts, *rows, first, oldEnd);
    _rows = std::move(rows);
    _lineStarts = std::move(starts);
    return inverse;
}

bool EditorDocumentController::_assignReplacement(EditorRowReplacement replacement, EditorEditingValue value,
                                                  bool undoStep, bool notify)
{
    // Clamped before the comparison with _value, so an offset past the end that clamps to the
    // present caret counts as no change. The caller must pass the text that matches the resulting
    // rows, since nothing here compares the two.
    value = _clampValue(std::move(value));
    const EditorRowList &installed = *_rows;
    const int replaced = replacement.end - replacement.first;
    // A different number of rows is a change in itself; only equal counts need the comparison row
    // by row, which stops at the first difference.
    bool rowsChanged = replaced != replacement.rows.size();
    for (int i = 0; !rowsChanged && i < replaced; ++i)
        rowsChanged = !(replacement.rows[i] == installed[replacement.first + i]);
    const bool contentChanged = rowsChanged || value.text != _value.text;
    if (!contentChanged && value == _value)
        return false;
    // Must come before _value is overwritten, because the step records the selection as it was
    // before the change.
    EditorHistoryStep step = _historyStep(_replaceRows(std::move(replacement)));
    // A mere selection change adds no undo step and leaves the redo steps usable.
    if (undoStep && contentChanged) {
        _pushUndo(std::move(step));
        _redoStack.clear();
    }
    // A text the new value still shares can't serve as a buffer to write into, so in that case the
    // earlier retired text is kept.
    if (!value.text.isSharedWith(_value.text))
        _retiredText = std::move(_value.text);
    _value = std::move(value);
    // The revision counts content changes only; moving the caret leaves it alone.
    if (contentChanged)
        ++_revision;
    if (notify)
        notifyListeners();
    return true;
}

bool EditorDocumentController::_assign(EditorRowList rows, EditorEditingValue value, bool undoStep, bool notify)
{
    // Normalising throws on invalid rows before the difference is taken, so a refused list changes
    // nothing. Reducing the list to its differing rows keeps the history step small.
    return _assignReplacement(editorRowsDifference(*_rows, _normalizedRows(rows)), std::move(value), undoStep, notify);
}

QString EditorDocumentController::textWithReplacement(int start, int end, QStringView inserted)
{
    // The exchange gives up the member's reference, so the buffer isn't held twice; a QString with
    // two holders would be copied on the first write. It also means a second call before the next
    // change starts without that buffer.
    return replacedTextInto(std::exchange(_retiredText, QString()), _value.text, start, end, inserted);
}

void EditorDocumentController::prepareTextReplacement()
{
    // Enough for the keys of a typist before a retired text takes over as the buffer.
    constexpr qsizetype kTypingRoom = 1024;
    const qsizetype needed = _value.text.size() + kTypingRoom;
    // A retired text that nobody shares and that is large enough is kept. For a text of 5000
    // characters that means a capacity of at least 6024.
    if (_retiredText.isDetached() && _retiredText.capacity() >= needed)
        return;
    QString buffer;
    buffer.reserve(needed);
    // Written through once now, so that the key finds its pages mapped.
    buffer.append(_value.text);
    _retiredText = std::move(buffer);
}

void EditorDocumentController::setSelection(const EditorTextSelection &selection)
{
    if (_blocked())
        return;
    EditorTextSelection clamped = selection;
    clamped.baseOffset = _clampOffset(selection.baseOffset);
    clamped.extentOffset = _clampOffset(selection.extentOffset);
    // Listeners aren't told when clamping leads back to the present selection. A real move is
    // stored directly, without a revision or a history step.
    if (clamped == _value.selection)
        return;
    _value.selection = clamped;
    notifyListeners();
}

void EditorDocumentController::loadTasks(const QList<CreatorIdeaTask> &tasks)
{
    // The caret is remembered as a row and an offset inside it, because column offsets mean
    // nothing once the rows around it change.
    const int caretRow = rowAtOffset(_value.selection.extentOffset);
    const EditorRow remembered = rows()[caretRow];
    const int offsetInRow = _value.selection.extentOffset - lineStarts()[caretRow];
    QHash<qint64, int> keysById;
    for (const EditorRow &row : rows())
        if (row.id())
            keysById.insert(*row.id(), row.localKey());

    EditorRowList loaded;
    for (const EditorRow &row : editorRowsFromTasks(tasks)) {
        // A row keeps its key only through a known id; one without an id, or with an id not seen
        // before, gets a fresh key.
        const int key = row.id() && keysById.contains(*row.id()) ? keysById.value(*row.id()) : _takeKey();
        EditorRowFields fields = row.fields();
        fields.localKey = key;
        loaded.push_back(EditorRow(std::move(fields)));
    }
    if (loaded.isEmpty())
        loaded.push_back(_newRow(QString()));

    const QString text = editorRowsText(loaded);
    int caret = 0;
    // A caret row without an id can't be found again, so the caret goes to the start. If its id is
    // gone, the caret goes to the end. Otherwise the offset is held within the new title: offset 3
    // in a row now starting at 10 with two characters gives 12.
    if (remembered.id()) {
        caret = static_cast<int>(text.size());
        int start = 0;
        for (const EditorRow &row : loaded) {
            if (row.id() == remembered.id()) {
                caret = start + std::clamp(offsetInRow, 0, static_cast<int>(row.title().size()));
                break;
            }
            // The extra one is the line break between two titles.
            start += static_cast<int>(row.title().size()) + 1;
        }
    }
    // History steps replace ranges of the old list and would not fit the loaded one, so they are
    // dropped before it is installed, and the load adds no step of its own.
    _undoStack.clear();
    _redoStack.clear();
    _compositionSnapshot.reset();
    _assign(std::move(loaded), {.text = text, .selection = EditorTextSelection::collapsed(caret), .composing = {}},
            false);
}

QList<CreatorIdeaDocumentBlock> EditorDocumentController::exportBlocks() const
{
    QList<CreatorIdeaDocumentBlock> blocks;
    blocks.reserve(rows().size());
    for (const EditorRow &row : rows())
        blocks.push_back({.id = row.id(),
                          .depth = row.depth(),
                          .title = row.title(),
                          .isCompleted = row.isTodo() && row.isCompleted(),
                          .createdAt = row.createdAt(),
                          .blockType = row.blockType(),
                          .priority = row.priority(),
                          .plannedDate = row.plannedDate(),
                          .textFormat = row.textFormat(),
                          .table = row.table()});
    return blocks;
}

// Applies the new ids to the history as well as to the installed rows, since an undo would
// otherwise bring back rows with ids from before the save.
void EditorDocumentController::acknowledgePersistence(const QHash<int, qint64> &idsByLocalKey,
                                                      const QSet<qint64> &existingIds)
{
    // The rebased list, or nothing when no row changed.
    const auto rebased = [&](const EditorRowList &rows) -> std::optional<EditorRowList> {
        std::optional<EditorRowList> result;
        for (int i = 0; i < rows.size(); ++i) {
            const EditorRow &row = rows[i];
            // An id given by the save wins over the row's own, and either is dropped if it no
            // longer exists. With key 3 mapped to 41 and existing ids 41 and 8, the row of key 3
            // gets 41, a row with id 8 keeps it, and one with id 9 loses it.
            std::optional<qint64> id = idsByLocalKey.contains(row.localKey())
                                           ? std::optional<qint64>(idsByLocalKey.value(row.localKey()))
                                           : row.id();
            if (id && !existingIds.contains(*id))
                id.reset();
            if (id == row.id())
                continue;
            // Copied at the first changed row only, so lists whose ids all stand are left as they
            // are.
            if (!result)
                result = rows;
            (*result)[i] = row.copyWith({.id = id});
        }
        return result;
    };
    const auto rebaseStep = [&](EditorHistoryStep &step) {
        if (auto rows = rebased(step.rows.rows))
            step.rows.rows = std::move(*rows);
    };
    for (EditorHistoryStep &step : _undoStack)
        rebaseStep(step);
    for (EditorHistoryStep &step : _redoStack)
        rebaseStep(step);
    // The snapshot's list is const and may have other holders, so a new list takes its place
    // instead of being edited.
    if (_compositionSnapshot)
        if (auto rows = rebased(*_compositionSnapshot->rows))
            _compositionSnapshot->rows = std::make_shared<const EditorRowList>(std::move(*rows));
    if (auto rows = rebased(*_rows)) {
        // Goes straight to _replaceRows and discards the inverse: the ids change no title, so text
        // and selection stay valid, and a save can't be undone. The revision still rises because
        // the rows differ.
        _replaceRows(editorRowsDifference(*_rows, *rows));
        ++_revision;
        notifyListeners();
    }
}

std::shared_ptr<EditorInputLease> EditorDocumentController::suspendInput()
{
    if (isDisposed()) {
        // After disposal the caller still gets a lease it can release as usual, but it is detached
        // at once and never registered.
        std::shared_ptr<EditorInputLease> lease(new EditorInputLease(nullptr));
        lease->detach();
        return lease;
    }
    std::shared_ptr<EditorInputLease> lease(new EditorInputLease(this));
    _inputLeases.push_back(lease);
    // Raised already at suspension, so a capability captured before it stays stale even after
    // input resumes.
    ++_inputGeneration;
    return lease;
}

void EditorInputLease::release()
{
    if (_released)
        return;
    // Read before detach(), so the controller can still be told afterwards. Its call comes last
    // because it drops the controller's own reference to this lease.
    EditorDocumentController *controller = _controller;
    detach();
    if (controller)
        controller->_releaseInputLease(this);
}

void EditorDocumentController::_releaseInputLease(EditorInputLease *lease)
{
    if (isDisposed())
        return;
    const auto held = std::find_if(_inputLeases.begin(), _inputLeases.end(),
                                   [lease](const auto &candidate) { return candidate.get() == lease; });
    if (held == _inputLeases.end())
        return;
    _inputLeases.erase(held);
    // Only the last lease to go resumes input. From generation 4, two suspensions lead to 6, the
    // first release leaves it there and the second makes it 7, so a capability captured during the
    // suspension isn't valid after it either.
    if (_inputLeases.empty())
        ++_inputGeneration;
}

EditorInputCapability EditorDocumentController::captureInputCapability() const
{
    return EditorInputCapability(_identity, _inputGeneration);
}

bool EditorInputCapability::isCurrentFor(const EditorDocumentController &controller) const
{
    // The lock fails once the controller is destroyed, because the identity goes with it. The
    // address is compared as well, since a capability counts only for the controller that issued
    // it.
    const auto captured = _controller.lock();
    return captured && *captured == &controller && !controller.isDisposed() && !controller.inputSuspended()
        && controller.inputGeneration() == _generation;
}

bool EditorInputCapability::isCurrent() const
{
    const auto captured = _controller.lock();
    return captured && isCurrentFor(**captured);
}

void EditorDocumentController::dispose()
{
    if (isDisposed())
        return;
    // Makes captured capabilities stale before anything is torn down. Rows and value are kept, so
    // they can still be read after disposal.
    ++_inputGeneration;
    for (const auto &lease : _inputLeases)
        lease->detach();
    _inputLeases.clear();
    _undoStack.clear();
    _redoStack.clear();
    _compositionSnapshot.reset();
    // Comes last, after the leases and the history are cleared; the check at the top makes a
    // second call do nothing.
    ChangeNotifier::dispose();
}

} // namespace orvel
