/*
 * Checks how a sync session is kept in secure storage: its exact stored text, the checks on
 * reading and writing, conditional changes and the exclusive lock. The store reaches an in-memory
 * keyring through a value store, so tests can inspect or plant the raw text under kKey behind its
 * back. Failures surface as SyncSessionStorageException, whose message tells the cases apart. The
 * lock uses a file in a temporary directory, and stores with the same path compete for it, even
 * within one process.
 */
#include "core/platform/in_memory_secure_storage.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/secure_sync_session_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Must equal the key the store uses, because tests read and replace the raw value through it.
const QString kKey = u"orvel.sync.session.v1"_s;

// Only the access token varies, so two samples with different tokens count as different sessions
// in the conditional tests. The refresh token ends a month after the access token, which satisfies
// the order the store demands.
SyncTokens sampleTokens(const QString &accessToken = u"access-1"_s)
{
    return {u"account-1"_s, u"device-1"_s, accessToken, Instant::utc(2026, 8, 20, 7), u"refresh-1"_s,
            Instant::utc(2026, 9, 20, 7)};
}

// Member order matters: values is built from keyring and store from values, and destruction runs
// the other way round. The path callback captures the fixture, so the store must not outlive it.
class SessionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values{keyring};
    SecureSyncSessionStore store{values, [this] { return dir.path(); }};

    QString storageMessage(const std::function<void()> &call)
    {
        try {
            // Other exception types are not caught here and fail the test through gtest. If
            // nothing is thrown, the placeholder text matches none of the expected messages, so a
            // missing failure shows up in the comparison.
            call();
        } catch (const SyncSessionStorageException &error) {
            return error.message();
        }
        return u"<no failure>"_s;
    }
};

TEST_F(SessionStoreTest, WritesTheSessionInItsFixedForm)
{
    store.write(sampleTokens());
    // The whole text is compared, which fixes the key order, the milliseconds and the trailing Z.
    // A change to any of these alters what is already kept in a keyring.
    EXPECT_EQ(keyring.read(kKey),
              uR"({"schema_version":1,"account_id":"account-1","device_id":"device-1","access_token":"access-1",)"
              uR"("access_expires_at":"2026-08-20T07:00:00.000Z","refresh_token":"refresh-1",)"
              uR"("refresh_expires_at":"2026-09-20T07:00:00.000Z"})"_s);
    EXPECT_EQ(store.read(), sampleTokens());

    // The refresh request id rides along, is returned as stored, and goes with the next write.
    store.writeRefreshRequestId(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    // The id is added as the last field and keeps its upper case letters.
    EXPECT_TRUE(keyring.read(kKey)->endsWith(u",\"refresh_request_id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"}"_s));
    EXPECT_EQ(store.readRefreshRequestId(), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    EXPECT_EQ(store.read(), sampleTokens());
    // A new session must not inherit the id of a refresh attempt made for the old one.
    store.write(sampleTokens(u"access-2"_s));
    EXPECT_FALSE(store.readRefreshRequestId());
}

TEST_F(SessionStoreTest, RefusesStoredValuesItCannotTrust)
{
    const QString corrupt = u"Güvenli Sync oturumu bozuk veya desteklenmeyen biçimde."_s;
    // Leaves out schema_version and refresh_expires_at and ends with a comma, so each case puts
    // its own start and end around it.
    const QString tokens =
        uR"("account_id":"a","device_id":"d","access_token":"t","access_expires_at":"2026-08-20T07:00:00.000Z","refresh_token":"r",)"_s;
    const struct {
        // Wrong shapes, another schema and unknown keys share one message, while well-formed text
        // with bad values gets the message of the broken rule. In the last case the refresh end is
        // written without milliseconds yet is the same instant as the access end, so the times are
        // compared as times, and equal ends are refused.
        const char *name;
        QString stored;
        QString message;
    } cases[] = {
        {"null", u"null"_s, corrupt},
        {"a list", u"[]"_s, corrupt},
        {"not JSON", u"{"_s, corrupt},
        {"schema 2", u"{\"schema_version\":2,"_s + tokens + u"\"refresh_expires_at\":\"2026-09-20T07:00:00.000Z\"}"_s, corrupt},
        {"an unknown key", u"{\"schema_version\":1,"_s + tokens + u"\"refresh_expires_at\":\"2026-09-20T07:00:00.000Z\",\"x\":1}"_s,
         corrupt},
        {"a blank token", uR"({"schema_version":1,"account_id":"a","device_id":"d","access_token":" ","access_expires_at":"2026-08-20T07:00:00.000Z","refresh_token":"r","refresh_expires_at":"2026-09-20T07:00:00.000Z"})"_s,
         u"Sync oturum kimliği ve token değerleri boş olamaz."_s},
        {"refresh ends with access", u"{\"schema_version\":1,"_s + tokens + u"\"refresh_expires_at\":\"2026-08-20T07:00:00Z\"}"_s,
         u"Refresh token access tokendan sonra sona ermeli."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes straight to the keyring, since the store's own write would reject some of these
        // values.
        keyring.write(kKey, c.stored);
        EXPECT_EQ(storageMessage([&] { store.read(); }), c.message);
    }

    // The same order rule holds on writing, so the store does not save a session it would later
    // refuse to read.
    SyncTokens sameEnd = sampleTokens();
    sameEnd.refreshExpiresAt = sameEnd.accessExpiresAt;
    EXPECT_EQ(storageMessage([&] { store.write(sameEnd); }), u"Refresh token access tokendan sonra sona ermeli."_s);
}

TEST_F(SessionStoreTest, RefreshRequestIdsMustBeVersionFourUuids)
{
    // This id is a well-formed version 4 UUID, as the 4 opening its third group shows, so the
    // refusal is due to the missing session alone.
    EXPECT_EQ(storageMessage([&] { store.writeRefreshRequestId(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s); }),
              u"Yenileme denemesi aktif oturum olmadan kaydedilemez."_s);
    store.write(sampleTokens());
    EXPECT_EQ(storageMessage([&] { store.writeRefreshRequestId(u"123"_s); }),
              u"Sync yenileme denemesi kimliği geçersiz."_s);
    QString stored = *keyring.read(kKey);
    // Removes the closing brace so that a bad id can be appended as a further field, a state that
    // writeRefreshRequestId itself refuses to create.
    stored.chop(1);
    keyring.write(kKey, stored + u",\"refresh_request_id\":\"123\"}"_s);
    EXPECT_EQ(storageMessage([&] { store.readRefreshRequestId(); }), u"Güvenli Sync yenileme denemesi bozuk."_s);
}

TEST_F(SessionStoreTest, ConditionalChangesNeedTheExpectedSession)
{
    SyncTokens invalid = sampleTokens();
    invalid.accountId = u" "_s;
    // The new session is checked before the keyring is touched, so the call count must not move.
    const int callsBefore = keyring.calls();
    EXPECT_EQ(storageMessage([&] { store.writeIfCurrent(sampleTokens(), invalid); }),
              u"Sync oturum kimliği ve token değerleri boş olamaz."_s);
    EXPECT_EQ(keyring.calls(), callsBefore);

    // With nothing stored, no expected session can match. That is an ordinary false, not an
    // exception.
    EXPECT_FALSE(store.writeIfCurrent(sampleTokens(), sampleTokens(u"access-2"_s)));
    EXPECT_FALSE(store.clearIfCurrent(sampleTokens()));
    store.write(sampleTokens());
    const QString before = *keyring.read(kKey);
    // The expected session differs from the stored one in its access token alone, which is enough
    // to block both the replacement and the removal.
    EXPECT_FALSE(store.writeIfCurrent(sampleTokens(u"other"_s), sampleTokens(u"access-2"_s)));
    EXPECT_FALSE(store.clearIfCurrent(sampleTokens(u"other"_s)));
    EXPECT_EQ(keyring.read(kKey), before);
    EXPECT_TRUE(store.writeIfCurrent(sampleTokens(), sampleTokens(u"access-2"_s)));
    // The expected session is now access-2, because the line above has just replaced the first
    // one.
    EXPECT_TRUE(store.clearIfCurrent(sampleTokens(u"access-2"_s)));
    EXPECT_FALSE(store.read());
}

TEST_F(SessionStoreTest, AKeyringThatDoesNotAnswerIsAStorageFailure)
{
    store.write(sampleTokens());
    // Switched off after a successful write, so the failures below are not caused by an empty
    // keyring. Read, write and clear each report their own message.
    keyring.setAnswering(false, false);
    EXPECT_EQ(storageMessage([&] { store.read(); }), u"Güvenli Sync oturumu okunamadı."_s);
    EXPECT_EQ(storageMessage([&] { store.write(sampleTokens()); }), u"Güvenli Sync oturumu kaydedilemedi."_s);
    EXPECT_EQ(storageMessage([&] { store.clear(); }), u"Güvenli Sync oturumu silinemedi."_s);
}

TEST_F(SessionStoreTest, ALockFileThatCannotBeMadeIsAStorageFailure)
{
    // A plain file stands where the lock path needs a directory, so nothing can be created beneath
    // it.
    QFile blocker(dir.filePath(u"not-a-directory"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SecureSyncSessionStore misplaced(values, [this] { return dir.filePath(u"not-a-directory/support"_s); });
    bool ran = false;
    EXPECT_EQ(storageMessage([&] { misplaced.withExclusiveLock([&] { ran = true; }); }),
              u"Güvenli Sync oturum kilidi alınamadı."_s);
    // The callback must not run when the lock was not obtained.
    EXPECT_FALSE(ran);
    // A failed lock leaves the in-process chain free: the next caller fails the same way at once
    // instead of waiting out the deadline behind it.
    EXPECT_EQ(storageMessage([&] { misplaced.withExclusiveLock([] {}); }), u"Güvenli Sync oturum kilidi alınamadı."_s);
}

TEST_F(SessionStoreTest, WaitersInOneProcessAreServedInOrderAndGiveUpAtTheirDeadline)
{
    // Uses the same directory as store, and so the same lock, but gives up after 200 ms.
    SecureSyncSessionStore impatient(values, [this] { return dir.path(); }, std::chrono::milliseconds(200));
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::thread holder([&] {
        store.withExclusiveLock([&] {
            holding = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    });
    // Without this wait the impatient store could take the lock before the holder does and would
    // not time out.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(storageMessage([&] { impatient.withExclusiveLock([] {}); }),
              u"Güvenli Sync oturum kilidi zaman aşımına uğradı."_s);

    std::vector<int> order;
    // Guards the vector separately, so recording the order does not lean on the lock being tested.
    std::mutex orderMutex;
    std::thread second([&] { store.withExclusiveLock([&] { const std::lock_guard g(orderMutex); order.push_back(2); }); });
    // Gives the second thread time to join the queue before the third starts; the expected order
    // 2, 3 rests on this gap.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread third([&] { store.withExclusiveLock([&] { const std::lock_guard g(orderMutex); order.push_back(3); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Must come before the joins: the holder loops until it sees the flag, and the two waiters
    // cannot go on until it lets go.
    release = true;
    holder.join();
    second.join();
    third.join();
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    // The lock file stays, empty.
    EXPECT_EQ(QFileInfo(store.lockPath()).size(), 0);
}

} // namespace
} // namespace orvel
