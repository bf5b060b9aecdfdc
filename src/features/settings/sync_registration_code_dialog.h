#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// The answer of the second registration step: a new code asked for, or the code entered.
struct SyncRegistrationCodeAction {
    bool resend = false;
    QString code;
};

// Whether the flow that opened a code dialog still takes its answer.
using SyncCanContinue = std::function<bool()>;

// "2/2 · E-posta adresini doğrula": the 12-character code from the e-mail, or a new one.
void showSyncRegistrationCodeDialog(QWidget *context, const Instant &expiresAt, SyncCanContinue canContinue,
                                    std::function<void(std::optional<SyncRegistrationCodeAction>)> answered);

// "Bu cihazı Orvel Sync’e bağla": the one-time pairing code made on another device.
void showSyncPairingCodeDialog(QWidget *context, SyncCanContinue canContinue,
                               std::function<void(std::optional<QString>)> answered);

} // namespace orvel
