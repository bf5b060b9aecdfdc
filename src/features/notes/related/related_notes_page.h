#pragma once

#include "domain/models/note_link.h"
#include "domain/models/notes/note_list_cursor.h"
#include "domain/models/notes/note_summary.h"
#include "domain/models/notes/notes_store_session.h"
#include "providers/container/provider_subscription.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvel {

class NotesStorePort;
class ProviderContainer;

// "<title> · İlgili notlar": the live notes linked to one category or content idea, newest change
// first, 30 at a time; a row opens its note. It works with the store and binding it was opened
// with and only says so once the notes are bound anew (another account, a restore), and it reads
// again whenever the notes data changes. The container must outlive the page.
class RelatedNotesPage final : public QWidget {
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    RelatedNotesPage(const ProviderContainer &container, std::shared_ptr<NotesStorePort> store,
                     NotesStoreSession binding, NoteLinkTarget target, QString title, QWidget *parent = nullptr);
    ~RelatedNotesPage() override;

    // The route key of the page of `target`: "notes-linked:", its type, ":" and its sync id.
    static QString routeKey(const NoteLinkTarget &target);

private:
    bool _scopeCurrent() const;
    void _resetAndLoad();
    void _loadPage(int generation, const std::optional<NoteListCursor> &after);
    void _loadMore();
    void _openNote(QListWidgetItem *item);
    void _render();

    const ProviderContainer &_container;
    std::shared_ptr<NotesStorePort> _store;
    NotesStoreSession _binding;
    NoteLinkTarget _target;
    QString _title;
    std::vector<NoteSummary> _notes;
    std::optional<NoteListCursor> _cursor;
    bool _loading = true;
    bool _failed = false;
    int _generation = 0;
    bool _creatorWasOn = true;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    ProviderSubscription _storeWatch;
    ProviderSubscription _bindingWatch;
    ProviderSubscription _creatorWatch;
    ProviderSubscription _revisionWatch;

    QStackedWidget *_pages;
    QLabel *_scopeText;
    QToolButton *_refresh;
    QStackedWidget *_body;
    QListWidget *_list;
    QPushButton *_footer;
};

} // namespace orvel
