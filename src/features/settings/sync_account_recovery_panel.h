#pragma once

#include "services/sync_account/sync_account_controller.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvel {

// Stands in the editor barrier's recovery card while an account attempt waits for its outcome
// to be proven: a local check, and where the attempt allows it, leaving the cloud for local work
// behind a second confirmation. Follows the editor gate, whose retry disables every button.
class SyncAccountRecoveryPanel : public QWidget {
public:
    SyncAccountRecoveryPanel(std::shared_ptr<SyncAccountController> controller,
                             std::shared_ptr<EditorTransitionCoordinator> editors, SyncAccountRecoveryInfo recovery,
                             QWidget *parent = nullptr);
    ~SyncAccountRecoveryPanel() override;

    // Another recovery of another kind starts again from the first choice.
    void setRecovery(const SyncAccountRecoveryInfo &recovery);

private:
    void _follow();

    std::shared_ptr<SyncAccountController> _controller;
    std::shared_ptr<EditorTransitionCoordinator> _editors;
    SyncAccountRecoveryInfo _recovery;
    bool _confirmingLocalExit = false;
    int _listener = 0;
    QLabel *_message;
    QPushButton *_retry;
    QPushButton *_chooseLocal;
    QLabel *_warning;
    QPushButton *_confirmLocal;
    QPushButton *_back;
    QProgressBar *_progress;
};

// Shows `child` while no account attempt waits for recovery, and the recovery panel while one
// does; follows the account state.
class SyncAccountRecoveryHost : public QWidget {
public:
    SyncAccountRecoveryHost(std::shared_ptr<SyncAccountController> controller,
                            std::shared_ptr<EditorTransitionCoordinator> editors, QWidget *child,
                            QWidget *parent = nullptr);
    ~SyncAccountRecoveryHost() override;

private:
    void _follow();

    std::shared_ptr<SyncAccountController> _controller;
    std::shared_ptr<EditorTransitionCoordinator> _editors;
    QWidget *_child;
    SyncAccountRecoveryPanel *_panel = nullptr;
    int _listener = 0;
};

} // namespace orvel
