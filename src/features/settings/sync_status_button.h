#pragma once

#include "features/settings/sync_status_presentation.h"
#include "services/sync_account/sync_account_controller.h"

#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace orvel {

// Awaits `run`; when it succeeded and `applied` reports more than nothing, calls `refresh`.
// Resolves to the run's own answer.
UiFuture<bool> runManualSyncAndRefreshPersistedViews(std::function<UiFuture<bool>()> run,
                                                     std::function<qint64()> applied,
                                                     std::function<void()> refresh);

// The small sync indicator of the window: an icon (compact, the title as tooltip) or the icon and
// the title, with a dot when a state wants a look. Pressing it opens the status dialog. With sync
// switched off for this run it takes no space.
class SyncStatusButton : public QToolButton {
public:
    struct Options {
        // After the dialog closed through its settings action.
        std::function<void()> onOpenSettings = {};
        // After a manual run applied changes: refresh every view of persisted data.
        std::function<void()> refreshPersistedViews = {};
        // Where the offline hint comes from; none keeps the hint unknown (counted as online).
        std::shared_ptr<SyncConnectivityMonitor> connectivity = {};
        bool compact = true;
    };

    SyncStatusButton(std::shared_ptr<SyncAccountController> controller, Options options, QWidget *parent = nullptr);
    ~SyncStatusButton() override;

    void setConnectivityHint(std::optional<SyncConnectivityHint> hint);
    SyncStatusPresentation presentation() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void _show();
    void _showIcon(const SyncStatusPresentation &p);
    void _openDialog();
    void _followConnectivity();

    std::shared_ptr<SyncAccountController> _controller;
    Options _options;
    std::optional<SyncConnectivityHint> _hint;
    // The open status dialog, which follows every new state.
    QPointer<QDialog> _dialog;
    int _listener = 0;
};

} // namespace orvel
