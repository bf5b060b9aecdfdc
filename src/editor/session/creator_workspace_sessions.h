#pragma once

#include "editor/session/creator_column_document.h"
#include "editor/session/creator_native_document_session.h"

#include <QList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// Stores the column layout, on any thread, and answers what the UI thread does with the
// outcome after: that step throws when the layout could not be stored. Must not throw itself.
using CreatorLayoutStore = std::function<std::function<void()>(const Json &layout)>;
// Takes on the UI thread what a layout write needs now (weights, the record last read).
using CreatorLayoutWriter = std::function<CreatorLayoutStore()>;

// The editing sessions of one column document: at most one per column, made the first time a
// column's editor asks for it and kept while the column exists. Routes every session's save
// through the column document, then stores the column layout, both on the sessions' worker;
// one column's save runs at a time. Hands the column document's changes to the sessions.
// Owns the column document and its sessions: closing disposes them. UI thread only.
class CreatorWorkspaceSessions {
public:
    // Runs a disposal once the column's editor view is gone (after the current frame).
    using Disposer = std::function<void(std::function<void()>)>;
    using SessionChanged = std::function<void(int, CreatorNativeDocumentSession &)>;
    // How long a failed layout write waits before it is tried again.
    static constexpr std::chrono::milliseconds kLayoutRetryDelay{2000};

    CreatorWorkspaceSessions(CreatorLayoutWriter layoutWriter, std::unique_ptr<CreatorColumnDocument> document,
                             SessionChanged onSessionChanged, EditorSessionDelay delay = editorEventLoopDelay,
                             Clock clock = systemClock, EditorSessionWorker worker = editorInlineWorker);
    ~CreatorWorkspaceSessions();
    CreatorWorkspaceSessions(const CreatorWorkspaceSessions &) = delete;
    CreatorWorkspaceSessions &operator=(const CreatorWorkspaceSessions &) = delete;

    CreatorColumnDocument &document() { return *_document; }
    // StateError "Editor workspace is closed." after close; RangeError outside the columns.
    CreatorNativeDocumentSession &at(int index);
    // The making of a column's session opening, to run on a worker: it holds the column's tasks
    // as they are now and reads nothing else.
    std::function<CreatorNativeDocumentSession::Opening()> preparation(int index) const;
    // The column's session over an opening made by `preparation`; while the column's tasks
    // have changed since (or a session is there already) the opening is left and `at` answers.
    CreatorNativeDocumentSession &open(int index, CreatorNativeDocumentSession::Opening opening);
    CreatorNativeDocumentSession *peek(int index) const;
    QList<CreatorNativeDocumentSession *> opened() const;
    QList<std::pair<int, CreatorNativeDocumentSession *>> openedEntries() const;
    // A session holds unsaved edits, drafts or a running save, or the layout still waits.
    bool hasPendingChanges() const;
    // Flushes the sessions one by one in creation order and stops at the first false; a
    // layout that still waits is written first.
    bool flush();
    // Every column save still running ends and is taken in, with its layout write.
    void settleRunningSaves();
    // Removes the sessions of columns beyond the count; StateError
    // "Kaydedilmemiş sütun kapatılamaz." for one that still holds work.
    void trim(const Disposer &disposer);
    // Flushes everything once more, then disposes the sessions and the column document.
    void close();

    // The column was stored but its layout not yet; tried again later and on every flush.
    bool hasPendingLayoutWrite() const { return _layoutPending; }
    const std::optional<QString> &layoutWriteError() const { return _layoutWriteError; }

private:
    struct Entry {
        int index;
        std::shared_ptr<CreatorNativeDocumentSession> session;
        int listener;
    };

    CreatorDocumentWrite _beginColumnSave(int index, const QList<CreatorIdeaDocumentBlock> &blocks,
                                          const QList<CreatorIdeaTask> &expected);
    bool _writeLayout();
    bool _takeLayoutAnswer(const std::function<void()> &answer);
    void _scheduleLayoutRetry();
    void _receive();
    const Entry *_entry(int index) const;
    CreatorNativeDocumentSession &_make(int index, CreatorNativeDocumentSession::Opening opening);

    CreatorLayoutWriter _layoutWriter;
    std::unique_ptr<CreatorColumnDocument> _document;
    SessionChanged _onSessionChanged;
    EditorSessionDelay _delay;
    Clock _clock;
    EditorSessionWorker _worker;
    std::vector<Entry> _sessions;
    int _documentListener = 0;
    bool _closed = false;
    bool _layoutPending = false;
    std::optional<QString> _layoutWriteError;
    quint64 _layoutRetryGeneration = 0;
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

} // namespace orvel
