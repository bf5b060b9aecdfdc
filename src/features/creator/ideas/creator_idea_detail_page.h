#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_task_progress.h"
#include "domain/models/creator/creator_idea_detail.h"
#include "domain/models/creator/creator_time_entry.h"
#include "features/creator/checklist/creator_checklist_cards.h"
#include "providers/container/provider_subscription.h"
#include "providers/container/watched_value.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace orvel {

class CreatorChecklistCards;
class CreatorDocumentWorkspace;
struct CreatorDocumentRecoveryResult;
class CreatorIdeaLiveProgress;
class CreatorIdeaTimeEntryModel;
class EditorTransitionCoordinator;
class FittedListView;
class ProviderContainer;

// The page of one content idea in its workspace tab: the title with the timer, edit and finish
// actions, the production label and live progress, the document as the column workspace
// ("Liste") or as checklist cards ("Kartlar"), and the idea's time entries. It owns no data:
// it watches the creator providers, writes through the creator commands and the focus timer,
// and after a database rebind reloads the idea or says that it no longer exists.
class CreatorIdeaDetailPage : public QWidget {
public:
    enum class View { list, cards };

    CreatorIdeaDetailPage(const ProviderContainer &container, CreatorContentIdea idea, QWidget *parent = nullptr);
    ~CreatorIdeaDetailPage() override;

    const CreatorContentIdea &idea() const { return _idea; }
    View view() const { return _view; }
    CreatorDocumentWorkspace *workspace() const;
    // Flushes the workspace first; a flush that fails keeps the view and says so.
    void selectView(View view);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The state and the screen (creator_idea_detail_page.cpp).
    void _buildFrame();
    QWidget *_buildTimeSection();
    void _render();
    void _renderDocument(const CreatorIdeaDetail *detail);
    void _renderTimeEntries();
    void _fitWorkspaceBox();
    void _showDocumentPart(QWidget *part);
    void _watchEntries();
    void _dropWorkspace();
    bool _blocked() const;
    const CreatorIdeaDetail *_shownDetail() const;
    std::vector<CreatorIdeaTask> _tasks() const;
    std::map<qint64, qint64> _taskSecondsShown() const;
    void _detailChanged();
    void _metadataChanged(const AsyncValue<std::optional<CreatorContentIdea>> &value);
    void _transitionChanged();
    void _finishTransitionRefreshIfReady();
    void _retryTransitionRefresh();
    void _startRefresh();

    // What the page does (creator_idea_detail_actions.cpp).
    void _show(const QString &message);
    template <class Result>
    bool _succeeded(const Result &result);
    void _invalidateCreatorWorkspace();
    // The workspace's history restored a version into this idea or made a copy of one.
    void _recoveryApplied(const CreatorDocumentRecoveryResult &result, bool asCopy);
    bool _flushNativeEditor();
    void _editIdea();
    void _toggleIdeaFinished();
    void _toggleTaskCompleted(const CreatorIdeaTask &task);
    void _toggleTaskTimer(const CreatorIdeaTask &task);
    void _handleChecklistAction(const CreatorIdeaTask &task, CreatorChecklistCardAction action);
    void _addSubtask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks);
    void _moveTask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks, int step);
    // Asks with "Vazgeç" and "Sil"; `confirmed` runs only for "Sil" while the page and its idea stand.
    void _confirmDeletion(const QString &name, const QString &title, const QString &text,
                          std::function<void(qint64 ideaId)> confirmed);
    void _deleteTask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks);
    void _deleteTimeEntry(const CreatorTimeEntry &entry);
    void _loadOlderEntries();

    const ProviderContainer &_container;
    CreatorContentIdea _idea;
    qint64 _historyLimit = 50;
    bool _historyExpanded = false;
    View _view = View::list;
    // Reported by the workspace: its writing view hides the header and the time entries, and its
    // to-do progress stands until the stored blocks count the same.
    bool _writingMode = false;
    std::optional<CreatorTaskProgress> _progressOverride;
    std::optional<CreatorIdeaDetail> _lastDetail;
    std::optional<CreatorIdeaDetail> _refreshedDetail;
    std::optional<qint64> _runningTaskId;

    std::shared_ptr<EditorTransitionCoordinator> _coordinator;
    int _coordinatorListener = 0;
    qint64 _rebindEpoch = 0;
    bool _refreshing = false;
    bool _metadataArrived = false;
    bool _metadataMatches = false;
    bool _detailArrived = false;
    bool _detailMatches = false;

    WatchedValue<CreatorIdeaDetail> _detail;
    WatchedValue<std::map<qint64, qint64>> _taskSeconds;
    WatchedValue<std::vector<CreatorTimeEntry>> _entries;
    ProviderSubscription _metadata;
    ProviderSubscription _timer;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    QLabel *_title = nullptr;
    QPushButton *_edit = nullptr;
    QPushButton *_finish = nullptr;
    QWidget *_header = nullptr;
    QWidget *_timeSection = nullptr;
    QLabel *_productionLabel = nullptr;
    CreatorIdeaLiveProgress *_progress = nullptr;
    QScrollArea *_scroll = nullptr;
    QProgressBar *_refreshBar = nullptr;
    QWidget *_unavailable = nullptr;
    QWidget *_content = nullptr;
    QPushButton *_listButton = nullptr;
    QPushButton *_cardsButton = nullptr;
    QLabel *_viewHint = nullptr;
    QProgressBar *_documentBar = nullptr;
    QWidget *_workspaceBox = nullptr;
    QPointer<CreatorDocumentWorkspace> _workspace;
    CreatorChecklistCards *_cards = nullptr;
    QPushButton *_historyToggle = nullptr;
    QLabel *_entriesMessage = nullptr;
    QProgressBar *_entriesBar = nullptr;
    CreatorIdeaTimeEntryModel *_entryModel = nullptr;
    FittedListView *_entryList = nullptr;
    QPushButton *_olderEntries = nullptr;
    QLabel *_entriesLimitNote = nullptr;
};

// The stored metadata over the idea on screen: the id, text and creation time stay the page's;
// a sync id is taken only from the same record (the same creation instant).
CreatorContentIdea mergeCreatorIdeaMetadata(const CreatorContentIdea &current, const CreatorContentIdea &incoming);

// Opens the idea's page from `context` under its route key (selects it when it is open
// already); `closed` hears once, when the page has closed.
void openCreatorIdeaDetailPage(QWidget *context, const ProviderContainer &container, const CreatorContentIdea &idea,
                               std::function<void()> closed = {});

} // namespace orvel
