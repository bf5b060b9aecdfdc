/*
 * Builds the icon button that opens the page of notes linked to one local record. Provider changes
 * only refresh whether the button is enabled; a press reads the providers afresh, turns the local
 * id into a link target through the notes store, and hands openWorkspacePage a factory for the
 * page. The page gets the very store and binding the lookup used, so target, store and binding
 * belong together.
 */
#include "features/shared/related_record_pages.h"

#include "domain/repositories/notes_store_port.h"
#include "features/notes/related/related_notes_page.h"
#include "providers/container/provider_container.h"
#include "providers/notes/notes_providers.h"
#include "providers/shell/shell_providers.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_opening.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The button follows the notes binding (and, for a content idea, the creator switch); a press
// checks twice that the record still has the same sync id under the same binding before the
// page opens.
class RelatedNotesAction final : public OrvelIconButton {
public:
    RelatedNotesAction(const ProviderContainer &container, NoteLinkKind kind, std::optional<qint64> localId,
                       QString title, QWidget *parent)
        : OrvelIconButton(OrvelIcon::stickyNote, u"İlgili notlar"_s, parent), _container(container), _kind(kind),
          _localId(localId), _title(std::move(title))
    {
        setObjectName(u"related-notes-open"_s);
        const auto update = [this](const auto &) { _update(); };
        _store = container.listen(notesStoreProvider, update);
        _binding = container.listen(notesBindingProvider, update);
        _creator = container.listen(creatorFeatureProvider, update);
        connect(this, &QToolButton::clicked, this, [this] { _open(); });
        // Sets the first enabled state here, so that it does not hinge on whether listen reports
        // the current value at once.
        _update();
    }

private:
    // Only creator ideas depend on the creator switch; for another kind the provider is not read
    // and the answer is true.
    bool _creatorAvailable() const
    {
        return _kind != NoteLinkKind::creatorIdea || _container.read(creatorFeatureProvider);
    }
    void _update()
    {
        setEnabled(_localId && _creatorAvailable() && _container.read(notesBindingProvider).hasValue());
    }
    void _open()
    {
        if (!_localId || *_localId <= 0 || !_creatorAvailable())
            return;
        const AsyncValue<NotesStoreSession> bound = _container.read(notesBindingProvider);
        if (!bound.hasValue())
            return;
        const std::shared_ptr<NotesStorePort> store = _container.read(notesStoreProvider);
        const NotesStoreSession binding = bound.value();
        // True while the providers still give the same store object and an equal binding as at the
        // press. The store is compared by pointer, so a replacement store fails the test even when
        // its binding compares equal.
        const auto current = [&] {
            const AsyncValue<NotesStoreSession> now = _container.read(notesBindingProvider);
            return _container.read(notesStoreProvider) == store && now.hasValue() && now.value() == binding
                   && _creatorAvailable();
        };
        try {
            store->validateBinding(binding);
            const std::optional<NoteLinkTarget> target = store->linkTargetForLocalId(binding, _kind, *_localId);
            if (!target || !current())
                return;
            store->validateBinding(binding);
            const std::optional<NoteLinkTarget> again = store->linkTargetForLocalId(binding, _kind, *_localId);
            if (!again || again->syncId() != target->syncId() || !current())
                return;
            // The factory captures no part of the button: store, binding, target and title are
            // copies. The container goes in as a pointer, so it must still exist when the page is
            // built.
            const ProviderContainer *container = &_container;
            openWorkspacePage(
                this,
                [container, store, binding, target = *target, title = _title] {
                    return new RelatedNotesPage(*container, store, binding, target, title);
                },
                RelatedNotesPage::routeKey(*target));
        } catch (const std::exception &) {
            // Exceptions from the store end here with a message; a missing target or a changed
            // binding has already returned without one.
            SnackBarOverlay::of(this).replaceMessage(u"İlgili notlar açılamadı."_s, std::chrono::seconds(4));
        }
    }

    const ProviderContainer &_container;
    NoteLinkKind _kind;
    std::optional<qint64> _localId;
    QString _title;
    ProviderSubscription _store;
    ProviderSubscription _binding;
    ProviderSubscription _creator;
};

} // namespace

QWidget *newRelatedNotesAction(const ProviderContainer &container, NoteLinkKind kind, std::optional<qint64> localId,
                               const QString &title, QWidget *parent)
{
    return new RelatedNotesAction(container, kind, localId, title, parent);
}

} // namespace orvel
