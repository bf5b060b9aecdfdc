/*
 * Switches a stack between a progress circle, a retry button and the notes archive according to
 * the state of the binding provider. Changes of the store, the binding or the data revision all
 * lead to _rebuild(), which reads the providers again and picks the page. The archive is built on
 * the first bound state and kept from then on, also while another page is in front.
 */
#include "features/notes/notes_workspace_page.h"

#include "features/notes/archive/notes_archive_page.h"
#include "features/notes/open_note_document.h"
#include "features/shared/widgets/busy_circle.h"
#include "providers/container/provider_container.h"
#include "providers/notes/notes_providers.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

NotesWorkspacePage::NotesWorkspacePage(const ProviderContainer &container, NoteDocumentPageOptions options,
                                       QWidget *parent)
    : QWidget(parent), _container(container), _options(std::move(options))
{
    setObjectName(u"notes-workspace"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    column->addWidget(_stack);

    _progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(_progress);
    progressLayout->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    _stack->addWidget(_progress);

    _retry = new QWidget;
    auto *retryLayout = new QVBoxLayout(_retry);
    auto *retry = new QPushButton(u"Notlar açılamadı. Yeniden dene"_s);
    retry->setObjectName(u"notes-binding-retry"_s);
    retry->setFlat(true);
    // The click only invalidates the provider; the page itself changes through the binding
    // listener registered below.
    connect(retry, &QPushButton::clicked, this, [this] { _container.invalidate(notesBindingProvider); });
    retryLayout->addWidget(retry, 0, Qt::AlignCenter);
    _stack->addWidget(_retry);

    // The handler ignores the value it is given: _rebuild() reads each provider itself, so one
    // handler serves all three subscriptions.
    const auto rebuild = [this](const auto &) { _rebuild(); };
    _store = container.listen(notesStoreProvider, rebuild);
    _binding = container.listen(notesBindingProvider, rebuild);
    _revision = container.listen(notesDataRevisionProvider, rebuild);
    // Picks the first page without waiting for a provider to change.
    _rebuild();
}

NotesWorkspacePage::~NotesWorkspacePage() = default;

void NotesWorkspacePage::_rebuild()
{
    const AsyncValue<NotesStoreSession> binding = _container.read(notesBindingProvider);
    // Loading is tested before the value, so the circle shows for a binding that is being loaded
    // again.
    if (binding.isLoading()) {
        _stack->setCurrentWidget(_progress);
        return;
    }
    if (!binding.hasValue()) {
        _stack->setCurrentWidget(_retry);
        return;
    }
    const std::shared_ptr<NotesStorePort> store = _container.read(notesStoreProvider);
    const qint64 revision = _container.read(notesDataRevisionProvider);
    // An existing archive only gets new inputs. The timer is tied to the archive, so the call is
    // dropped if the archive is destroyed first, and the inputs are captured by value because
    // these locals are gone when it runs.
    if (_archive) {
        // Queued: the change may come from inside one of the archive's own handlers.
        QTimer::singleShot(0, _archive, [archive = _archive, store, bound = binding.value(), revision] {
            archive->setInputs(store, bound, revision);
        });
    } else {
        _archive = new NotesArchivePage(
            store, binding.value(),
            [this](const NoteSummary &note) {
                // Read at the moment of the choice rather than captured, since the archive
                // outlives a change of binding. Without a value the choice does nothing.
                const AsyncValue<NotesStoreSession> current = _container.read(notesBindingProvider);
                if (current.hasValue())
                    openNoteDocument(this, _container, note, current.value(), _container.read(notesStoreProvider),
                                     _options);
            },
            revision, _container.workers());
        _stack->addWidget(_archive);
    }
    _stack->setCurrentWidget(_archive);
}

} // namespace orvel
