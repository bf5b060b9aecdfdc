/*
 * Checks the rules that the creator tables enforce inside SQLite, by running plain SQL against a
 * bare database and comparing the error text or the stored value. Two fixtures build the whole
 * creator layout and seed the parent rows that the guards look up, while the two plain tests at
 * the end create just the tables they need. errorMessage turns a thrown error into text and gives
 * "<no error>" when the statement passes, so refusals can be matched by their exact message.
 * Statements within a test share one database and build on the rows left by the earlier ones, so
 * their order matters.
 */
#include "creator_test_schema.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;

// Expected from both the insert and the update guard. Comparing the exact text keeps a failure of
// some other constraint from passing as a stage mismatch.
const QString kStageMismatch = QStringLiteral("İçerik aşaması temel durumla eşleşmiyor.");

// GoogleTest builds a new fixture object for each test, so the database and the two stages start
// fresh and no test sees another's ideas.
class CreatorWorkflowGuards : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::createCreatorWorkspaceTables(db.db());
        // The workspace layout leaves out the sync columns, so the one on ideas is added by hand
        // before any idea is inserted.
        db.run(QStringLiteral("ALTER TABLE creator_content_ideas ADD COLUMN sync_id TEXT"));
        // Ideas point to a stage by sync_id and not by row id, so the stages get fixed, readable
        // sync ids that the tests can name.
        const QString stage = QStringLiteral(
            "INSERT INTO creator_production_stages(sync_id, name, base_status, created_at, updated_at) "
            "VALUES (?, ?, ?, 't', 't')");
        db.run(stage, {QStringLiteral("st-production"), QStringLiteral("Kurgu"), QStringLiteral("production")});
        db.run(stage, {QStringLiteral("st-completed"), QStringLiteral("Arşiv"), QStringLiteral("completed")});
    }

    // Leaves is_completed to its default. A refused insert throws out of run, so the row id is
    // read only after a row was really added.
    qint64 insertIdea(const QString &status, const SqlValue &stage)
    {
        db.run(QStringLiteral("INSERT INTO creator_content_ideas(title, status, production_stage_sync_id, created_at) "
                              "VALUES ('Fikir', ?, ?, 't')"),
               {status, stage});
        return db.db().lastInsertRowId();
    }

    BareSchemaDatabase db;
};

TEST_F(CreatorWorkflowGuards, IdeaStageMustRefineTheEffectiveStatus)
{
    // The stage exists, but its base status is production while the idea's status is idea.
    EXPECT_EQ(errorMessage([&] { insertIdea(QStringLiteral("idea"), QStringLiteral("st-production")); }),
              kStageMismatch);
    // An unknown stage must give the same message, so the guard has to treat a stage it cannot
    // find as a mismatch.
    EXPECT_EQ(errorMessage([&] { insertIdea(QStringLiteral("idea"), QStringLiteral("no-such-stage")); }),
              kStageMismatch);
    // The matching pair is accepted, and this one row then goes through all the cases below.
    const qint64 idea = insertIdea(QStringLiteral("production"), QStringLiteral("st-production"));

    struct Case {
        const char *update;
        bool allowed;
    };
    // The order matters because accepted updates stay in the row. It starts as production with
    // st-production, so published is refused, and so is is_completed = 1, which makes the
    // effective status completed whatever the status column says. The fourth case passes because
    // the stage changes in the same statement, although status is still production. The last one
    // drops the stage, which leaves nothing to match, and ends with status idea.
    const Case cases[] = {
        {"UPDATE creator_content_ideas SET status = 'published' WHERE id = ?", false},
        {"UPDATE creator_content_ideas SET is_completed = 1 WHERE id = ?", false},
        {"UPDATE creator_content_ideas SET title = 'Yeni' WHERE id = ?", true},
        {"UPDATE creator_content_ideas SET is_completed = 1, production_stage_sync_id = 'st-completed' WHERE id = ?",
         true},
        {"UPDATE creator_content_ideas SET production_stage_sync_id = NULL, is_completed = 0, status = 'idea' "
         "WHERE id = ?",
         true},
    };
    for (const Case &c : cases) {
        // Adds the SQL text to a failure, since all cases share the same expectation line.
        SCOPED_TRACE(c.update);
        const QString message = errorMessage([&] { db.run(QString::fromUtf8(c.update), {idea}); });
        EXPECT_EQ(message, c.allowed ? QStringLiteral("<no error>") : kStageMismatch);
    }

    // A stage left incompatible by a write outside the guards blocks every further update.
    db.run(QStringLiteral("DROP TRIGGER creator_idea_stage_guard_update"));
    // The last case left the row with status idea and no stage, so this makes a pair that the
    // dropped trigger would have refused.
    db.run(QStringLiteral("UPDATE creator_content_ideas SET production_stage_sync_id = 'st-production' WHERE id = ?"),
           {idea});
    // Running the step again brings the dropped trigger back. It leaves the bad row as it is,
    // which the next check relies on.
    createCreatorProductionStages(db.db());
    // The update touches neither status nor stage and is still refused: the guard judges the
    // resulting row, not the columns that were changed.
    EXPECT_EQ(errorMessage([&] { db.run(QStringLiteral("UPDATE creator_content_ideas SET title = 'b' WHERE id = ?"),
                                        {idea}); }),
              kStageMismatch);
}

TEST_F(CreatorWorkflowGuards, StagesKeepTheirBaseStatusAndCannotBeDeletedWhileUsed)
{
    EXPECT_NO_THROW(db.run(QStringLiteral("UPDATE creator_production_stages SET name = 'Montaj', sort_order = 2 "
                                          "WHERE sync_id = 'st-completed'")));
    // Writing the value that is already there passes, so the guard compares old and new values and
    // does not react to the column merely being named.
    EXPECT_NO_THROW(db.run(QStringLiteral("UPDATE creator_production_stages SET base_status = 'completed' "
                                          "WHERE sync_id = 'st-completed'")));
    // No idea uses st-completed in this test, so the base status is fixed even for an unused
    // stage.
    EXPECT_EQ(errorMessage([&] {
                  db.run(QStringLiteral("UPDATE creator_production_stages SET base_status = 'idea' "
                                        "WHERE sync_id = 'st-completed'"));
              }),
              QStringLiteral("Aşamanın temel durumu değiştirilemez."));

    // Gives st-production a user, so the first delete below is refused while the unused
    // st-completed can still go.
    insertIdea(QStringLiteral("production"), QStringLiteral("st-production"));
    EXPECT_THROW(db.run(QStringLiteral("DELETE FROM creator_production_stages WHERE sync_id = 'st-production'")),
                 SqliteError);
    EXPECT_NO_THROW(db.run(QStringLiteral("DELETE FROM creator_production_stages WHERE sync_id = 'st-completed'")));
}

// Seeds one field definition per scope, two ideas and one device. The explicit ids let the tests
// name owners as plain 1 and 2.
class CreatorCustomFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::createCreatorWorkspaceTables(db.db());
        db.run(QStringLiteral("INSERT INTO creator_content_ideas(id, title, created_at) VALUES (1, 'a', 't'), "
                              "(2, 'b', 't')"));
        db.run(QStringLiteral("INSERT INTO creator_devices(id, name, created_at) VALUES (1, 'kamera', 't')"));
        db.run(QStringLiteral("INSERT INTO creator_custom_field_definitions(sync_id, scope, field_type, name, "
                              "created_at, updated_at) VALUES ('f-idea', 'idea', 'text', 'Not', 't', 't'), "
                              "('f-inv', 'inventory', 'number', 'Adet', 't', 't')"));
    }

    // Takes field, scope, device and idea separately so that a test can pass combinations that
    // contradict each other. A null SqlValue leaves an owner column empty, and the default text is
    // not blank, so the text rules stay out of the owner checks.
    QString insertValue(const QString &syncId, const QString &field, const QString &scope, const SqlValue &device,
                        const SqlValue &idea, const SqlValue &text = QStringLiteral("x"))
    {
        return errorMessage([&] {
            db.run(QStringLiteral("INSERT INTO creator_custom_field_values(sync_id, field_sync_id, scope, device_id, "
                                  "idea_id, value_text, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 't', 't')"),
                   {syncId, field, scope, device, idea, text});
        });
    }

    BareSchemaDatabase db;
};

TEST_F(CreatorCustomFields, DefinitionsKeepIdentityScopeAndType)
{
    const QString guard = QStringLiteral("Özel alanın kimliği, kayıt türü ve alan türü değiştirilemez.");
    // Each statement changes a single column, so every one of the four must be guarded by itself,
    // including created_at, which the message does not mention.
    for (const char *update : {"UPDATE creator_custom_field_definitions SET sync_id = 'other' WHERE sync_id = 'f-idea'",
                               "UPDATE creator_custom_field_definitions SET scope = 'inventory' WHERE sync_id = 'f-idea'",
                               "UPDATE creator_custom_field_definitions SET field_type = 'date' WHERE sync_id = 'f-idea'",
                               "UPDATE creator_custom_field_definitions SET created_at = 'u' WHERE sync_id = 'f-idea'"}) {
        SCOPED_TRACE(update);
        EXPECT_EQ(errorMessage([&] { db.run(QString::fromUtf8(update)); }), guard);
    }
    EXPECT_NO_THROW(db.run(QStringLiteral("UPDATE creator_custom_field_definitions SET name = 'Yeni', "
                                          "sync_id = 'f-idea' WHERE sync_id = 'f-idea'")));
}

TEST_F(CreatorCustomFields, ValuesMatchTheirFieldScopeAndOwnerAndKeepTheirIdentity)
{
    EXPECT_EQ(insertValue(QStringLiteral("v1"), QStringLiteral("f-idea"), QStringLiteral("idea"), SqlValue(), 1),
              QStringLiteral("<no error>"));
    // The same field on another idea is accepted, so v3 below is refused for repeating the pair of
    // field and owner, not for reusing the field.
    EXPECT_EQ(insertValue(QStringLiteral("v2"), QStringLiteral("f-idea"), QStringLiteral("idea"), SqlValue(), 2),
              QStringLiteral("<no error>"));
    // One value per field and owner.
    EXPECT_NE(insertValue(QStringLiteral("v3"), QStringLiteral("f-idea"), QStringLiteral("idea"), SqlValue(), 1),
              QStringLiteral("<no error>"));
    // The owner column must be the scope's.
    EXPECT_NE(insertValue(QStringLiteral("v4"), QStringLiteral("f-inv"), QStringLiteral("idea"), 1, SqlValue()),
              QStringLiteral("<no error>"));
    // Field, scope and idea agree here. The extra device is what is wrong, as a value may have
    // just the one owner that its scope calls for.
    EXPECT_NE(insertValue(QStringLiteral("v5"), QStringLiteral("f-idea"), QStringLiteral("idea"), 1, 2),
              QStringLiteral("<no error>"));
    // The field must belong to the scope.
    EXPECT_EQ(insertValue(QStringLiteral("v6"), QStringLiteral("f-inv"), QStringLiteral("idea"), SqlValue(), 1),
              QStringLiteral("Özel alan bu kayıt türüne ait değil."));
    // Empty and over-long texts.
    EXPECT_NE(insertValue(QStringLiteral("v7"), QStringLiteral("f-inv"), QStringLiteral("inventory"), 1, SqlValue(),
                          QString()),
              QStringLiteral("<no error>"));
    // As with v7, field, scope and device fit together, so the text is the only thing left to
    // refuse.
    EXPECT_NE(insertValue(QStringLiteral("v8"), QStringLiteral("f-inv"), QStringLiteral("inventory"), 1, SqlValue(),
                          QString(4001, QLatin1Char('a'))),
              QStringLiteral("<no error>"));

    const QString identity = QStringLiteral("Özel alan değerinin kimliği ve bağlı kaydı değiştirilemez.");
    // Idea 2 already holds v2 for this field, so the move would also break the rule of one value
    // per owner. The exact message shows that the identity guard answers first.
    EXPECT_EQ(errorMessage([&] {
                  db.run(QStringLiteral("UPDATE creator_custom_field_values SET idea_id = 2 WHERE sync_id = 'v1'"));
              }),
              identity);
    EXPECT_EQ(errorMessage([&] {
                  db.run(QStringLiteral("UPDATE creator_custom_field_values SET sync_id = 'v9' WHERE sync_id = 'v1'"));
              }),
              identity);
    EXPECT_NO_THROW(
        db.run(QStringLiteral("UPDATE creator_custom_field_values SET value_text = 'yeni' WHERE sync_id = 'v1'")));
    // v1 and v2 still belong to this definition, so it cannot be deleted from under them.
    EXPECT_THROW(db.run(QStringLiteral("DELETE FROM creator_custom_field_definitions WHERE sync_id = 'f-idea'")),
                 SqliteError);
}

TEST(CreatorWorkflowSchema, PackageSeedIsAddedToExistingRowsAsZero)
{
    BareSchemaDatabase db;
    createCreatorDeviceCategoryTable(db.db());
    createCreatorWorkspaceDocuments(db.db());
    // The row must exist before the column is added, since the test is about the value that older
    // rows receive.
    db.run(QStringLiteral("INSERT INTO creator_device_categories(name, created_at) VALUES ('Ses', 't')"));
    addCreatorPackageSeedSupport(db.db()); // the stage table is missing and skipped
    EXPECT_EQ(db.value(QStringLiteral("SELECT package_seed FROM creator_device_categories")), SqlValue(0));
    EXPECT_TRUE(db.columns(QStringLiteral("creator_workspace_documents")).contains(QStringLiteral("package_seed")));
    EXPECT_THROW(db.run(QStringLiteral("UPDATE creator_device_categories SET package_seed = 2")), SqliteError);
    // Skipping the missing stage table must not create it as a side effect.
    EXPECT_FALSE(db.exists(QStringLiteral("table"), QStringLiteral("creator_production_stages")));
}

TEST(CreatorWorkflowSchema, CollaborationStatusDeletionClearsItAndNamesMustNotBeBlank)
{
    BareSchemaDatabase db;
    createCreatorCollaborationTables(db.db());
    addCreatorCollaborationDetails(db.db());
    db.run(QStringLiteral("INSERT INTO creator_collaboration_statuses(name, created_at, updated_at, sync_id) "
                          "VALUES ('Açık', 't', 't', 's1')"));
    db.run(QStringLiteral("INSERT INTO creator_collaborations(title, status_sync_id, created_at, updated_at) "
                          "VALUES ('Marka', 's1', 't', 't')"));
    // The insert gave no details_json, so this is the column's default.
    EXPECT_EQ(db.value(QStringLiteral("SELECT details_json FROM creator_collaborations")), SqlValue(QStringLiteral("{}")));
    // Deleting a status that is in use is allowed, unlike a production stage: the collaboration
    // stays and only loses its link.
    db.run(QStringLiteral("DELETE FROM creator_collaboration_statuses"));
    EXPECT_TRUE(db.value(QStringLiteral("SELECT status_sync_id FROM creator_collaborations")).isNull());
    // Three spaces are not an empty string, so the check has to disregard blanks and not just test
    // for ''.
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO creator_collaborations(title, created_at, updated_at) "
                                       "VALUES ('   ', 't', 't')")),
                 SqliteError);
}

} // namespace
} // namespace orvel
