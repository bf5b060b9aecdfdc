#pragma once

#include "features/notes/note_document_page.h"
#include "providers/container/provider_subscription.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace orvel {

class ProviderContainer;

// What a workspace tab shows for "note:" and a note id: the note's page over the current notes
// binding, rebuilt under a new key ("note-document:", the id, ":epoch:", the epoch) whenever an
// editor transition rebinds the database, so a rebind brings a new page with a new session
// instead of updating the old one. While the binding reloads the last page stays, frozen, with
// a retry button above it when the reload failed. The container must outlive the host.
class NoteDocumentRouteHost final : public QWidget {
public:
    NoteDocumentRouteHost(const ProviderContainer &container, QString noteId, NoteDocumentPageOptions options = {},
                          QWidget *parent = nullptr);
    ~NoteDocumentRouteHost() override;

    NoteDocumentPage *page() const { return _page; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void _attach();
    void _rebuild();
    void _showPage(const std::shared_ptr<NotesStorePort> &store, const NotesStoreSession &binding, bool ready,
                   bool failed);
    void _showPending(bool failed);
    void _retryBinding();
    void _openLinkTarget(const NoteLinkOption &option, const std::shared_ptr<NotesStorePort> &store,
                         const NotesStoreSession &binding);

    const ProviderContainer &_container;
    QString _noteId;
    NoteDocumentPageOptions _options;
    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    int _coordinatorListener = 0;
    bool _attached = false;
    std::shared_ptr<NotesStorePort> _lastStore;
    std::optional<NotesStoreSession> _lastBinding;

    ProviderSubscription _store;
    ProviderSubscription _binding;
    ProviderSubscription _revision;
    ProviderSubscription _creator;

    QVBoxLayout *_column;
    QPushButton *_bindingRetry;
    QWidget *_editorHost;
    QWidget *_pending = nullptr;
    QPointer<NoteDocumentPage> _page;
};

} // namespace orvel
