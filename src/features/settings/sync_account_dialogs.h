#pragma once

#include "features/settings/sync_registration_code_dialog.h"
#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// The answer of the password change dialog, both texts as typed.
struct SyncPasswordChange {
    QString current;
    QString replacement;
};

// The answer of the new-password step of a reset: the code trimmed, the password as typed.
struct SyncPasswordReset {
    QString code;
    QString newPassword;
};

// "Parolayı yenile": the address the reset code goes to, trimmed.
void showSyncResetEmailDialog(QWidget *context, std::function<void(std::optional<QString>)> answered);

// "Yeni parola belirle": the code from the e-mail and the new password.
void showSyncNewPasswordDialog(QWidget *context, std::function<void(std::optional<SyncPasswordReset>)> answered);

// "Orvel Sync hesabı silinsin mi?": the password, as typed, that confirms the deletion.
void showSyncAccountDeletionDialog(QWidget *context, std::function<void(std::optional<QString>)> answered);

// "E-postayı doğrula": the code from the e-mail, trimmed; nothing when cancelled or blank.
void showSyncVerificationCodeDialog(QWidget *context, std::function<void(std::optional<QString>)> answered);

// "Parolayı değiştir": the current password and a new one that passes the rule and differs.
void showSyncPasswordChangeDialog(QWidget *context, std::function<void(std::optional<SyncPasswordChange>)> answered);

// "Yeni cihazı eşleştir": the code made here for another device to enter, with its expiry.
// "Kopyala" copies it and closes the dialog, both only while `canContinue` still holds.
void showSyncPairingCodeShownDialog(QWidget *context, const SyncPairingCode &code, SyncCanContinue canContinue);

} // namespace orvel
