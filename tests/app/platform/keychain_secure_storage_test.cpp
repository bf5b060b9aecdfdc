#include "app/platform/keychain_secure_storage.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Without a session bus no keyring can answer: every call must fail within its bound, with
// our error, instead of hanging or reporting success.
TEST(KeychainSecureStorage, WithoutASessionBusEveryCallFailsWithinItsBound)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        KeychainSecureStorage store(std::chrono::seconds(3));
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_THROW(store.read(u"orvel.test.read"_s), SecureStorageUnavailable);
        EXPECT_THROW(store.write(u"orvel.test.write"_s, u"secret"_s), SecureStorageUnavailable);
        EXPECT_THROW(store.remove(u"orvel.test.remove"_s), SecureStorageUnavailable);
        EXPECT_LT(elapsed.elapsed(), 3 * 3000 + 1000);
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
