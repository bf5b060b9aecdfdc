/*
 * Runs a sync server in a temporary directory and points a transport at it, so that a test speaks
 * to the server through the transport's own calls. signUp() takes an account through registration,
 * confirmation and login. failureOf() turns a throwing call into a value that a test can inspect.
 */
#pragma once

#include "support/sync_server/sync_test_server.h"
#include "sync/transport/orvel_sync_transport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>

namespace orvel::testing {

// A sync server on loopback and a transport that trusts its certificate.
class SyncServerTest : public ::testing::Test {
protected:
    // The order of these members matters: the server needs the directory's path and
    // makeTransport() reads the server, so the transport is built last and destroyed first.
    QTemporaryDir dir;
    SyncTestServer server{dir.path()};
    std::unique_ptr<OrvelSyncTransport> transport = makeTransport();

    std::unique_ptr<OrvelSyncTransport> makeTransport(std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return std::make_unique<OrvelSyncTransport>(QUrl(server.baseUrl()),
                                                    SyncTransportSeam{server.certificatePem(), timeout});
    }

    // A confirmed account with this device signed in.
    SyncTokens signUp(const QString &email = QStringLiteral("ayse@example.test"),
                      const QString &deviceId = QStringLiteral("device-a"))
    {
        const QString password = QStringLiteral("parola-uzun-12");
        const SyncRegistration registration =
            transport->startRegistration(email, password, deviceId, QStringLiteral("Orvel Windows"), true, true);
        // The code comes straight from the server's store, found by the id that the registration
        // returned.
        transport->confirmRegistration(registration.registrationId,
                                       server.store().registrationCode(registration.registrationId));
        return transport->login(deviceId, QStringLiteral("Orvel Windows"), email, password);
    }
};

// The exception `call` throws, or none.
inline std::exception_ptr failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace orvel::testing
