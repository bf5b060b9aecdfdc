/*
 * Tests for storing the values of custom fields on idea records and for reading the field
 * definitions. A save follows the path of an editing form: load a snapshot of the record, turn the
 * typed values into edits, then write the edits inside a transaction. The edits carry the values
 * they replace and the record's sync id, and the store refuses them when these no longer match the
 * database. The fixture supplies the clock through `now`, and raw SQL changes rows between the
 * steps.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"

#include "core/errors/errors.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorCustomFieldStoreTest : public ::testing::Test {
protected:
    // The default empty option list suits text, number and date fields. A singleSelect field needs
    // at least one option, or loading the definitions fails.
    void field(const QString &syncId, const QString &scope, const QString &type, const QString &name,
               const QString &options = u"[]"_s)
    {
        data.insert(u"creator_custom_field_definitions"_s, {{u"sync_id"_s, syncId},
                                                            {u"scope"_s, scope},
                                                            {u"field_type"_s, type},
                                                            {u"name"_s, name},
                                                            {u"options_json"_s, options},
                                                            {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                                            {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    }
    CreatorCustomFieldSnapshot snapshotOf(qint64 ideaId)
    {
        return fields.loadRecordSnapshot(CreatorCustomFieldScope::idea, ideaId);
    }
    // Writes the form's values for the idea as its store would, in one transaction.
    void save(const CreatorCustomFieldEdits &edits, qint64 ideaId, bool isNewRecord = false)
    {
        // If the write throws, commit is not reached. The test of refused edits relies on this to
        // find the value rows unchanged.
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            SqliteCreatorCustomFieldStore::writeValuesInTransaction(connection, edits, CreatorCustomFieldScope::idea,
                                                                    ideaId, isNewRecord, [this] { return now; });
            transaction.commit();
        });
    }
    // Takes the first row without checking that there is one, so call it after a value of that
    // field has been stored. It does not filter by record either.
    SqlRow valueRow(const QString &fieldSyncId)
    {
        return db.query(u"SELECT * FROM creator_custom_field_values WHERE field_sync_id = ?"_s, {fieldSyncId}).front();
    }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorCustomFieldStore fields{db.database()};
    Instant now = Instant::utc(2024, 3, 6, 12);
};

TEST_F(CreatorCustomFieldStoreTest, ValuesAreInsertedUnderTheirDerivedIdThenUpdatedAndCleared)
{
    field(u"f-budget"_s, u"idea"_s, u"number"_s, u"Bütçe"_s);
    field(u"f-note"_s, u"idea"_s, u"text"_s, u"Not"_s);
    const qint64 idea = data.idea(u"Video"_s);
    const QString ideaSyncId = db.value(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {idea}).toText();

    save(snapshotOf(idea).edits({{u"f-budget"_s, u"12.5"_s}, {u"f-note"_s, std::nullopt}}), idea);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_custom_field_values"_s), 1) << "a never-set value writes nothing";
    SqlRow row = valueRow(u"f-budget"_s);
    // The stored id is the digest of field, scope and record joined by NUL, taken here on its own.
    const QByteArray digestInput = QByteArrayLiteral("f-budget") + '\0' + "idea" + '\0' + ideaSyncId.toUtf8();
    EXPECT_EQ(row.text(u"sync_id"_s),
              u"creator-field-value:"_s
                  + QString::fromLatin1(QCryptographicHash::hash(digestInput, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(row.text(u"scope"_s), u"idea"_s);
    EXPECT_EQ(row.text(u"created_at"_s), u"2024-03-06T12:00:00.000Z"_s);

    now = Instant::utc(2024, 3, 7, 12);
    // A new snapshot is loaded for each save because the edits must name the value now stored,
    // here 12.5, as the one they replace.
    save(snapshotOf(idea).edits({{u"f-budget"_s, std::nullopt}}), idea);
    row = valueRow(u"f-budget"_s);
    EXPECT_TRUE(row.value(u"value_text"_s).isNull()) << "a cleared value keeps its row";
    EXPECT_EQ(row.text(u"updated_at"_s), u"2024-03-07T12:00:00.000Z"_s);

    // A row stamped ahead of this device's clock never goes back in time.
    db.execute(u"UPDATE creator_custom_field_values SET updated_at = '2030-01-01T00:00:00.000Z'"_s);
    save(snapshotOf(idea).edits({{u"f-budget"_s, u"7"_s}}), idea);
    // The clock says 2024, so the later stamp of 2030 is kept while the value itself changes to 7.
    EXPECT_EQ(valueRow(u"f-budget"_s).text(u"updated_at"_s), u"2030-01-01T00:00:00.000Z"_s);
    // Saving the value that is already stored touches no row, not even to renew its time.
    EXPECT_EQ(db.rowsWrittenBy([&] { save(snapshotOf(idea).edits({{u"f-budget"_s, u"7"_s}}), idea); }), 0);
}

TEST_F(CreatorCustomFieldStoreTest, EditsThatNoLongerFitTheStoredRecordAreRefused)
{
    field(u"f-note"_s, u"idea"_s, u"text"_s, u"Not"_s);
    field(u"f-serial"_s, u"inventory"_s, u"text"_s, u"Seri"_s);
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 other = data.idea(u"Başka"_s);
    const CreatorCustomFieldSnapshot loaded = snapshotOf(idea);
    // From here on `loaded` is out of date: it has the note as unset, while the database holds
    // `ilk`.
    save(loaded.edits({{u"f-note"_s, u"ilk"_s}}), idea);

    const CreatorCustomFieldEdits stale = loaded.edits({{u"f-note"_s, u"ikinci"_s}});
    // Built from a fresh snapshot so that the replaced value is right, leaving the altered sync id
    // as the one thing that does not fit.
    CreatorCustomFieldEdits resynced = snapshotOf(idea).edits({{u"f-note"_s, u"üçüncü"_s}});
    resynced.recordSyncId = u"dev:elsewhere"_s;
    // Filled in by hand with a field of the inventory scope. Its replaced value, unset, is true,
    // so the refusal has to come from the field not being among the idea definitions.
    CreatorCustomFieldEdits foreignField = snapshotOf(idea).edits({});
    foreignField.newValues = {{u"f-serial"_s, u"X1"_s}};
    foreignField.replacedValues = {{u"f-serial"_s, std::nullopt}};
    struct Case {
        const char *name;
        CreatorCustomFieldEdits edits;
        qint64 record;
        QString message;
    };
    // `stale` is used twice. Against `idea` its replaced value is wrong; against `other`, which
    // has no note, that value would match, so the record it was loaded from is what gives it away.
    const Case cases[] = {
        {"changed elsewhere", stale, idea, u"“Not” başka yerde değişti. Güncel kaydı yeniden açın."_s},
        {"other record", stale, other, u"Özel alan taslağı bu kayda ait değil."_s},
        {"record re-identified", resynced, idea, u"Kayıt kimliği değişti. Güncel kaydı yeniden açın."_s},
        {"field of another kind", foreignField, idea, u"Alan tanımı kaldırıldı. Güncel kaydı yeniden açın."_s},
    };
    const QStringList before = data.dump(u"creator_custom_field_values"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorMessageOf<StateError>([&] { save(c.edits, c.record); }), c.message);
    }
    EXPECT_EQ(data.dump(u"creator_custom_field_values"_s), before);

    // The row still exists and is merely marked deleted, but a snapshot of it is refused as if it
    // were gone.
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1 WHERE id = ?"_s, {idea});
    EXPECT_EQ(errorMessageOf<StateError>([&] { snapshotOf(idea); }), u"Kayıt silindi veya artık mevcut değil."_s);
}

TEST_F(CreatorCustomFieldStoreTest, DefinitionsAreReadStrictlyInTheirOrder)
{
    field(u"f-b"_s, u"idea"_s, u"singleSelect"_s, u"Tür"_s,
          u"[{\"id\":\"o1\",\"label\":\"Kısa\",\"is_archived\":false}]"_s);
    field(u"f-a"_s, u"idea"_s, u"date"_s, u"Yayın"_s);
    field(u"f-c"_s, u"inventory"_s, u"text"_s, u"Seri"_s);
    db.execute(u"UPDATE creator_custom_field_definitions SET is_archived = 1 WHERE sync_id = 'f-a'"_s);

    // The inventory field is left out and the archived one is kept. `f-b` precedes `f-a`, so the
    // order is not that of the sync ids.
    const auto definitions = fields.loadDefinitions(CreatorCustomFieldScope::idea);
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0].syncId(), u"f-b"_s);
    EXPECT_EQ(definitions[0].options().front().label(), u"Kısa"_s);
    EXPECT_TRUE(definitions[0].id());
    EXPECT_EQ(definitions[1].syncId(), u"f-a"_s);
    EXPECT_TRUE(definitions[1].isArchived());

    // Without a record id the snapshot describes a record not yet saved: the definitions are
    // there, but no record sync id.
    const CreatorCustomFieldSnapshot blank = fields.loadRecordSnapshot(CreatorCustomFieldScope::idea, std::nullopt);
    EXPECT_FALSE(blank.recordSyncId());
    EXPECT_EQ(blank.definitions().size(), 2u);

    // One select field without options makes the whole load fail; it is not skipped in favour of
    // the valid definition beside it.
    db.execute(u"UPDATE creator_custom_field_definitions SET options_json = '[]' WHERE sync_id = 'f-b'"_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { fields.loadDefinitions(CreatorCustomFieldScope::idea); }),
              u"Creator özel alan tanımı geçersiz."_s);
}

} // namespace
} // namespace orvel
