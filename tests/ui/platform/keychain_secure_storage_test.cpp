#include "ui/platform/keychain_secure_storage.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Without a session bus no keyring can answer: every call fails with our error as soon as
// the keyring says so, not when the bound runs out, and never reports success. A store made
// after an earlier one is gone answers just as fast (the keyring's back end stays bound to
// the thread that first used it, so every store must use that one).
TEST(KeychainSecureStorage, WithoutASessionBusEveryCallFailsAtOnceInEveryStore)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (int store = 0; store < 2; ++store) {
        SCOPED_TRACE(store);
        KeychainSecureStorage keychain(std::chrono::seconds(5));
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_THROW(keychain.read(u"orvel.test.read"_s), SecureStorageUnavailable);
        EXPECT_THROW(keychain.write(u"orvel.test.write"_s, u"secret"_s), SecureStorageUnavailable);
        EXPECT_THROW(keychain.remove(u"orvel.test.remove"_s), SecureStorageUnavailable);
        EXPECT_THROW(keychain.read(u"orvel.test.read"_s), SecureStorageUnavailable);
        EXPECT_LT(elapsed.elapsed(), 2000) << "answered by the keyring, not by the bound";
    }
    {
        KeychainSecureStorage store(std::chrono::seconds(5));
        try {
            store.read(u"orvel.test.read"_s);
        } catch (const SecureStorageUnavailable &error) {
            EXPECT_EQ(error.message(), u"Güvenli anahtar deposu yanıt vermiyor."_s);
        }
    }
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

} // namespace
} // namespace orvel
