#pragma once

#include "core/utils/enum_table.h"

#include <QString>
#include <exception>
#include <optional>

namespace orvel {

enum class SyncFailureKind { network, session, server, storage, dependency, terminalData, permission, version,
                             configuration, protocol, unknown };

enum class SyncFailureAction { waitForConnection, waitForRetry, retryNow, signInAgain, reviewLocalData, updateApp,
                               contactSupport };

template <>
struct EnumTable<SyncFailureKind> {
    static constexpr EnumEntry<SyncFailureKind> entries[] = {
        {SyncFailureKind::network, u"network"},         {SyncFailureKind::session, u"session"},
        {SyncFailureKind::server, u"server"},           {SyncFailureKind::storage, u"storage"},
        {SyncFailureKind::dependency, u"dependency"},   {SyncFailureKind::terminalData, u"terminalData"},
        {SyncFailureKind::permission, u"permission"},   {SyncFailureKind::version, u"version"},
        {SyncFailureKind::configuration, u"configuration"}, {SyncFailureKind::protocol, u"protocol"},
        {SyncFailureKind::unknown, u"unknown"},
    };
};

template <>
struct EnumTable<SyncFailureAction> {
    static constexpr EnumEntry<SyncFailureAction> entries[] = {
        {SyncFailureAction::waitForConnection, u"waitForConnection"},
        {SyncFailureAction::waitForRetry, u"waitForRetry"},
        {SyncFailureAction::retryNow, u"retryNow"},
        {SyncFailureAction::signInAgain, u"signInAgain"},
        {SyncFailureAction::reviewLocalData, u"reviewLocalData"},
        {SyncFailureAction::updateApp, u"updateApp"},
        {SyncFailureAction::contactSupport, u"contactSupport"},
    };
};

// What the user is shown of a sync failure: a stable code, a Turkish headline and advice, the
// action offered, and whether the application tries again by itself.
class SyncFailurePresentation {
public:
    SyncFailurePresentation(SyncFailureKind kind, QString code, QString message, QString advice,
                            SyncFailureAction action, bool automaticRecovery);

    // Every failure has a presentation; the failure's own message is never shown.
    static SyncFailurePresentation fromError(const std::exception &error);
    static SyncFailurePresentation fromError(const std::exception_ptr &error);

    SyncFailureKind kind() const { return _kind; }
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }
    const QString &advice() const { return _advice; }
    SyncFailureAction action() const { return _action; }
    bool automaticRecovery() const { return _automaticRecovery; }

    // One line a user may share: no message, advice, identifier or server text.
    QString safeDiagnosticSummary() const;

    bool operator==(const SyncFailurePresentation &other) const = default;

private:
    SyncFailureKind _kind;
    QString _code;
    QString _message;
    QString _advice;
    SyncFailureAction _action;
    bool _automaticRecovery;
};

} // namespace orvel
