#pragma once

#include "editor/search/editor_text_search.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {

class EditorActionHost;
struct EditorReplaceAllConfirmation;
struct EditorViewportMemory;

// The two text fields of the find panel, as the find state needs them.
class EditorFindFields {
public:
    virtual ~EditorFindFields() = default;
    // The query field takes the focus with its whole text selected.
    virtual void focusQueryField() = 0;
    virtual void releaseFieldFocus() = 0;
    // An input method composition in either field.
    virtual bool fieldsComposing() const = 0;
    // The state changed; the panel shows it again.
    virtual void refresh() = 0;
};

// The find panel of one editor view: the query and its matches in the rows and the table
// cells of the column, the current match and its reveal, and replacing the current match
// or every match (after a confirmation, as one undo step). Work that waits (a reveal after
// the frame, the confirmation) applies only while what it was started for still holds.
class EditorFindState {
public:
    explicit EditorFindState(EditorActionHost &host);
    ~EditorFindState();
    EditorFindState(const EditorFindState &) = delete;
    EditorFindState &operator=(const EditorFindState &) = delete;

    void setFields(EditorFindFields *fields) { _fields = fields; }
    // The panel's fields as the view's memory kept them; their matches are searched when
    // the view first shows them, so a view that never did keeps them as they were.
    void restore(const EditorViewportMemory &memory);
    void searchRestoredQuery();
    void save(EditorViewportMemory &memory) const;

    bool isOpen() const { return _open; }
    bool replaceVisible() const { return _replaceVisible; }
    bool caseSensitive() const { return _caseSensitive; }
    const QString &query() const { return _query; }
    const QString &replaceText() const { return _replaceText; }
    const QList<EditorContentMatch> &matches() const { return _matches; }
    int activeMatch() const { return _activeMatch; }
    const std::optional<QString> &replaceStatus() const { return _replaceStatus; }
    bool replaceConfirming() const { return _replaceConfirming; }
    int findGeneration() const { return _findGeneration; }
    int matchRevealGeneration() const { return _matchRevealGeneration; }
    const std::optional<EditorContentMatch> &revealedContentMatch() const { return _revealedContentMatch; }

    // What the panel shows.
    // "2/3"; "0/3" while no match is current; "0/0" without matches.
    QString counterText() const;
    QString queryHint() const;
    QString statusText() const;
    bool replaceReady() const;

    // `replace` also shows the replace row where replacing is allowed; it never hides it.
    void openFind(bool replace = false);
    void closeFind();
    void queryChanged(const QString &text);
    void replacementChanged(const QString &text);
    void toggleReplaceVisible();
    void toggleCaseSensitive();
    void navigate(bool forward);
    void replaceCurrent();
    void replaceAll();
    // A match shown from outside the panel; false when its row cannot be resolved.
    bool revealContentMatch(const EditorContentMatch &match);

    // The view's own events: its document changed; it got another controller or ends.
    void documentChanged();
    void controllerReplaced();

    // The matches a table of the row shows, and the one it shows as current.
    QList<EditorContentMatch> tableFindMatches(int rowKey) const;
    std::optional<EditorContentMatch> currentMatch() const;

private:
    void _updateMatches(bool resetActive = false);
    void _revealFindMatch();
    // Each scroll to a match is a new reveal for the tables.
    void _scrollToMatch(int row, const EditorContentMatch &match, bool alignTop);
    // The row of the match, -1 while it cannot be shown now.
    int _resolveContentRow(const EditorContentMatch &match) const;
    // The number replaced, or -1 when the document refused it.
    int _replaceContent(const QList<EditorContentMatch> &matches, const QString &replacement, int revision);
    EditorReplaceAllConfirmation _confirmation(int matchCount) const;
    void _rebuild();

    EditorActionHost &_host;
    EditorFindFields *_fields = nullptr;
    bool _open = false;
    bool _replaceVisible = false;
    bool _caseSensitive = false;
    QString _query;
    QString _replaceText;
    QList<EditorContentMatch> _matches;
    int _activeMatch = -1;
    std::optional<QString> _replaceStatus;
    bool _replaceConfirming = false;
    int _findGeneration = 0;
    std::optional<EditorContentMatch> _revealedContentMatch;
    int _matchRevealGeneration = 0;
    bool _restoredUnsearched = false;
    // Lets work that waits tell whether this state still exists.
    std::shared_ptr<EditorFindState *> _self;
};

} // namespace orvel
