/*
 * Hosts the page of one note and keeps it supplied with the current store and binding. Provider
 * changes, the window's transition coordinator and reparenting all lead to _rebuild, which picks
 * between a live page, a page held on its last binding and a pending view. The page survives
 * parameter changes but is replaced when the coordinator's rebind epoch changes. Nothing is built
 * until _attach has looked up the coordinator. Link targets are opened here as well, with the
 * binding checked again after each store call.
 */
#include "features/notes/note_document_route_host.h"

#include "features/shared/widgets/busy_circle.h"
#include "features/shared/related_record_pages.h"
#include "providers/container/provider_container.h"
#include "domain/repositories/notes_store_port.h"
#include "providers/notes/notes_providers.h"
#include "providers/shell/shell_providers.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

NoteDocumentRouteHost::NoteDocumentRouteHost(const ProviderContainer &container, QString noteId,
                                             NoteDocumentPageOptions options, QWidget *parent)
    : QWidget(parent), _container(container), _noteId(std::move(noteId)), _options(std::move(options))
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _bindingRetry = new QPushButton(u"Not bağlantısı kurulamadı. Yeniden dene"_s, this);
    _bindingRetry->setObjectName(u"note-document-binding-retry"_s);
    _bindingRetry->setFlat(true);
    _bindingRetry->hide();
    connect(_bindingRetry, &QPushButton::clicked, this, [this] { _retryBinding(); });
    _column->addWidget(_bindingRetry, 0, Qt::AlignLeft);
    _editorHost = new QWidget(this);
    _editorHost->setObjectName(u"note-editor-host"_s);
    auto *hostLayout = new QVBoxLayout(_editorHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_editorHost, 1);

    // The notified value is ignored; _rebuild reads the providers itself. A notification that
    // arrives before _attach has run returns there without effect.
    const auto rebuild = [this](const auto &) { _rebuild(); };
    _store = container.listen(notesStoreProvider, rebuild);
    _binding = container.listen(notesBindingProvider, rebuild);
    _revision = container.listen(notesDataRevisionProvider, rebuild);
    _creator = container.listen(creatorFeatureProvider, rebuild);
}

NoteDocumentRouteHost::~NoteDocumentRouteHost()
{
    // The listener captures this, and the coordinator is shared, so it may outlive the host and
    // call into a destroyed object if the listener stayed registered.
    if (_coordinator)
        _coordinator->removeListener(_coordinatorListener);
    // The page goes first, while the host it reports to is whole.
    delete _page.data();
}

bool NoteDocumentRouteHost::event(QEvent *event)
{
    // A new parent can mean another window and so another coordinator, hence the lookup on each
    // parent change. Show matters just for a host that has not attached yet, for instance one
    // given its parent in the constructor.
    if (event->type() == QEvent::ParentChange || (event->type() == QEvent::Show && !_attached))
        _attach();
    return QWidget::event(event);
}

void NoteDocumentRouteHost::_attach()
{
    if (!parentWidget())
        return;
    // The page is built only once the host knows the transitions of its window.
    const std::shared_ptr<EditorTransitionCoordinator> coordinator = EditorTransitionScope::maybeOf(this);
    // The first attach counts as a change even when no coordinator is found; both pointers are
    // then null, and comparing them alone would leave the host empty.
    const bool changed = !_attached || coordinator != _coordinator;
    _attached = true;
    if (!changed)
        return;
    // The stored listener handle belongs to the old coordinator, so it has to be removed before
    // either member is overwritten.
    if (_coordinator)
        _coordinator->removeListener(_coordinatorListener);
    _coordinator = coordinator;
    if (_coordinator)
        _coordinatorListener = _coordinator->addListener([this] { _rebuild(); });
    _rebuild();
    // Tells a page that was kept under the same key about its new surroundings. The pointer is
    // null while the binding is still pending.
    if (_page)
        _page->dependenciesChanged();
}

void NoteDocumentRouteHost::_rebuild()
{
    if (!_attached)
        return;
    const AsyncValue<NotesStoreSession> binding = _container.read(notesBindingProvider);
    if (binding.hasValue()) {
        // A usable value is shown as ready. Otherwise an earlier binding keeps the page and its
        // session in place, marked not ready, so the page shows progress over them; if the binding
        // failed, the retry button appears above. The pending view is left for a host that has
        // never had a binding.
        _showPage(_container.read(notesStoreProvider), binding.value(), true, false);
    } else if (_lastStore && _lastBinding) {
        _showPage(_lastStore, *_lastBinding, false, binding.hasError());
    } else {
        _showPending(binding.hasError());
    }
}

// Remembers the pair for a later loss of the binding, then updates the page or creates one.
void NoteDocumentRouteHost::_showPage(const std::shared_ptr<NotesStorePort> &store, const NotesStoreSession &binding,
                                      bool ready, bool failed)
{
    _lastStore = store;
    _lastBinding = binding;
    delete _pending;
    _pending = nullptr;
    _bindingRetry->setVisible(failed);
    const qint64 epoch = _coordinator ? _coordinator->rebindEpoch() : 0;
    // The key is stored as the page's object name and decides whether the page can stay. Note "n1"
    // at epoch 2 gives "note-document:n1:epoch:2"; at epoch 3 the names differ and a new page is
    // made. Without a coordinator the epoch is 0.
    const QString key = u"note-document:"_s + _noteId + u":epoch:"_s + QString::number(epoch);
    NoteDocumentPageParameters parameters{
        .store = store,
        .binding = binding,
        .noteId = _noteId,
        .dataRevision = _container.read(notesDataRevisionProvider),
        .bindingReady = ready,
        .creatorEnabled = _container.read(creatorFeatureProvider),
        .onDataChanged = [this] { _container.ref().bump(notesDataRevisionProvider); },
        .onOpenLinkTarget = [this, store, binding](const NoteLinkOption &option) {
            _openLinkTarget(option, store, binding);
        },
    };
    if (_page && _page->objectName() == key) {
        _page->setParameters(std::move(parameters));
        return;
    }
    if (_page) {
        // Queued: the rebind that replaces the page may be reported from inside it.
        _page->hide();
        _page->deleteLater();
    }
    _page = new NoteDocumentPage(std::move(parameters), _options, _editorHost);
    _page->setObjectName(key);
    _editorHost->layout()->addWidget(_page);
    _page->dependenciesChanged();
}

void NoteDocumentRouteHost::_showPending(bool failed)
{
    // The pending area brings its own retry button, so the one above the editor is hidden to avoid
    // offering two.
    _bindingRetry->hide();
    delete _pending;
    if (failed) {
        auto *retry = new QPushButton(u"Not açılamadı. Yeniden dene"_s);
        retry->setObjectName(u"note-document-open-retry"_s);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] { _retryBinding(); });
        _pending = retry;
    } else {
        _pending = new BusyCircle(32, 3);
        _pending->setObjectName(u"note-document-pending"_s);
    }
    _pending->setParent(_editorHost);
    static_cast<QVBoxLayout *>(_editorHost->layout())->addWidget(_pending, 0, Qt::AlignCenter);
}

void NoteDocumentRouteHost::_openLinkTarget(const NoteLinkOption &option,
                                            const std::shared_ptr<NotesStorePort> &store,
                                            const NotesStoreSession &binding)
{
    // True while the providers still give the store and binding the link came from. It is asked
    // again after each store call and before the message, so a link from a replaced binding ends
    // silently.
    const auto current = [&] {
        const AsyncValue<NotesStoreSession> now = _container.read(notesBindingProvider);
        return _container.read(notesStoreProvider) == store && now.hasValue() && now.value() == binding;
    };
    if (!current())
        return;
    // Nothing opening is always explained: a record gone, a workspace switched off, or a failure.
    std::optional<QString> why;
    try {
        store->validateBinding(binding);
        if (!current())
            return;
        if (option.target.kind() == NoteLinkKind::creatorIdea && !_container.read(creatorFeatureProvider)) {
            why = u"Creator bağlantıları şu anda kullanılamıyor."_s;
        } else {
            const std::optional<NoteLinkTarget> target =
                store->linkTargetForLocalId(binding, option.target.kind(), option.localId);
            if (!current())
                return;
            // The local id alone is not enough: the record found under it must carry the sync id
            // stored in the link, otherwise a different record could open.
            if (!target || target->syncId() != option.target.syncId())
                why = u"Bağlantılı kayıt bulunamadı veya silinmiş."_s;
            else if (!(option.target.kind() == NoteLinkKind::category
                           ? openLinkedCategoryPage(this, _container, option.localId)
                           : _options.openContentIdea && _options.openContentIdea(this, option.localId)))
                why = u"Bağlantılı kayıt açılamadı."_s;
        }
    } catch (const std::exception &) {
        why = u"Bağlantılı kayıt açılamadı."_s;
    }
    if (why && current())
        SnackBarOverlay::of(this).replaceMessage(*why, std::chrono::seconds(4));
}

// Does not call _rebuild itself; the listener on the binding provider brings the outcome there.
void NoteDocumentRouteHost::_retryBinding() { _container.invalidate(notesBindingProvider); }

void NoteDocumentRouteHost::closeEvent(QCloseEvent *event)
{
    // The page can refuse to close through requestPop, which keeps the host open. With no page
    // there is nothing to ask and the close is accepted.
    if (_page && !_page->requestPop())
        event->ignore();
    else
        event->accept();
}

} // namespace orvel
