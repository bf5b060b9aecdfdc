/*
 * Checks the table that remembers which creator definitions were deleted, under which account, and
 * whether the deletion was local or remote. Local deletions are filed under the profile account,
 * or under an empty account until one is bound, and remote ones name their account. The creation
 * step also fills the table from deletes still waiting in the outbox and from deferred remote
 * deletes kept as JSON in app_settings. The fixture creates the sync tables first and then runs
 * that step, so tests start with an empty memory unless they drop the table and run it again.
 */
#include "sync_tables_fixture.h"

#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/database/schema/creator_definition_deletion_schema.h"

namespace orvel {
namespace {

using testing::errorMessage;
using testing::names;
using Memory = CreatorDefinitionDeletionMemory;

const QString kCategories = QStringLiteral("creator_device_categories");
const QString kStages = QStringLiteral("creator_production_stages");
const QString kDocuments = QStringLiteral("creator_workspace_documents");

class CreatorDefinitionDeletions : public ::testing::Test {
protected:
    // The sync tables come first because the creation step reads queued and deferred deletes from
    // them.
    void SetUp() override
    {
        testing::createSyncTablesForTest(db);
        createCreatorDefinitionDeletionMemory(db.db());
    }

    // Gives each row as account/type/id/origin, so a leading slash means the empty account. The
    // order comes from the query and not from the order of insertion.
    QStringList rows()
    {
        QStringList result;
        for (const SqlRow &row : db.db().query(QStringLiteral(
                 "SELECT account_id, entity_type, sync_id, origin FROM creator_definition_deletions "
                 "ORDER BY account_id, entity_type, sync_id")))
            result << row.text(QStringLiteral("account_id")) + QLatin1Char('/') + row.text(QStringLiteral("entity_type"))
                    + QLatin1Char('/') + row.text(QStringLiteral("sync_id")) + QLatin1Char('/')
                    + row.text(QStringLiteral("origin"));
        return result;
    }

    SqlValue setting(const QString &key)
    {
        return db.value(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    }

    // Replaces an earlier value of the same key, so a test can change a setting midway.
    void setSetting(const QString &key, const QString &value)
    {
        db.run(QStringLiteral("INSERT OR REPLACE INTO app_settings(key, value) VALUES (?, ?)"), {key, value});
    }

    testing::BareSchemaDatabase db;
};

TEST_F(CreatorDefinitionDeletions, SupportsOnlyPackageDefinitions)
{
    EXPECT_TRUE(Memory::supports(kCategories, QStringLiteral("any")));
    EXPECT_TRUE(Memory::supports(kStages, QString()));
    EXPECT_TRUE(Memory::supports(kDocuments, QStringLiteral("creator-template:1")));
    // For workspace documents the id decides as well: the template prefix is supported, the layout
    // prefix is not.
    EXPECT_FALSE(Memory::supports(kDocuments, QStringLiteral("creator-layout:idea")));
    EXPECT_FALSE(Memory::supports(QStringLiteral("creator_platforms"), QStringLiteral("x")));
}

TEST_F(CreatorDefinitionDeletions, LocalDeletionsWaitUnderTheEmptyAccountUntilTheFirstBinding)
{
    Memory::recordLocal(db.db(), kCategories, QStringLiteral("cat-1"));
    // An unsupported record is passed over without an error, so callers need not check supports()
    // first.
    Memory::recordLocal(db.db(), kDocuments, QStringLiteral("creator-layout:idea-1"));
    EXPECT_EQ(rows(), names({"/creator_device_categories/cat-1/local"}));

    // No profile account is known yet, so the waiting row moves to the new account. The id is
    // trimmed before it is used and stored.
    Memory::bindToAccount(db.db(), QStringLiteral(" A "));
    EXPECT_EQ(rows(), names({"A/creator_device_categories/cat-1/local"}));
    EXPECT_EQ(setting(QStringLiteral("creator.definition_deletion_profile_account")), SqlValue(QStringLiteral("A")));

    // With a known profile account, rows under the empty account stay where they are.
    db.run(QStringLiteral("INSERT INTO creator_definition_deletions VALUES ('', ?, 'stage-1', 'local', 't')"),
           {kStages});
    Memory::bindToAccount(db.db(), QStringLiteral("A"));
    EXPECT_EQ(rows(), names({"/creator_production_stages/stage-1/local", "A/creator_device_categories/cat-1/local"}));

    EXPECT_EQ(errorMessage([&] { Memory::bindToAccount(db.db(), QStringLiteral("  ")); }),
              QStringLiteral("Hesap kimliği gerekli."));
}

TEST_F(CreatorDefinitionDeletions, RemoteRecordsTurnLocalRowsRemoteButNeverBack)
{
    // Makes recordLocal() file the row under A. Otherwise it would go to the empty account, and
    // the remote record for A would be a second row instead of changing this one.
    setSetting(QStringLiteral("creator.definition_deletion_profile_account"), QStringLiteral("A"));
    Memory::recordLocal(db.db(), kCategories, QStringLiteral("cat-1"));
    // A recognisable value that shows whether later records overwrite the time of the first one.
    db.run(QStringLiteral("UPDATE creator_definition_deletions SET observed_at = 'first'"));
    Memory::recordRemote(db.db(), QStringLiteral("A"), kCategories, QStringLiteral("cat-1"));
    // The row is already remote, and a later local deletion must not turn it back.
    Memory::recordLocal(db.db(), kCategories, QStringLiteral("cat-1"));
    EXPECT_EQ(rows(), names({"A/creator_device_categories/cat-1/remote"}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT observed_at FROM creator_definition_deletions")),
              SqlValue(QStringLiteral("first")));

    EXPECT_EQ(errorMessage([&] { Memory::recordRemote(db.db(), QStringLiteral(" "), kCategories, QStringLiteral("c")); }),
              QStringLiteral("Uzak silme için hesap kapsamı gerekli."));
    // The same blank account raises no error for an unsupported type, so the type is checked
    // before the account.
    EXPECT_EQ(errorMessage([&] {
                  Memory::recordRemote(db.db(), QStringLiteral(" "), QStringLiteral("creator_platforms"),
                                       QStringLiteral("c"));
              }),
              QStringLiteral("<no error>"));
    EXPECT_EQ(errorMessage([&] { Memory::recordLocal(db.db(), kStages, QStringLiteral("  ")); }),
              QStringLiteral("Silinen kayıt kimliği gerekli."));

    Memory::recordRemote(db.db(), QStringLiteral("B"), kStages, QStringLiteral("st"));
    const QString stamp =
        db.value(QStringLiteral("SELECT observed_at FROM creator_definition_deletions WHERE account_id = 'B'")).toText();
    // Accepts three or six digits of a second, but the time must be in UTC and end in Z.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$"))
                    .match(stamp)
                    .hasMatch())
        << stamp.toStdString();
}

TEST_F(CreatorDefinitionDeletions, ProfileAccountPrefersTheBoundAccountThenTheBindingThenItsOwnSetting)
{
    // The settings are added from the weakest source to the strongest, so each step shows the new
    // one taking over. Values are trimmed on reading.
    EXPECT_EQ(Memory::profileAccount(db.db()), QString());
    setSetting(QStringLiteral("creator.definition_deletion_profile_account"), QStringLiteral(" own "));
    EXPECT_EQ(Memory::profileAccount(db.db()), QStringLiteral("own"));
    setSetting(QStringLiteral("orvel_cloud_sync_local_binding_account_id"), QStringLiteral(" binding "));
    EXPECT_EQ(Memory::profileAccount(db.db()), QStringLiteral("binding"));
    testing::bindSyncAccount(db.db(), QStringLiteral(" bound "));
    EXPECT_EQ(Memory::profileAccount(db.db()), QStringLiteral("bound"));
    // A bound account that is blank after trimming counts as none, and the binding setting is used
    // again.
    testing::bindSyncAccount(db.db(), QStringLiteral("   "));
    EXPECT_EQ(Memory::profileAccount(db.db()), QStringLiteral("binding"));

    // Stores the account found by the lookup under the memory's own key, here replacing ' own '
    // with 'binding'.
    Memory::preserveProfileAccount(db.db());
    EXPECT_EQ(setting(QStringLiteral("creator.definition_deletion_profile_account")), SqlValue(QStringLiteral("binding")));
}

// One deferred remote delete as stored in app_settings. The defaults describe a valid one, so a
// case sets only what it needs to differ. keySyncId goes into the setting key and syncId into the
// JSON, which lets the two disagree.
struct DeferredDelete {
    const char *why;
    QString account = QStringLiteral("A");
    QString device = testing::kTestDevice;
    QString entityType = kCategories;
    QString syncId = QStringLiteral("cat-1");
    QString entityKey = QStringLiteral("cat-1");
    QString changedAt = QStringLiteral("2024-05-01T10:00:00.000Z");
    QString eventId = QStringLiteral("7");
    QString keySyncId = QStringLiteral("cat-1");
    bool recorded = false;
};

// Builds the setting key from the account, device, type and id, joined by NUL characters so that
// 'ab' with 'c' differs from 'a' with 'bc'. The UTF-8 bytes are then written in URL-safe Base64,
// with padding kept.
QString deferredKey(const DeferredDelete &d)
{
    const QByteArray bytes = (d.account + QChar(u'\0') + d.device + QChar(u'\0') + d.entityType + QChar(u'\0')
                              + d.keySyncId)
                                 .toUtf8();
    return QStringLiteral("sync.deferred-delete.v2.")
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

TEST_F(CreatorDefinitionDeletions, CreationStepRecordsQueuedDeletesAndValidDeferredRemoteDeletes)
{
    // SetUp has already run the step on an empty database. Dropping the table lets it run again as
    // a first creation, now with deletes to pick up.
    db.run(QStringLiteral("DROP TABLE creator_definition_deletions"));
    testing::bindSyncAccount(db.db(), QStringLiteral("A"));
    const QString outbox = QStringLiteral("INSERT INTO sync_outbox(entity_type, entity_key, operation, changed_at, "
                                          "created_at) VALUES (?, ?, ?, 't', 't')");
    // Only this row is both a delete and of a supported type. The layout document fails on its
    // type and the category on its operation.
    db.run(outbox, {kStages, QStringLiteral("stage-local"), QStringLiteral("delete")});
    db.run(outbox, {kDocuments, QStringLiteral("creator-layout:x"), QStringLiteral("delete")});
    db.run(outbox, {kCategories, QStringLiteral("cat-upsert"), QStringLiteral("upsert")});

    // Each case gets its own sync id, since equal keys would overwrite one another in
    // app_settings. Spoiled cases keep their other values consistent, so that only the named
    // reason can exclude them.
    std::vector<DeferredDelete> cases(7);
    cases[0].why = "valid";
    cases[0].recorded = true;
    cases[1].why = "key names another sync id";
    cases[1].syncId = cases[1].entityKey = QStringLiteral("cat-2");
    cases[1].keySyncId = QStringLiteral("cat-2-other");
    cases[2].why = "instant without zone";
    cases[2].syncId = cases[2].entityKey = cases[2].keySyncId = QStringLiteral("cat-3");
    cases[2].changedAt = QStringLiteral("2024-05-01T10:00:00");
    cases[3].why = "negative event id";
    cases[3].syncId = cases[3].entityKey = cases[3].keySyncId = QStringLiteral("cat-4");
    cases[3].eventId = QStringLiteral("-1");
    cases[4].why = "another device";
    cases[4].syncId = cases[4].entityKey = cases[4].keySyncId = QStringLiteral("cat-5");
    cases[4].device = QStringLiteral("ffffffffffffffffffffffffffffffff");
    cases[5].why = "template document";
    cases[5].entityType = kDocuments;
    cases[5].syncId = cases[5].entityKey = cases[5].keySyncId = QStringLiteral("creator-template:t");
    // An offset is as good as Z: the time only has to name its zone, which the value in case 2
    // does not.
    cases[5].changedAt = QStringLiteral("2024-05-01T12:00:00+02:00");
    cases[5].recorded = true;
    cases[6].why = "entity key differs";
    cases[6].syncId = cases[6].keySyncId = QStringLiteral("cat-7");
    cases[6].entityKey = QStringLiteral("other");
    for (const DeferredDelete &d : cases) {
        // The event id is inserted without quotes and so becomes a JSON number, which makes -1 a
        // well-formed but refused value.
        const QString value = QStringLiteral("{\"account_id\":\"%1\",\"device_id\":\"%2\",\"entity_type\":\"%3\","
                                             "\"sync_id\":\"%4\",\"entity_key\":\"%5\",\"client_changed_at\":\"%6\","
                                             "\"server_event_id\":%7,\"source_device_id\":null}")
                                  .arg(d.account, d.device, d.entityType, d.syncId, d.entityKey, d.changedAt, d.eventId);
        setSetting(deferredKey(d), value);
    }
    // A value that cannot be parsed is passed over and must not stop the step or the valid records
    // around it.
    setSetting(QStringLiteral("sync.deferred-delete.v2.broken"), QStringLiteral("{not json"));

    createCreatorDefinitionDeletionMemory(db.db());

    QStringList expected = {QStringLiteral("A/creator_production_stages/stage-local/local")};
    for (const DeferredDelete &d : cases) {
        if (d.recorded)
            expected << QStringLiteral("A/") + d.entityType + QLatin1Char('/') + d.syncId + QStringLiteral("/remote");
    }
    // Puts the strings in the order rows() returns: categories, then stages, then documents.
    expected.sort();
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(setting(QStringLiteral("creator.definition_deletion_profile_account")), SqlValue(QStringLiteral("A")));

    const QStringList master = db.master();
    // Running the step on an existing table must neither change the schema nor add or alter rows.
    createCreatorDefinitionDeletionMemory(db.db());
    EXPECT_EQ(db.master(), master);
    EXPECT_EQ(rows(), expected);
}

TEST_F(CreatorDefinitionDeletions, TableRefusesUnknownTypesAndOrigins)
{
    // These inserts go around the Memory functions, so it is the table itself that must refuse
    // them. Each has a single wrong value, first the type and then the origin.
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO creator_definition_deletions VALUES ('', 'creator_platforms', 'x', "
                                       "'local', 't')")),
                 SqliteError);
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO creator_definition_deletions VALUES ('', ?, 'x', 'elsewhere', 't')"),
                        {kStages}),
                 SqliteError);
}

} // namespace
} // namespace orvel
