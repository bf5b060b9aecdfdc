/*
 * Carries out what the user can do to ideas, platforms and their links on a content page: each
 * method checks that the record has an id, asks for input or confirmation where needed, and then
 * runs a command. For most changes the outcome takes one path: a failure is shown in the snack
 * bar, a success invalidates the creator read models so that the page reloads. The three recovery
 * actions share a busy flag that lets only one of them run at a time, and end in a common method.
 * Dialog callbacks capture `this` but test only the page, so this object has to live at least as
 * long as the page does.
 */
#include "features/creator/creation/content_creation_actions.h"

#include "application/creator/creator_commands.h"
#include "application/creator/creator_production_stage_commands.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_recovery_port_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "features/creator/ideas/creator_idea_editor_opening.h"
#include "features/creator/ideas/creator_idea_finishing.h"
#include "features/creator/creator_multi_select_dialog.h"
#include "features/creator/creator_name_editor.h"
#include "features/shared/recovery/creator_archived_document_dialog.h"
#include "features/shared/recovery/creator_orphan_recovery_dialog.h"
#include "features/shared/recovery/creator_sync_conflicts_dialog.h"
#include "features/shared/planner/task_confirmation.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kMessageDuration = 4s;

std::set<qint64> asSet(const std::vector<qint64> &ids) { return {ids.begin(), ids.end()}; }

// The dialog identifies its options by id, so an idea that has not been stored yet cannot be
// offered.
std::vector<std::pair<qint64, QString>> ideaOptions(const CreatorWorkspace &workspace)
{
    std::vector<std::pair<qint64, QString>> options;
    for (const CreatorContentIdea &idea : workspace.ideas())
        if (idea.id())
            options.emplace_back(*idea.id(), idea.title());
    return options;
}

} // namespace

ContentCreationActions::ContentCreationActions(QWidget &page, const ProviderContainer &container,
                                               ContentCreationRoutes routes)
    : _page(&page), _container(container), _routes(std::move(routes))
{
}

// Returns whether the command failed, even if the page is gone and no message could be shown.
// Callers refresh only on false.
template <class Result>
bool ContentCreationActions::_showFailure(const Result &result)
{
    const auto failure = result.failure();
    if (failure && _page)
        SnackBarOverlay::of(_page).showMessage(failure->message, kMessageDuration);
    return failure.has_value();
}

void ContentCreationActions::_show(const QString &message)
{
    if (_page)
        SnackBarOverlay::of(_page).showMessage(message, kMessageDuration);
}

// Invalidates every idea view together, the archive and the search included, because one change
// can move an idea from one of them to another. It does nothing once the page has closed.
void ContentCreationActions::_refresh()
{
    if (!_page)
        return;
    _container.ref().invalidate(creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider, creatorIdeaStatsProvider,
                                creatorArchivedIdeaPageProvider, creatorIdeaSearchProvider);
}

// The confirm button always reads "Sil", so this serves deletions only. `confirmed` runs only if
// the user agreed and the page still exists, which is why the callbacks passed in can use `this`
// without a check of their own.
void ContentCreationActions::_confirm(const QString &title, const QString &text, std::function<void()> confirmed)
{
    const QPointer<QWidget> page = _page;
    showTaskConfirmation(_page, {.name = u"creator-confirm"_s, .title = title, .text = text, .confirmText = u"Sil"_s},
                         [page, confirmed = std::move(confirmed)](bool yes) {
                             if (yes && page)
                                 confirmed();
                         });
}

void ContentCreationActions::addIdea() { _openIdeaEditor(std::nullopt, std::nullopt); }

void ContentCreationActions::addIdeaForDevice(const CreatorDevice &device)
{
    if (device.id())
        _openIdeaEditor(std::nullopt, device);
}

void ContentCreationActions::editIdea(const CreatorContentIdea &idea)
{
    if (idea.id())
        _openIdeaEditor(idea, std::nullopt);
}

// An empty `initial` means a new idea, and `device` is given only when that idea is started from a
// device.
void ContentCreationActions::_openIdeaEditor(std::optional<CreatorContentIdea> initial, std::optional<CreatorDevice> device)
{
    const QPointer<QWidget> page = _page;
    openCreatorIdeaEditor(_page, _container, initial, device, [this, page] {
        if (page)
            _refresh();
    });
}

// Creates an idea from one line of text, without the editor. Text that is blank after trimming is
// ignored without a message.
void ContentCreationActions::addIdeaQuick(const QString &text, std::optional<qint64> deviceId)
{
    const QString title = trimUnicode(text);
    if (title.isEmpty())
        return;
    const auto commands = _container.read(creatorCommandsProvider);
    const CreatorContentIdea idea = newCreatorIdea(title, CreatorContentStatus::idea, std::nullopt, std::nullopt);
    // With a device, idea and link go to the store in one command, so there is no second step here
    // that could fail and leave an idea without its link.
    const bool failed = deviceId ? _showFailure(commands->createIdeaWithDevice(idea, *deviceId))
                                 : _showFailure(commands->createIdea(idea));
    if (!failed)
        _refresh();
}

// The route is optional: a page that supplied none simply does not react. The list is refreshed
// when the opened idea reports back, since it may have been edited there.
void ContentCreationActions::openIdea(const CreatorContentIdea &idea)
{
    if (!idea.id() || !_routes.openIdea)
        return;
    const QPointer<QWidget> page = _page;
    _routes.openIdea(_page, idea, [this, page] {
        if (page)
            _refresh();
    });
}

void ContentCreationActions::deleteIdea(const CreatorContentIdea &idea)
{
    if (!idea.id())
        return;
    // Copied out because `idea` is a reference that need not outlive this call, while the
    // confirmation answers later.
    const qint64 id = *idea.id();
    _confirm(u"İçerik fikri silinsin mi?"_s,
             u"“"_s + idea.title() + u"” listeden kaldırılacak. Bağlı maddeler gizlenecek; geçmiş kronometre kayıtları korunacak."_s,
             [this, id] {
                 if (!_showFailure(_container.read(creatorCommandsProvider)->deleteIdea(id)))
                     _refresh();
             });
}

// The command gets the idea as changed and as it was before, in that order. Both have the same
// type, so the compiler would not notice if they were swapped.
void ContentCreationActions::_saveIdeaMetadata(const CreatorContentIdea &edited, const CreatorContentIdea &opened)
{
    if (!_showFailure(_container.read(creatorProductionStageCommandsProvider)->saveIdeaMetadata(edited, opened)))
        _refresh();
}

void ContentCreationActions::toggleIdeaCritical(const CreatorContentIdea &idea)
{
    if (idea.id())
        _saveIdeaMetadata(idea.copyWith({.isCritical = !idea.isCritical()}), idea);
}

// Finishing always gives `completed`. Reopening does not restore an earlier status but derives it
// from the date: an idea with a planned date becomes `planned`, one without becomes `idea`.
void ContentCreationActions::setIdeaFinished(const CreatorContentIdea &idea, bool finished)
{
    if (!idea.id())
        return;
    // The time spent so far belongs to the idea before it leaves the active list.
    if (finished) {
        // A returned text means the timer could not be stopped. The method then ends before
        // anything is saved, so the idea keeps its status. Reopening skips this step.
        if (const std::optional<QString> refused = stopCreatorIdeaTimerBeforeFinishing(_container, *idea.id())) {
            _show(*refused);
            return;
        }
    }
    const CreatorContentStatus status = finished            ? CreatorContentStatus::completed
                                        : idea.plannedDate() ? CreatorContentStatus::planned
                                                             : CreatorContentStatus::idea;
    // The production stage id and name are passed as nullptr in both directions, so a reopened
    // idea does not come back in the stage it was finished from.
    _saveIdeaMetadata(idea.copyWith({.status = status, .productionStageSyncId = nullptr, .productionStageName = nullptr}),
                      idea);
}

// Only a failure is reported. The creator read models are left alone, since no _refresh follows.
void ContentCreationActions::toggleIdeaTimer(const CreatorContentIdea &idea)
{
    _showFailure(_container.read(focusTimerCommandsProvider)->toggleCreatorIdea(idea));
}

void ContentCreationActions::addPlatform()
{
    const QPointer<QWidget> page = _page;
    showCreatorNameEditor(_page, {.label = u"Platform adı"_s, .title = u"Platform ekle"_s},
                          [this, page](std::optional<QString> name) {
                              // An empty optional means the dialog was left without a name, and a
                              // closed page drops the name as well.
                              if (!name || !page)
                                  return;
                              const CreatorPlatform platform({.name = *name, .createdAt = Instant::now(), .priority = 3});
                              if (!_showFailure(_container.read(creatorCommandsProvider)->createPlatform(platform)))
                                  _refresh();
                          });
}

void ContentCreationActions::deletePlatform(const CreatorPlatform &platform)
{
    if (!platform.id())
        return;
    const qint64 id = *platform.id();
    _confirm(u"Platform silinsin mi?"_s, u"“"_s + platform.name() + u"” platformu silinecek. Bağlantılar kaldırılır."_s,
             [this, id] {
                 if (!_showFailure(_container.read(creatorCommandsProvider)->deletePlatform(id)))
                     _refresh();
             });
}

// The platform is put together field by field with only the priority replaced. Whatever is not
// copied here is missing from the update, so a new field on the platform has to be added to this
// list.
void ContentCreationActions::updatePlatformPriority(const CreatorPlatform &platform, int priority)
{
    if (!platform.id())
        return;
    const CreatorPlatform changed({.id = platform.id(),
                                   .syncId = platform.syncId(),
                                   .name = platform.name(),
                                   .createdAt = platform.createdAt(),
                                   .priority = priority});
    if (!_showFailure(_container.read(creatorCommandsProvider)->updatePlatform(changed)))
        _refresh();
}

void ContentCreationActions::togglePlatformTimer(const CreatorPlatform &platform)
{
    if (platform.id())
        _showFailure(_container.read(focusTimerCommandsProvider)->toggleCreatorPlatform(platform));
}

void ContentCreationActions::platformManualTime(const CreatorPlatform &platform)
{
    if (platform.id() && _routes.platformManualTime)
        _routes.platformManualTime(_page, *platform.id());
}

// Lets the user tick links and passes the complete new selection to `store`. The set replaces the
// old links rather than adding to them: with 1 and 2 selected, unticking 1 and ticking 3 stores 2
// and 3. Unticking everything stores an empty set, whereas leaving the dialog without a choice
// stores nothing.
void ContentCreationActions::_replaceLinks(const QString &title, const QString &emptyText,
                                           std::vector<std::pair<qint64, QString>> options,
                                           const std::set<qint64> &selected,
                                           std::function<void(const std::set<qint64> &)> store)
{
    CreatorMultiSelectRequest request{.title = title, .emptyText = emptyText, .options = {}, .selectedIds = {}};
    // `options` was taken by value, so its labels can be moved out; it is not used again
    // afterwards.
    for (auto &[id, label] : options)
        request.options.push_back({id, std::move(label)});
    request.selectedIds.assign(selected.begin(), selected.end());
    const QPointer<QWidget> page = _page;
    showCreatorMultiSelectDialog(_page, std::move(request),
                                 [page, store = std::move(store)](std::optional<std::vector<qint64>> chosen) {
                                     if (chosen && page)
                                         store(asSet(*chosen));
                                 });
}


void ContentCreationActions::linkIdeasToDevice(const CreatorWorkspace &workspace, const CreatorDevice &device)
{
    if (!device.id())
        return;
    const qint64 id = *device.id();
    _replaceLinks(device.name() + u" içerik fikirleri"_s, u"Önce bir içerik fikri ekleyin."_s, ideaOptions(workspace),
                  workspace.ideasForDevice(id), [this, id](const std::set<qint64> &ideas) {
                      if (!_showFailure(_container.read(creatorCommandsProvider)->replaceDeviceIdeaLinks(id, ideas)))
                          _refresh();
                  });
}

void ContentCreationActions::linkIdeasToPlatform(const CreatorWorkspace &workspace, const CreatorPlatform &platform)
{
    if (!platform.id())
        return;
    const qint64 id = *platform.id();
    _replaceLinks(platform.name() + u" içerik fikirleri"_s, u"Önce bir içerik fikri ekleyin."_s, ideaOptions(workspace),
                  workspace.ideasForPlatform(id), [this, id](const std::set<qint64> &ideas) {
                      // The platform commands take the chosen set first and the platform id
                      // second, the reverse of replaceDeviceIdeaLinks above.
                      if (!_showFailure(_container.read(creatorCommandsProvider)->replacePlatformIdeaLinks(ideas, id)))
                          _refresh();
                  });
}

void ContentCreationActions::linkDevicesToPlatform(const CreatorWorkspace &workspace, const CreatorPlatform &platform)
{
    if (!platform.id())
        return;
    const qint64 id = *platform.id();
    std::vector<std::pair<qint64, QString>> options;
    // Devices without an id are skipped, as ideaOptions does for ideas.
    for (const CreatorDevice &device : workspace.devices())
        if (device.id())
            options.emplace_back(*device.id(), device.name());
    _replaceLinks(platform.name() + u" kayıtları"_s, u"Önce Envanter sekmesinden kayıt ekleyin."_s, std::move(options),
                  workspace.devicesForPlatform(id), [this, id](const std::set<qint64> &devices) {
                      if (!_showFailure(_container.read(creatorCommandsProvider)->replacePlatformDeviceLinks(devices, id)))
                          _refresh();
                  });
}

// Runs after the recovery itself has succeeded, so an exception here can only concern the refresh.
// That is why it has its own message, which tells the user that the content is there and only the
// view is stale. The busy flag is cleared first, so it is free again on every way out.
void ContentCreationActions::_endRecovery(std::optional<qint64> ideaId, const QString &success, const QString &refreshFailed)
{
    _recoveryBusy = false;
    if (!_page)
        return;
    try {
        _container.read(creatorCommandsProvider)->invalidator().invalidateCreatorData(ideaId);
        _refresh();
        _show(success);
    } catch (const std::exception &) {
        _show(refreshFailed);
    }
}

// Shows a preview of an archived idea and restores it if the user agrees. The flag stays set while
// the dialog is open, so a second click, or either of the other recovery actions, is ignored until
// this one ends.
void ContentCreationActions::restoreIdea(const CreatorContentIdea &idea)
{
    if (!idea.id() || _recoveryBusy)
        return;
    _recoveryBusy = true;
    const QPointer<QWidget> page = _page;
    try {
        // The callback captures `port` without using it: the dialog works on *port, and the
        // capture keeps the object alive as long as the callback exists.
        const auto port = _container.read(creatorArchiveRecoveryPortProvider);
        const CreatorArchivedDocumentPreview preview = port->preview(idea);
        showCreatorArchivedDocument(_page, *port, preview, [this, page, port, id = *idea.id()](bool restored) {
            if (!page)
                return;
            // Closing the dialog without restoring frees the flag and skips the refresh, since
            // nothing has changed.
            if (!restored) {
                _recoveryBusy = false;
                return;
            }
            _endRecovery(id, u"İçerik geri getirildi. Metin, sütunlar ve süre geçmişi korundu."_s,
                         u"İçerik geri getirildi; görünüm yenilenemedi. Listeyi yeniden açın."_s);
        });
    } catch (const std::exception &) {
        // Covers only what throws before the dialog is up, such as the preview. Without this
        // reset, one failed attempt would block all three recovery actions for as long as this
        // object lives.
        _recoveryBusy = false;
        _show(u"Silinen içerik açılamadı. Arşivi yenileyip tekrar deneyin."_s);
    }
}

// Follows the same steps as restoreIdea. The dialog reports only whether a copy was made, not
// which idea it became, so _endRecovery gets no id.
void ContentCreationActions::openOrphanRecovery()
{
    if (_recoveryBusy)
        return;
    _recoveryBusy = true;
    const QPointer<QWidget> page = _page;
    try {
        const auto port = _container.read(creatorOrphanRecoveryPortProvider);
        showCreatorOrphanRecovery(_page, *port, [this, page, port](bool copied) {
            if (!page)
                return;
            if (!copied) {
                _recoveryBusy = false;
                return;
            }
            _endRecovery(std::nullopt, u"Kurtarılan kopya İçerik Üretimi listesine eklendi. Kaynak geçmişi korundu."_s,
                         u"Kopya oluşturuldu; görünüm yenilenemedi. Listeyi yeniden açın."_s);
        });
    } catch (const std::exception &) {
        _recoveryBusy = false;
        _show(u"Yerel kurtarma açılamadı. Yeniden deneyin."_s);
    }
}

// Follows the same steps again, but the result carries the new copy.
void ContentCreationActions::openSyncConflicts()
{
    if (_recoveryBusy)
        return;
    _recoveryBusy = true;
    const QPointer<QWidget> page = _page;
    try {
        const auto port = _container.read(creatorSyncConflictsPortProvider);
        showCreatorSyncConflicts(_page, *port, [this, page, port](std::optional<CreatorDocumentRecoveryResult> copy) {
            if (!page)
                return;
            if (!copy) {
                _recoveryBusy = false;
                return;
            }
            // This is the id of the copy, not of the idea that had the conflict, so the
            // invalidation is aimed at the new document.
            _endRecovery(copy->idea.id(), u"Çakışmadan ayrı kopya oluşturuldu. Mevcut belge ve çakışma kaydı korundu."_s,
                         u"Kopya oluşturuldu; görünüm yenilenemedi. Listeyi yeniden açın."_s);
        });
    } catch (const std::exception &) {
        _recoveryBusy = false;
        _show(u"Sync çakışmaları açılamadı. Yeniden deneyin."_s);
    }
}

} // namespace orvel
