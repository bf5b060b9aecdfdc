#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// What the sign-in, registration and claim dialog answers: the e-mail trimmed, the password as
// typed, and at registration the two legal answers.
struct SyncCredentials {
    QString email;
    QString password;
    bool privacyNoticeAcknowledged = false;
    bool crossBorderTransferNoticeAcknowledged = false;
};

// The address of the service's privacy policy, shown at registration.
QString syncPrivacyPolicyAddress();

// Asks for an e-mail and a password. With `requireLegalAcknowledgements` it is the first step of
// a registration: the free-use note, the privacy policy and two boxes that must both be ticked.
// `answered` gets the credentials, or nothing when the dialog was cancelled or dismissed.
void showSyncCredentialsDialog(QWidget *context, const QString &title, const QString &actionLabel,
                               std::function<void(std::optional<SyncCredentials>)> answered,
                               bool requireLegalAcknowledgements = false);

} // namespace orvel
