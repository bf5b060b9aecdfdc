#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_workspace.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

class ProviderContainer;

// The routes of the content creation page into screens of other features; the app layer gives
// them.
struct ContentCreationRoutes {
    // Opens the idea; `closed` runs once it was closed again.
    std::function<void(QWidget *page, const CreatorContentIdea &idea, std::function<void()> closed)> openIdea;
    // The timer history's manual record editor for the platform; none leaves the button disabled.
    std::function<void(QWidget *page, qint64 platformId)> platformManualTime;
};

// What the buttons, menus and tiles of the content creation page do. Each action calls a
// creator command or a recovery port; a failure shows its message in the page's snack bar,
// a success refreshes the creator views. Nothing runs on for a page that went away.
class ContentCreationActions {
public:
    ContentCreationActions(QWidget &page, const ProviderContainer &container, ContentCreationRoutes routes);

    void addIdea();
    // A blank text adds nothing; with `deviceId` the idea is linked to that record and its
    // platforms.
    void addIdeaQuick(const QString &text, std::optional<qint64> deviceId = std::nullopt);
    void addIdeaForDevice(const CreatorDevice &device);
    void editIdea(const CreatorContentIdea &idea);
    void openIdea(const CreatorContentIdea &idea);
    void deleteIdea(const CreatorContentIdea &idea);
    void toggleIdeaCritical(const CreatorContentIdea &idea);
    void setIdeaFinished(const CreatorContentIdea &idea, bool finished);
    void toggleIdeaTimer(const CreatorContentIdea &idea);

    void addPlatform();
    void deletePlatform(const CreatorPlatform &platform);
    void updatePlatformPriority(const CreatorPlatform &platform, int priority);
    void togglePlatformTimer(const CreatorPlatform &platform);
    bool offersPlatformManualTime() const { return bool(_routes.platformManualTime); }
    void platformManualTime(const CreatorPlatform &platform);

    void linkIdeasToDevice(const CreatorWorkspace &workspace, const CreatorDevice &device);
    void linkIdeasToPlatform(const CreatorWorkspace &workspace, const CreatorPlatform &platform);
    void linkDevicesToPlatform(const CreatorWorkspace &workspace, const CreatorPlatform &platform);

    // The three recovery tools; while one runs the others do nothing.
    void restoreIdea(const CreatorContentIdea &idea);
    void openOrphanRecovery();
    void openSyncConflicts();
    bool isRecoveryBusy() const { return _recoveryBusy; }

private:
    template <class Result>
    bool _showFailure(const Result &result);
    void _show(const QString &message);
    void _refresh();
    void _confirm(const QString &title, const QString &text, std::function<void()> confirmed);
    void _openIdeaEditor(std::optional<CreatorContentIdea> initial, std::optional<CreatorDevice> device);
    void _saveIdeaMetadata(const CreatorContentIdea &edited, const CreatorContentIdea &opened);
    void _replaceLinks(const QString &title, const QString &emptyText, std::vector<std::pair<qint64, QString>> options,
                       const std::set<qint64> &selected, std::function<void(const std::set<qint64> &)> store);
    void _endRecovery(std::optional<qint64> ideaId, const QString &success, const QString &refreshFailed);

    QPointer<QWidget> _page;
    const ProviderContainer &_container;
    ContentCreationRoutes _routes;
    bool _recoveryBusy = false;
};

} // namespace orvel
