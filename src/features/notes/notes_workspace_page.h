#pragma once

#include "features/notes/note_document_page.h"
#include "providers/container/provider_subscription.h"

#include <QWidget>

class QStackedWidget;

namespace orvel {

class NotesArchivePage;
class ProviderContainer;

// The notes section: a progress circle while the notes binding loads, a retry button when it
// failed, and the notes archive once the store is bound; a chosen note opens in the workspace tab.
// The container must outlive the page.
class NotesWorkspacePage final : public QWidget {
public:
    explicit NotesWorkspacePage(const ProviderContainer &container, NoteDocumentPageOptions options = {},
                                QWidget *parent = nullptr);
    ~NotesWorkspacePage() override;

private:
    void _rebuild();

    const ProviderContainer &_container;
    NoteDocumentPageOptions _options;
    ProviderSubscription _store;
    ProviderSubscription _binding;
    ProviderSubscription _revision;
    QStackedWidget *_stack;
    QWidget *_progress;
    QWidget *_retry;
    NotesArchivePage *_archive = nullptr;
};

} // namespace orvel
