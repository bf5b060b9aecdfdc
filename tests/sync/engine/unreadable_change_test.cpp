#include "synced_device.h"

#include "core/utils/uuid.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

QString nameOfCategory(SyncedDevice &device, const QString &syncId)
{
    return device.db.value(u"SELECT name FROM categories WHERE sync_id = ?"_s, {syncId}).toText();
}

// A category both devices hold, and its sync id.
QString sharedCategory(TwoSyncedDevices &devices, const QString &name)
{
    const qint64 id = devices.a.db.insertCategory(name);
    devices.a.sync();
    devices.b.sync();
    return devices.a.db.value(u"SELECT sync_id FROM categories WHERE id = ?"_s, {id}).toText();
}

// A renames a category to a blank, which its own decoder, and B's, refuse, then adds "Ev". The
// rename fails alone on A with the decoder's reason, and B, which before failed every later
// pull at that rename, receives "Ev".
TEST(UnreadableChange, ARowTheOthersCannotReadFailsAloneOnItsDeviceAndTheNextChangeArrives)
{
    TwoSyncedDevices devices{u"bos-ad@example.test"_s};
    SyncedDevice &a = devices.a;
    SyncedDevice &b = devices.b;
    const QString work = sharedCategory(devices, u"İş"_s);
    ASSERT_EQ(nameOfCategory(b, work), u"İş"_s);

    a.db.execute(u"UPDATE categories SET name = ' ' WHERE sync_id = ?"_s, {work});
    a.db.insertCategory(u"Ev"_s);
    EXPECT_EQ(failureMessage([&] { a.sync(); }).toStdString(), "<no failure>");
    EXPECT_EQ(failureMessage([&] { b.sync(); }).toStdString(), "<no failure>");
    EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM categories WHERE name = 'Ev'"_s), 1);
    EXPECT_EQ(nameOfCategory(b, work), u"İş"_s);

    const std::vector<SqlRow> refused =
        a.db.query(u"SELECT state || '|' || last_error AS outcome FROM sync_outbox WHERE entity_key = ?"_s, {work});
    EXPECT_EQ(refused.size(), 1u);
    for (const SqlRow &row : refused)
        EXPECT_EQ(row.text(u"outcome"_s).toStdString(), "failed|categories.name boş veya yalnızca boşluk olamaz.");
    EXPECT_EQ(a.outbox.diagnostics().failedCount, 1);
}

// Another build of A sent that rename; B sets it aside where the changes it refuses for good
// are kept, applies "Ev" that came after it and moves its cursor past both, and its next sync
// goes on from there.
TEST(UnreadableChange, AChangeThisDeviceCannotReadIsSetAsideAndThePullGoesOn)
{
    TwoSyncedDevices devices{u"eski-surum@example.test"_s};
    SyncedDevice &a = devices.a;
    SyncedDevice &b = devices.b;
    const QString work = sharedCategory(devices, u"İş"_s);
    const SyncPullResult history = a.transport->pull(a.tokens.accessToken, 0, 500);
    const auto created = std::ranges::find_if(history.changes, [&](const SyncChange &change) { return change.syncId == work; });
    ASSERT_NE(created, history.changes.end());
    Json renamed = created->payload;
    renamed["name"] = " ";
    a.transport->push(a.tokens.accessToken, newUuidV4(), a.tokens.deviceId,
                      {{work, u"categories"_s, work, u"upsert"_s, Instant::now(), renamed, writeJson(renamed)}});
    a.db.insertCategory(u"Ev"_s);
    EXPECT_EQ(failureMessage([&] { a.sync(); }).toStdString(), "<no failure>");

    EXPECT_EQ(failureMessage([&] { b.sync(); }).toStdString(), "<no failure>");
    EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM categories WHERE name = 'Ev'"_s), 1);
    EXPECT_EQ(nameOfCategory(b, work), u"İş"_s);
    const qint64 last = a.transport->pull(a.tokens.accessToken, 0, 500).nextCursor;
    EXPECT_EQ(b.apply.currentCursor(), last);
    const std::vector<SqlRow> setAside =
        b.db.query(u"SELECT value FROM app_settings WHERE key LIKE 'sync.set-aside-change.v1.%'"_s);
    ASSERT_EQ(setAside.size(), 1u);
    const Json kept = parseJson(setAside.front().text(u"value"_s));
    EXPECT_EQ(kept.at("reason"), "SyncApplyException: categories/" + work.toStdString()
                                     + " snapshot payload geçersiz: categories.name boş veya yalnızca boşluk olamaz.");
    EXPECT_EQ(kept.at("change").at("payload").at("name"), " ");

    a.db.insertCategory(u"Bahçe"_s);
    a.sync();
    EXPECT_EQ(failureMessage([&] { b.sync(); }).toStdString(), "<no failure>");
    EXPECT_EQ(b.count(u"SELECT COUNT(*) FROM categories WHERE name = 'Bahçe'"_s), 1);
}

} // namespace
} // namespace orvel::testing
