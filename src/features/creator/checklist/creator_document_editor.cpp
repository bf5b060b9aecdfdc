/*
 * Keeps the editable text, its blocks and the stored rows in step, and saves edits through a
 * callback. Typing, structural keys and box clicks all end in _reconcile, which updates _blocks
 * and _lastText together and restarts the save timer. The timer leads through _queueSave and
 * _startNextSave to _runSave, which waits for the store's answer and gives new ids to the blocks
 * by local key. Rows from outside enter through setIdea and are applied at once or held in
 * _deferredTasks while local work is pending. _blocks must match _lastText line by line, or
 * reconciling pairs the wrong lines.
 */
#include "features/creator/checklist/creator_document_editor.h"

#include "core/errors/errors.h"
#include "features/creator/checklist/creator_checklist_field.h"
#include "features/shared/document/pending_editor_save_registration.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The wait restarts with each edit, so the timer fires after a pause of this length in typing.
constexpr int kSaveDelayMs = 550;
const QString kLineIndentUnit = u"  "_s;
const QString kOpenTodo = u"☐ "_s;
constexpr QChar kLineOpenMarker = QChar(0x2610);
constexpr QChar kLineDoneMarker = QChar(0x2611);

// One line without its break: `end` is the offset of the line feed, or the text length on the last
// line.
struct Line {
    int start = 0;
    int end = 0;
    QString text;
};
Line lineAt(const QString &text, int offset)
{
    offset = std::clamp(offset, 0, int(text.size()));
    // Searching from offset - 1 keeps a caret that sits on a line break in the line it ends: in
    // "ab" and "cd" on two lines, offset 2 gives the first line and 3 the second. Offset 0 is
    // handled apart because a search from -1 would start at the end of the text.
    const int start = offset == 0 ? 0 : int(text.lastIndexOf(u'\n', offset - 1)) + 1;
    int end = int(text.indexOf(u'\n', offset));
    if (end < 0)
        end = int(text.size());
    return {start, end, text.mid(start, end - start)};
}
int lineIndexAt(const QString &text, int offset)
{
    return int(QStringView(text).left(std::clamp(offset, 0, int(text.size()))).count(u'\n'));
}
CreatorChecklistParsedLine parsedLineAt(const QString &text, int offset)
{
    // Parses the whole text, because a line's depth depends on the lines above it.
    const QList<CreatorChecklistParsedLine> lines = parseCreatorChecklistLines(text);
    return lines[std::min(lineIndexAt(text, offset), int(lines.size()) - 1)];
}
// A tab or two blanks at the line's start; 0 without one.
int indentUnitLength(QStringView line)
{
    if (line.startsWith(u'\t'))
        return 1;
    return line.startsWith(kLineIndentUnit) ? 2 : 0;
}
int leadingWhitespace(QStringView line)
{
    int n = 0;
    while (n < line.size() && line[n].isSpace())
        ++n;
    return n;
}

// Keeps the order, by which the answer is later matched to the blocks, and leaves out the local
// key, which has meaning in the editor alone.
QList<CreatorIdeaDocumentBlock> documentBlocks(const QList<CreatorChecklistBlock> &blocks)
{
    QList<CreatorIdeaDocumentBlock> out;
    for (const CreatorChecklistBlock &b : blocks)
        out.append({.id = b.id,
                    .depth = b.depth,
                    .title = b.title,
                    .isCompleted = b.isCompleted,
                    .createdAt = b.createdAt,
                    .blockType = b.blockType,
                    .priority = b.priority,
                    .plannedDate = b.plannedDate});
    return out;
}

// The store must answer one row per block, in block order, under the idea the blocks were
// typed for, each block that had a row keeping it, and no row twice.
void verifyAnswer(qint64 ideaId, const QList<CreatorChecklistBlock> &sent, const QList<CreatorIdeaTask> &stored)
{
    // The sizes are compared first, so that both lists can be read at the same index; the loop
    // stops at the first mismatch.
    bool ok = sent.size() == stored.size();
    QSet<qint64> ids;
    for (qsizetype i = 0; ok && i < stored.size(); ++i) {
        const std::optional<qint64> &id = stored[i].id();
        ok = id && stored[i].ideaId() == ideaId && (!sent[i].id || sent[i].id == id) && !ids.contains(*id);
        if (id)
            ids.insert(*id);
    }
    if (!ok)
        throw StateError(u"Kayıt yanıtı gönderilen satırlarla eşleşmiyor."_s);
}

// Two lists with equal signatures count as the same stored state. Sorting makes the order of the
// list irrelevant, while a changed sort order field still shows. A field that is not listed here
// does not count as a change.
QString rowsSignature(const QList<CreatorIdeaTask> &tasks)
{
    QStringList parts;
    for (const CreatorIdeaTask &t : tasks)
        parts.append(QString::number(t.id().value_or(0)) + u':' + QString::number(t.parentId().value_or(0)) + u':' +
                     QString::number(t.sortOrder()) + u':' + QString::number(int(t.blockType())) + u':' +
                     QString::number(t.isCompleted()) + u':' + QString::number(t.priority()) + u':' + t.title());
    parts.sort();
    return parts.join(QChar(0x1F));
}

// Leaves out the local key. Ids are compared, so new ids must be filled in on both sides first.
bool sameBlocks(const QList<CreatorChecklistBlock> &a, const QList<CreatorChecklistBlock> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.id == y.id && x.depth == y.depth && x.title == y.title && x.isCompleted == y.isCompleted &&
               x.createdAt == y.createdAt && x.blockType == y.blockType && x.priority == y.priority &&
               x.plannedDate == y.plannedDate;
    });
}

} // namespace

CreatorDocumentEditor::CreatorDocumentEditor(qint64 ideaId, const QList<CreatorIdeaTask> &tasks,
                                             CreatorChecklistSave onSave,
                                             std::function<void(const CreatorTaskProgress &)> onProgressChanged,
                                             QWidget *parent)
    : QWidget(parent), _ideaId(ideaId), _onSave(std::move(onSave)),
      _onProgressChanged(std::move(onProgressChanged)), _field(new CreatorChecklistField([this](int offset) { _toggleMarker(offset); }, this)),
      _status(new QLabel(this)), _reload(new QPushButton(u"Yeniden yükle"_s, this)), _saveTimer(new QTimer(this))
{
    setObjectName(u"creator-document-editor"_s);
    setMinimumHeight(360);
    _field->setObjectName(u"creator-document-editor-field"_s);
    _field->setPlaceholderText(u"Serbestçe yazın. - [ ] yazdığınızda canlı maddeye dönüşür."_s);
    _field->setFrameShape(QFrame::NoFrame);
    QFont font = _field->font();
    // Gives 11.25 points, which is 15 pixels at 96 dpi.
    font.setPointSizeF(15 * 0.75);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    _field->setFont(font);
    // Lets eventFilter see key presses before the field handles them.
    _field->installEventFilter(this);
    _status->setObjectName(u"creator-document-editor-status"_s);
    _reload->setObjectName(u"creator-document-editor-reload"_s);
    _reload->hide();

    auto *statusRow = new QHBoxLayout;
    statusRow->addStretch();
    statusRow->addWidget(_reload);
    statusRow->addWidget(_status);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_field, 1);
    layout->addLayout(statusRow);

    _saveTimer->setSingleShot(true);
    _saveTimer->setInterval(kSaveDelayMs);
    connect(_saveTimer, &QTimer::timeout, this, &CreatorDocumentEditor::_queueSave);
    connect(_field, &QPlainTextEdit::textChanged, this, &CreatorDocumentEditor::_onTextChanged);
    // The exchange moves the rows into a temporary, so the argument does not refer to the member
    // that _applyExternal resets.
    connect(_reload, &QPushButton::clicked, this, [this] {
        if (_deferredTasks)
            _applyExternal(*std::exchange(_deferredTasks, std::nullopt));
    });
    // Runs after the field, labels and timer are set up, since it writes to them. It also reports
    // progress, so the callback can run before the constructor returns.
    _resetFromTasks(tasks);
    // Closing the tab or the window saves what was typed first; the check never runs past the editor.
    _pendingFlush = std::make_shared<const EditorFlush>(
        [editor = QPointer<CreatorDocumentEditor>(this)](std::function<void(bool)> done) { done(!editor || editor->flush()); });
}

void CreatorDocumentEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown inside a tab only now: the registration takes the tab's scope.
    registerPendingEditorSave(this, _pendingFlush);
}

// A change typed last is still saved when the editor goes away.
CreatorDocumentEditor::~CreatorDocumentEditor()
{
    PendingEditorSaves::instance().unregisterEditor(this);
    // An active timer means an edit has not been queued yet. The save runs here, in the destructor
    // body, because _runSave still needs the members and child widgets.
    if (_saveTimer->isActive()) {
        _saveTimer->stop();
        _queuedSave = SaveRequest{_ideaId, _blocks, _baselineTasks};
        _startNextSave();
    }
}

QString CreatorDocumentEditor::text() const { return _field->toPlainText(); }

QString CreatorDocumentEditor::statusText() const { return _status->text(); }

// True while outside rows must not replace the text: the user is in the field, or an edit is
// unsaved, waiting or being saved.
bool CreatorDocumentEditor::_busy() const
{
    return _field->hasFocus() || _hasLocalEdits || _saveTimer->isActive() || _saveInFlight || _queuedSave;
}

void CreatorDocumentEditor::setIdea(qint64 ideaId, const QList<CreatorIdeaTask> &tasks)
{
    if (ideaId != _ideaId) {
        flush(); // what was typed is saved for the idea it was typed for, before the switch
        _ideaId = ideaId;
        _resetFromTasks(tasks);
        return;
    }
    // The rows the editor itself just saved come back unchanged, and need no reload.
    if (rowsSignature(tasks) == rowsSignature(_baselineTasks))
        return;
    // Just the latest outside rows are held. The flag remembers that they came during a save and
    // stays set until outside rows are applied, so they are offered for reload and do not replace
    // the text by themselves.
    if (_busy()) {
        _deferredTasks = tasks;
        _externalDuringSave = _externalDuringSave || _saveInFlight;
        return;
    }
    _applyExternal(tasks);
}

// Saves a waiting edit now and tells whether the editor has no open problem. An earlier failed
// save gives false even with no edit waiting, and so does the notice about outside changes.
bool CreatorDocumentEditor::flush()
{
    if (_saveTimer->isActive()) {
        _saveTimer->stop();
        _queueSave();
    }
    return !_statusMessage.has_value();
}

bool CreatorDocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Repeats from a held key go to the field's own handling, so holding a key makes one
        // structural change.
        if (!key->isAutoRepeat() && _handleKey(key->key(), key->modifiers()))
            return true;
    }
    // The flush comes first, as deferred rows are not applied while the save timer runs.
    if (watched == _field && event->type() == QEvent::FocusOut) {
        flush();
        _applyDeferredIfSafe();
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up, false to let the field handle it.
bool CreatorDocumentEditor::_handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both are tested.
        _changeIndent(key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        _insertNewBlock();
        return true;
    case Qt::Key_Backspace:
        return _structuralBackspace();
    default:
        return false;
    }
}

void CreatorDocumentEditor::_onTextChanged()
{
    // _writeText also triggers this signal, and its callers update the blocks themselves.
    if (_applyingEdit)
        return;
    const QString text = _field->toPlainText();
    const QTextCursor cursor = _field->textCursor();
    const CreatorChecklistNormalized n = normalizeCreatorChecklistMarkers(text, cursor.anchor(), cursor.position());
    if (n.text != text) {
        _writeText(n.text, n.extent);
        // _writeText places a caret without a selection, so both mapped ends are set again.
        QTextCursor mapped = _field->textCursor();
        mapped.setPosition(n.base);
        mapped.setPosition(n.extent, QTextCursor::KeepAnchor);
        _field->setTextCursor(mapped);
    }
    _reconcile(n.text);
}

void CreatorDocumentEditor::_reconcile(const QString &text)
{
    // Needs the old text, so _lastText is replaced afterwards. The two must change together.
    _blocks = reconcileCreatorChecklist(_blocks, _lastText, text, _keys);
    _lastText = text;
    _hasLocalEdits = true;
    // A new edit clears an earlier error or notice; the restarted timer will save again.
    _setStatus(std::nullopt);
    _notifyProgress();
    _saveTimer->start();
}

// Writes without triggering reconciliation. The caller must then bring _blocks and _lastText in
// line with the new text.
void CreatorDocumentEditor::_writeText(const QString &text, int caret)
{
    _applyingEdit = true;
    _field->setPlainText(text);
    QTextCursor cursor = _field->textCursor();
    cursor.setPosition(std::clamp(caret, 0, int(text.size())));
    _field->setTextCursor(cursor);
    _applyingEdit = false;
}

// `caret` is an offset in the text after the replacement, not before it.
void CreatorDocumentEditor::_replaceRange(int start, int end, const QString &replacement, int caret)
{
    const QString text = _field->toPlainText();
    const QString next = text.left(start) + replacement + text.mid(end);
    _writeText(next, caret);
    _reconcile(next);
}

void CreatorDocumentEditor::_changeIndent(bool outdent)
{
    const QString text = _field->toPlainText();
    const QTextCursor cursor = _field->textCursor();
    const int selStart = cursor.selectionStart();
    int selEnd = cursor.selectionEnd();
    const Line first = lineAt(text, selStart);
    if (selEnd > selStart && lineAt(text, selEnd).start == selEnd)
        --selEnd; // a selection ending at a line's start does not cover that line
    const Line last = lineAt(text, selEnd);
    // The first line always has depth 0, so a selection that starts there is not indented at all.
    if (!outdent && first.start == 0)
        return;
    QStringList lines = text.mid(first.start, last.end - first.start).split(u'\n');
    int shift = 0;
    int startShift = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Negative for removed characters: -1 for a tab, -2 for two blanks, 0 when the line has no
        // indentation to give up.
        const int change = outdent ? -indentUnitLength(lines[i]) : 2;
        lines[i] = change > 0 ? kLineIndentUnit + lines[i] : lines[i].mid(-change);
        if (i == 0)
            startShift = change;
        shift += change;
    }
    if (shift == 0 && startShift == 0)
        return;
    // A start at the very beginning of the line stays there. Otherwise it moves with the first
    // line, but not past its beginning: outdenting two blanks from column 1 gives column 0, not
    // -1.
    const int newStart = selStart == first.start ? selStart : std::max(first.start, selStart + startShift);
    // The end moves by the sum over the lines, so indenting two lines moves it by 4.
    _replaceRange(first.start, last.end, lines.join(u'\n'), std::max(newStart, cursor.selectionEnd() + shift));
    if (cursor.hasSelection()) {
        QTextCursor selection = _field->textCursor();
        selection.setPosition(newStart);
        selection.setPosition(std::max(newStart, int(cursor.selectionEnd()) + shift), QTextCursor::KeepAnchor);
        _field->setTextCursor(selection);
    }
}

// On an empty item Enter steps out of the structure: it lowers the level, or at depth 0 removes
// the to-do marker. On other lines it splits the text and starts a line of the same kind.
void CreatorDocumentEditor::_insertNewBlock()
{
    const QString text = _field->toPlainText();
    const QTextCursor cursor = _field->textCursor();
    const Line line = lineAt(text, cursor.selectionStart());
    const CreatorChecklistParsedLine parsed = parsedLineAt(text, cursor.selectionStart());
    const bool empty = parsed.title.trimmed().isEmpty();
    const int unit = indentUnitLength(line.text);
    if (parsed.blockType == CreatorIdeaBlockType::todo && empty) {
        if (parsed.depth == 0) {
            const int marker = line.start + int(line.text.indexOf(parsed.isCompleted ? kLineDoneMarker : kLineOpenMarker));
            _replaceRange(marker, std::min(marker + 2, int(text.size())), QString(), marker);
        } else if (unit > 0) {
            // Puts the caret behind the marker and its blank: with four blanks of indentation, two
            // remain and the caret goes to column 4.
            _replaceRange(line.start, line.start + unit, QString(),
                          line.start + std::max(0, leadingWhitespace(line.text) - unit) + 2);
        }
        return;
    }
    if (parsed.blockType == CreatorIdeaBlockType::paragraph && empty && parsed.depth > 0) {
        // The caret moves left with the removed unit but stays within the line's start and the new
        // text length.
        if (unit > 0)
            _replaceRange(line.start, line.start + unit, QString(),
                          std::clamp(cursor.position() - unit, line.start, int(text.size()) - unit));
        return;
    }
    // The new line takes the parsed depth, which may be less than the typed indentation, and an
    // open marker even below a done item. For a to-do at depth 1 that is 5 characters: break, two
    // blanks, marker, blank.
    const QString inserted =
        u"\n"_s + kLineIndentUnit.repeated(parsed.depth) + (parsed.blockType == CreatorIdeaBlockType::todo ? kOpenTodo : QString());
    _replaceRange(cursor.selectionStart(), cursor.selectionEnd(), inserted, cursor.selectionStart() + int(inserted.size()));
}

// Handles Backspace where it should remove structure and not a single character. False leaves the
// key to the field, as with a selection or a line that has a title.
bool CreatorDocumentEditor::_structuralBackspace()
{
    const QTextCursor cursor = _field->textCursor();
    if (cursor.hasSelection())
        return false;
    const QString text = _field->toPlainText();
    const Line line = lineAt(text, cursor.position());
    const CreatorChecklistParsedLine parsed = parsedLineAt(text, cursor.position());
    const int contentStart = line.start + leadingWhitespace(line.text);
    if (!parsed.title.isEmpty())
        return false;
    // Anywhere up to the end of the marker and its blank, both go in one step and the line becomes
    // a paragraph.
    if (parsed.blockType == CreatorIdeaBlockType::todo && cursor.position() <= contentStart + 2) {
        _replaceRange(contentStart, std::min(contentStart + 2, int(text.size())), QString(), contentStart);
        return true;
    }
    const int unit = indentUnitLength(line.text);
    // On an empty indented paragraph a whole level goes at once: with four blanks and the caret
    // behind them, two blanks remain.
    if (parsed.blockType == CreatorIdeaBlockType::paragraph && parsed.depth > 0 && cursor.position() == contentStart &&
        unit > 0) {
        _replaceRange(line.start, line.start + unit, QString(), contentStart - unit);
        return true;
    }
    return false;
}

// One character replaces one, so later offsets hold. `offset` must point at a marker, as a
// character other than the open marker is replaced by the open one. The caret lands behind the
// marker and its blank.
void CreatorDocumentEditor::_toggleMarker(int offset)
{
    const QChar marker = _field->toPlainText().at(offset);
    _replaceRange(offset, offset + 1, QString(marker == kLineOpenMarker ? kLineDoneMarker : kLineOpenMarker), offset + 2);
}

// Takes a snapshot with the idea it belongs to, so later edits or a switch to another idea do not
// alter it. A request still waiting is replaced by the newer one.
void CreatorDocumentEditor::_queueSave()
{
    _queuedSave = SaveRequest{_ideaId, _blocks, _baselineTasks};
    _startNextSave();
}

// Lets one save run at a time. A request that finds one running stays queued, and _runSave calls
// this again when it is done.
void CreatorDocumentEditor::_startNextSave()
{
    if (_saveInFlight || !_queuedSave)
        return;
    // The request is taken out and the flag set before the save runs, so a request queued
    // meanwhile is kept apart and cannot start a second save.
    SaveRequest request = *std::exchange(_queuedSave, std::nullopt);
    _saveInFlight = true;
    _status->setText(u"Kaydediliyor…"_s);
    _runSave(std::move(request));
}

void CreatorDocumentEditor::_runSave(SaveRequest request)
{
    try {
        const QList<CreatorIdeaTask> stored = _onSave(request.ideaId, documentBlocks(request.blocks), request.expected);
        // Checked before an id is taken over, so a mismatched answer leaves blocks and baseline as
        // they were.
        verifyAnswer(request.ideaId, request.blocks, stored);
        // Collects the ids given to new lines by local key, since line positions may have changed
        // since the request was made.
        QHash<int, qint64> ids;
        for (qsizetype i = 0; i < request.blocks.size(); ++i) {
            if (request.blocks[i].id != stored[i].id())
                ids.insert(request.blocks[i].localKey, *stored[i].id());
            request.blocks[i].id = stored[i].id();
        }
        // A save waiting behind this one for the same idea takes over its rows and new ids, so
        // it neither re-creates those lines nor names outdated expected rows.
        if (_queuedSave && _queuedSave->ideaId == request.ideaId) {
            _queuedSave->expected = stored;
            for (CreatorChecklistBlock &b : _queuedSave->blocks)
                if (const auto id = ids.constFind(b.localKey); id != ids.constEnd())
                    b.id = *id;
        }
        if (request.ideaId == _ideaId) {
            for (CreatorChecklistBlock &b : _blocks)
                if (const auto id = ids.constFind(b.localKey); id != ids.constEnd())
                    b.id = *id;
            _baselineTasks = stored;
            // Edits count as saved when nothing is waiting and the blocks still equal those sent.
            // The ids were filled in on both sides above, so new lines compare equal too.
            if (!_queuedSave && !_saveTimer->isActive() && sameBlocks(request.blocks, _blocks))
                _hasLocalEdits = false;
            _setStatus(std::nullopt);
        }
    } catch (const std::exception &error) {
        // _hasLocalEdits stays set after a failure, so outside rows cannot replace the unsaved
        // text.
        if (request.ideaId == _ideaId)
            _setStatus(u"Kaydedilemedi"_s);
        SnackBarOverlay::of(this).showMessage(u"Çalışma alanı kaydedilemedi: "_s + QString::fromUtf8(error.what()),
                                              std::chrono::seconds(4));
    }
    // Must be cleared before the calls below, which do nothing while a save is marked as running.
    _saveInFlight = false;
    // _setStatus ran while the save was still marked as running and wrote the saving text, so the
    // label is set again.
    if (!_statusMessage)
        _status->setText(u"Kaydedildi"_s);
    _startNextSave();
    _applyDeferredIfSafe();
}

void CreatorDocumentEditor::_applyDeferredIfSafe()
{
    if (!_deferredTasks || _field->hasFocus() || _saveInFlight || _queuedSave || _saveTimer->isActive())
        return;
    // The held rows match what has been saved since, so there is nothing to apply.
    if (rowsSignature(*_deferredTasks) == rowsSignature(_baselineTasks)) {
        _deferredTasks.reset();
        return;
    }
    if (_hasLocalEdits || _externalDuringSave) {
        // The user's text stays; the reload button offers the outside rows instead.
        _setStatus(u"Dış değişiklik algılandı; yazdıklarınız korunuyor"_s, true);
        return;
    }
    _applyExternal(*std::exchange(_deferredTasks, std::nullopt));
}

// Replaces text, blocks and baseline with the given rows and drops a pending save, so callers must
// first make sure no edit is lost.
void CreatorDocumentEditor::_applyExternal(const QList<CreatorIdeaTask> &tasks)
{
    _saveTimer->stop();
    // The old blocks pass on their local keys by id, so stored lines keep their keys across a
    // reload.
    _blocks = flattenCreatorChecklistTasks(tasks, _keys, _blocks);
    _lastText = serializeCreatorChecklist(_blocks);
    // The same string goes to the field and to _lastText, so the next edit is compared with what
    // is shown.
    _writeText(_lastText, int(_lastText.size()));
    _baselineTasks = tasks;
    _deferredTasks.reset();
    _externalDuringSave = false;
    _hasLocalEdits = false;
    _setStatus(std::nullopt);
    _notifyProgress();
}

void CreatorDocumentEditor::_resetFromTasks(const QList<CreatorIdeaTask> &tasks)
{
    _applyExternal(tasks);
    // Sets the saved text directly, as _setStatus would show the saving text while a save is
    // running.
    _status->setText(u"Kaydedildi"_s);
}

// An empty message means there is no problem, and the label then shows whether a save is running.
// A message stays until the next call, and flush returns false for as long.
void CreatorDocumentEditor::_setStatus(std::optional<QString> message, bool offerReload)
{
    _statusMessage = std::move(message);
    _reload->setVisible(offerReload);
    _status->setText(_statusMessage.value_or(_saveInFlight ? u"Kaydediliyor…"_s : u"Kaydedildi"_s));
    _status->setProperty("error", _statusMessage.has_value());
    _status->setStyleSheet(_statusMessage ? u"color: #b3261e;"_s : QString());
}

void CreatorDocumentEditor::_notifyProgress()
{
    qint64 todos = 0;
    qint64 done = 0;
    for (const CreatorChecklistBlock &b : _blocks)
        if (b.blockType == CreatorIdeaBlockType::todo) {
            ++todos;
            done += b.isCompleted ? 1 : 0;
        }
    // Progress is reported when one of the two counts changes: ticking one of five items turns
    // "1:5" into "2:5", while editing a title reports nothing.
    const QString signature = QString::number(done) + u':' + QString::number(todos);
    if (signature == _lastProgressSignature)
        return;
    // Stored before the callback runs, so a call that leads back here with the same counts does
    // not report again.
    _lastProgressSignature = signature;
    if (_onProgressChanged)
        _onProgressChanged({.completed = double(done), .total = double(todos), .completedCount = done, .todoCount = todos});
}

} // namespace orvel
