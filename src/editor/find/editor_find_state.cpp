/*
 * Holds the query, the options and the list of matches behind the find panel, and steps through,
 * reveals and replaces those matches by way of the host and its document controller. A change that
 * affects the search runs _updateMatches() and then _rebuild(), which redraws the host and
 * refreshes the panel's fields. _activeMatch is an index into _matches, or -1 when none is
 * current. Work that finishes later holds a weak pointer to _self and compares what it captured,
 * such as _findGeneration or the document revision, before it acts.
 */
#include "editor/find/editor_find_state.h"

#include "core/errors/errors.h"
#include "editor/actions/editor_action_host.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/find/editor_content_match_rows.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_memory.h"

using namespace Qt::StringLiterals;

namespace orvel {

// The state holds the lasting strong pointer in _self, so weak copies in waiting callbacks expire
// when the state is destroyed.
EditorFindState::EditorFindState(EditorActionHost &host)
    : _host(host), _self(std::make_shared<EditorFindState *>(this))
{
}

EditorFindState::~EditorFindState() = default;

// Only stores the values and searches nothing: _matches is not filled until searchRestoredQuery()
// or another search runs. The stored match index is kept for that search, which brings it into
// range.
void EditorFindState::restore(const EditorViewportMemory &memory)
{
    _open = memory.findOpen;
    _replaceVisible = memory.replaceOpen && _host.allowReplace();
    _query = memory.findQuery;
    _replaceText = memory.replaceText;
    _caseSensitive = memory.findCaseSensitive;
    _activeMatch = memory.findMatchIndex;
    _restoredUnsearched = true;
}

// Runs at most once per restore. Any earlier search clears the flag too, and then this does
// nothing.
void EditorFindState::searchRestoredQuery()
{
    if (!std::exchange(_restoredUnsearched, false))
        return;
    _updateMatches();
    if (_fields)
        _fields->refresh();
}

// The matches are not stored, as they can be searched again. A state restored but not yet searched
// writes back the index it was given.
void EditorFindState::save(EditorViewportMemory &memory) const
{
    memory.findOpen = _open;
    memory.replaceOpen = _replaceVisible;
    memory.findQuery = _query;
    memory.replaceText = _replaceText;
    memory.findCaseSensitive = _caseSensitive;
    memory.findMatchIndex = _activeMatch;
}

QString EditorFindState::counterText() const
{
    if (_matches.isEmpty())
        return u"0/0"_s;
    return QString::number(_activeMatch + 1) + u'/' + QString::number(_matches.size());
}

QString EditorFindState::queryHint() const
{
    return _host.allowReplace() ? _host.findScopeLabel() + u" içinde ara"_s : u"Bu sütunda ara"_s;
}

// The result of the last replacement comes first and stays until something resets it. After it an
// invalid character is reported before a line break, and the scope label is shown only when both
// texts can be used.
QString EditorFindState::statusText() const
{
    if (_replaceStatus)
        return *_replaceStatus;
    if (!isEditorSearchTextValid(_query) || !isEditorSearchTextValid(_replaceText))
        return u"Metinde geçersiz bir karakter var."_s;
    if (isEditorSearchSingleLine(_query) && isEditorSearchSingleLine(_replaceText))
        return _host.findScopeLabel() + u" · Satır içi metin"_s;
    return u"Arama ve yeni metin tek satır olmalı."_s;
}

// Enables the buttons and is tested again when a replacement starts and after the confirmation.
// Only the query must be non-empty; the replacement may be empty and then removes the matched
// text.
bool EditorFindState::replaceReady() const
{
    return _host.allowReplace() && _open && _replaceVisible && !_replaceConfirming && !_host.hasActiveComposition()
        && !_host.hasPendingTableChanges() && !(_fields && _fields->fieldsComposing()) && !_query.isEmpty()
        && isEditorSearchSingleLine(_query) && isEditorSearchSingleLine(_replaceText)
        && isEditorSearchTextValid(_query) && isEditorSearchTextValid(_replaceText) && !_matches.isEmpty();
}

// On an open panel this only shows the replace row if asked and moves the focus back to the query.
void EditorFindState::openFind(bool replace)
{
    EditorDocumentController *const controller = _host.controller();
    if (!controller)
        return;
    // Captured before the rebuilds, so that the focus moves later only if input is still allowed
    // as it was at the call.
    const EditorInputCapability capability = controller->captureInputCapability();
    if (replace && _host.allowReplace() && !_replaceVisible) {
        _replaceVisible = true;
        _rebuild();
    }
    if (!_open) {
        _open = true;
        _updateMatches();
        _rebuild();
    }
    // _fields is read when the callback runs, so a panel that registers itself in the meantime is
    // found. The panel may also have been closed or the controller changed by then, and the focus
    // stays where it is.
    _host.afterFrame([self = std::weak_ptr(_self), controller, capability] {
        const auto alive = self.lock();
        if (!alive)
            return;
        EditorFindState &state = **alive;
        if (state._host.isAttached() && state._open && capability.isCurrent()
            && state._host.controller() == controller && state._fields)
            state._fields->focusQueryField();
    });
}

// The fields give up the focus before the keyboard is requested for the document. The matches and
// the active index stay; other members test _open before using them, and openFind() searches again
// without a reset, which keeps the place.
void EditorFindState::closeFind()
{
    if (!_open)
        return;
    if (_fields)
        _fields->releaseFieldFocus();
    // Makes a waiting reveal or replace-all confirmation out of date.
    ++_findGeneration;
    _revealedContentMatch.reset();
    if (EditorDocumentController *const controller = _host.controller();
        controller && controller->captureInputCapability().isCurrentFor(*controller))
        _host.requestKeyboard();
    _open = false;
    if (_host.isAttached())
        _rebuild();
}

void EditorFindState::queryChanged(const QString &text)
{
    // The same text leaves the generation alone, so a reveal already waiting for it still counts.
    if (text == _query) {
        _rebuild();
        return;
    }
    ++_findGeneration;
    _replaceStatus.reset();
    _query = text;
    _revealedContentMatch.reset();
    _updateMatches(true);
    if (!_matches.isEmpty()) {
        // Typing "a" and then "b" queues reveals with generations 1 and 2 in a new state; if both
        // wait for the same frame, only the second still matches. A changed scroll generation also
        // cancels the reveal, so the view is not pulled away from a newer scroll position.
        _host.afterFrame([self = std::weak_ptr(_self), generation = _findGeneration,
                          scrollGeneration = _host.scrollGeneration()] {
            const auto alive = self.lock();
            if (!alive)
                return;
            EditorFindState &state = **alive;
            if (state._host.isAttached() && state._open && !state._matches.isEmpty()
                && state._findGeneration == generation && state._host.scrollGeneration() == scrollGeneration)
                state._revealFindMatch();
        });
    }
    _rebuild();
}

// The matches do not depend on the replacement, so nothing is searched. The raised generation
// still makes a waiting confirmation refuse to run with the old text.
void EditorFindState::replacementChanged(const QString &text)
{
    if (text != _replaceText) {
        _replaceText = text;
        ++_findGeneration;
        _replaceStatus.reset();
    }
    _rebuild();
}

void EditorFindState::toggleReplaceVisible()
{
    // Hiding the row always works; showing it needs a host that allows replacing.
    _replaceVisible = !_replaceVisible && _host.allowReplace();
    ++_findGeneration;
    _rebuild();
}

void EditorFindState::toggleCaseSensitive()
{
    _caseSensitive = !_caseSensitive;
    ++_findGeneration;
    _replaceStatus.reset();
    // The old index means nothing in the new list, so the first match becomes current.
    _updateMatches(true);
    _rebuild();
}

// Wraps at both ends: with 3 matches, forward from index 2 gives 3 % 3 = 0, and back from 0 gives
// (0 + 3 - 1) % 3 = 2. Adding count first avoids a negative remainder. With no current match it
// starts at the first or last one.
void EditorFindState::navigate(bool forward)
{
    if (_matches.isEmpty())
        return;
    const int count = static_cast<int>(_matches.size());
    if (_activeMatch >= 0)
        _activeMatch = forward ? (_activeMatch + 1) % count : (_activeMatch + count - 1) % count;
    else
        _activeMatch = forward ? 0 : count - 1;
    _revealFindMatch();
    _rebuild();
}

void EditorFindState::replaceCurrent()
{
    if (!replaceReady() || _activeMatch < 0)
        return;
    // Searching again makes the matches fit the revision passed to the controller below.
    _updateMatches();
    if (_matches.isEmpty() || _activeMatch < 0)
        return;
    // A copy is needed, because the search after the replacement overwrites _matches.
    const EditorContentMatch replaced = _matches[_activeMatch];
    const int count = _replaceContent({replaced}, _replaceText, _host.controller()->revision());
    // _replaceContent() has already set the status and rebuilt.
    if (count < 0)
        return;
    _updateMatches();
    if (count > 0) {
        if (!_matches.isEmpty()) {
            // Looks for the first match behind the replaced text, measured with the length of the
            // new text. There is no wrap to the start: if no match follows, none is current and
            // the status asks for a choice.
            _activeMatch = -1;
            for (int i = 0; i < _matches.size(); ++i) {
                if (isAfterReplacedContent(*_host.controller(), _matches[i], replaced,
                                           static_cast<int>(_replaceText.size()))) {
                    _activeMatch = i;
                    break;
                }
            }
            if (_activeMatch >= 0)
                _revealFindMatch();
        }
        _replaceStatus = QString::number(count) + u" sonuç değiştirildi."_s;
        if (!_matches.isEmpty() && _activeMatch < 0)
            *_replaceStatus += u" Sonraki işlem için bir sonuç seçin."_s;
    } else {
        // Nothing had to change, so it moves on; otherwise pressing Enter again would stay on the
        // same match.
        navigate(true);
        _replaceStatus = u"Değişiklik gerekmedi."_s;
    }
    _rebuild();
}

// The answer comes through a callback, so the revision, the generation, the text and the matches
// are copied now and compared when it arrives.
void EditorFindState::replaceAll()
{
    if (!replaceReady())
        return;
    _updateMatches();
    if (_matches.isEmpty())
        return;
    EditorDocumentController *const controller = _host.controller();
    const EditorInputCapability capability = controller->captureInputCapability();
    if (!capability.isCurrentFor(*controller))
        return;
    const int revision = controller->revision();
    const int generation = _findGeneration;
    const QString replacement = _replaceText;
    const QList<EditorContentMatch> matches = _matches;
    // Makes replaceReady() false, so no other replacement can start from the panel while the
    // question is open.
    _replaceConfirming = true;
    _rebuild();
    _host.confirmReplaceAll(_confirmation(static_cast<int>(matches.size())), [self = std::weak_ptr(_self), controller,
                                                                               capability, revision, generation,
                                                                               replacement, matches](bool confirmed) {
        const auto alive = self.lock();
        if (!alive || !(*alive)->_host.isAttached())
            return;
        EditorFindState &state = **alive;
        // Must be cleared before the replaceReady() test below, which would otherwise fail every
        // time.
        state._replaceConfirming = false;
        state._rebuild();
        if (!confirmed || !capability.isCurrent() || state._host.controller() != controller)
            return;
        // If the document or the search changed while the question was open, the copied matches
        // may point at the wrong text. Editing the replacement, for example, raises the generation
        // and leads to the message in the else branch.
        if (controller->revision() == revision && state._findGeneration == generation && state.replaceReady()) {
            const int count = state._replaceContent(matches, replacement, revision);
            if (count < 0)
                return;
            state._updateMatches(true);
            state._replaceStatus =
                count > 0 ? QString::number(count) + u" sonuç değiştirildi."_s : u"Değişiklik gerekmedi."_s;
        } else {
            state._replaceStatus = u"Belge veya arama değişti. Sonuçları kontrol edip tekrar deneyin."_s;
        }
        state._rebuild();
    });
}

// Works with the panel closed as well. The match is stored before scrolling, because
// _scrollToMatch() rebuilds and currentMatch() prefers this match over the active one.
bool EditorFindState::revealContentMatch(const EditorContentMatch &match)
{
    const int row = _resolveContentRow(match);
    if (row < 0)
        return false;
    _revealedContentMatch = match;
    _scrollToMatch(row, match, true);
    return true;
}

// Keeps the active index where it still fits. The generation is not raised; replaceAll() notices
// an edit by the revision.
void EditorFindState::documentChanged()
{
    _replaceStatus.reset();
    _revealedContentMatch.reset();
    _updateMatches();
    _rebuild();
}

// Raising the generation drops work that waits for the former controller. Without a controller the
// search just clears the matches.
void EditorFindState::controllerReplaced()
{
    ++_findGeneration;
    _replaceStatus.reset();
    _revealedContentMatch.reset();
    _replaceConfirming = false;
    _updateMatches(true);
    _rebuild();
}

// A revealed match in a cell of this row is shown alone, even with the panel closed. Otherwise the
// row gets its cell matches while the panel is open.
QList<EditorContentMatch> EditorFindState::tableFindMatches(int rowKey) const
{
    if (_revealedContentMatch && _revealedContentMatch->cellId && _revealedContentMatch->rowKey == rowKey)
        return {*_revealedContentMatch};
    QList<EditorContentMatch> result;
    if (!_open)
        return result;
    for (const EditorContentMatch &match : _matches)
        if (match.cellId && match.rowKey == rowKey)
            result.push_back(match);
    return result;
}

std::optional<EditorContentMatch> EditorFindState::currentMatch() const
{
    if (_revealedContentMatch)
        return _revealedContentMatch;
    if (_open && _activeMatch >= 0 && _activeMatch < _matches.size())
        return _matches[_activeMatch];
    return std::nullopt;
}

// Without a reset the index is kept by number, not by the match it stood for: index 4 becomes 2
// when 3 matches remain, and -1 becomes 0. So _activeMatch is -1 after a search only when nothing
// was found.
void EditorFindState::_updateMatches(bool resetActive)
{
    _restoredUnsearched = false;
    const EditorDocumentController *const controller = _host.controller();
    if (!_open || _query.isEmpty() || !controller) {
        _matches.clear();
        _activeMatch = -1;
        return;
    }
    _matches = controller->findContentMatches(_query, _caseSensitive);
    const int count = static_cast<int>(_matches.size());
    if (resetActive || count == 0)
        _activeMatch = count > 0 ? 0 : -1;
    else if (_activeMatch >= count)
        _activeMatch = count - 1;
    else if (_activeMatch < 0)
        _activeMatch = 0;
}

void EditorFindState::_revealFindMatch()
{
    if (_activeMatch < 0 || _activeMatch >= _matches.size())
        return;
    const EditorContentMatch &match = _matches[_activeMatch];
    const int row = _resolveContentRow(match);
    if (row < 0)
        return;
    // An earlier outside reveal gives way only once the row is known, so a failed attempt leaves
    // it shown.
    _revealedContentMatch.reset();
    _scrollToMatch(row, match, match.cellId.has_value());
}

// The generation is raised before the rebuild so that what is redrawn sees the new reveal. In a
// paged layout a match outside a table is also revealed by its document offset: a line starting at
// 120 and a match start of 7 give 127.
void EditorFindState::_scrollToMatch(int row, const EditorContentMatch &match, bool alignTop)
{
    ++_matchRevealGeneration;
    _host.scrollToRow(row, alignTop);
    // The pages can split a row; the row's top alone may leave the match off screen.
    if (!match.cellId && dynamic_cast<EditorPagedViewportLayout *>(&_host.layout()))
        _host.revealSourceOffset(_host.controller()->lineStarts()[row] + match.start);
    _rebuild();
}

// During a composition or with pending table changes there is no row. navigate() then still
// changes the active match, but nothing scrolls.
int EditorFindState::_resolveContentRow(const EditorContentMatch &match) const
{
    const EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.hasActiveComposition() || _host.hasPendingTableChanges())
        return -1;
    return editorContentMatchRow(*controller, match);
}

// Prepares all matches in one replacement against the given revision; 0 means there was nothing to
// apply. The controller is not tested here, so callers must first have found matches, which needs
// one.
int EditorFindState::_replaceContent(const QList<EditorContentMatch> &matches, const QString &replacement,
                                     int revision)
{
    EditorDocumentController &controller = *_host.controller();
    try {
        const std::optional<EditorPreparedTextReplacement> prepared =
            controller.prepareContentMatchesReplacement(matches, replacement, revision);
        if (!prepared)
            return 0;
        return EditorDocumentController::applyPreparedTextReplacements({*prepared});
    } catch (const FormatError &error) {
        // The refusal is shown as the status, so callers only have to stop on -1.
        _replaceStatus = error.message();
        _rebuild();
        return -1;
    }
}

EditorReplaceAllConfirmation EditorFindState::_confirmation(int matchCount) const
{
    // An empty replacement is put into words, as the line would otherwise end in nothing.
    const QString replacement = _replaceText.isEmpty() ? u"(eşleşen metni kaldır)"_s : _replaceText;
    return {.title = u"Bu sütunda tümünü değiştir?"_s,
            .text = _host.findScopeLabel() + u": "_s + QString::number(matchCount) + u" eşleşme.\n\nAranan: "_s
                + _query + u"\nYerine: "_s + replacement
                + u"\n\nDiğer sütunlar etkilenmez. İşlem tek seferde geri alınabilir."_s,
            .cancelLabel = u"Vazgeç"_s,
            .confirmLabel = u"Tümünü değiştir"_s};
}

// _fields is read after the host's rebuild, so a panel registered or removed during it is taken
// into account.
void EditorFindState::_rebuild()
{
    _host.rebuild();
    if (_fields)
        _fields->refresh();
}

} // namespace orvel
