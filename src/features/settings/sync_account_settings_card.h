#pragma once

#include "providers/shell/sync_interval_controller.h"
#include "services/sync_account/sync_account_controller.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// What the account card needs from the page that holds it.
struct SyncAccountCardServices {
    // The page's data-view refresh, after a run started by hand (or a retry) reported success.
    std::function<void()> onDataChanged;
    // Asks where the account export goes, before it is downloaded: the download is written at that
    // place as it arrives (no copy in memory). `chosen` gets the path, or nothing when cancelled.
    std::function<void(QWidget *card, const QString &title, const QString &suggestedName,
                       std::function<void(std::optional<QString>)> chosen)>
        chooseExportPath;
    // Shows a full page (the audit events) over the card's section until it is closed.
    std::function<void(QWidget *card, QWidget *page)> openPage;
    // The automatic sync interval the drop-down shows and sets; none leaves the drop-down out.
    std::shared_ptr<SyncIntervalController> interval;
};

// The desktop's save dialog for the account export.
SyncAccountCardServices desktopSyncAccountCardServices(std::function<void()> onDataChanged,
                                                       std::shared_ptr<SyncIntervalController> interval);

// "Orvel Sync · Deneysel Sync V1": the account, its devices and every account flow. Holds no
// state of its own: it shows the controller's state as it comes and hands every action to it.
class SyncAccountSettingsCard : public QWidget {
public:
    SyncAccountSettingsCard(std::shared_ptr<SyncAccountController> controller, SyncAccountCardServices services,
                            QWidget *parent = nullptr);
    ~SyncAccountSettingsCard() override;

    // "orvel-account-export-YYYYMMDDTHHMMSSZ.ndjson" for the UTC instant.
    static QString exportFileName(const Instant &utc);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace orvel
