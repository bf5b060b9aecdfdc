/*
 * Tests how the editor's last view position in a note is kept in app_settings. A position is JSON
 * with an active column and one entry per column; the store checks its shape, wraps it with the
 * note's creation time and saves it under a key hashed from account and note id. Reading goes the
 * other way and gives nothing when the note, account or stored value does not fit. Writing is
 * strict and throws, while reading damaged data is lenient. The helpers build JSON as raw text, so
 * that tests can also produce malformed positions.
 */
#include "data/repositories/notes_store_fixture.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// The negative creation time is deliberate input: it is accepted, whereas a negative offset is
// refused in the shape test.
const QString kAnchor = u"{\"block_id\":\"b-1\",\"created_at_us\":-5,\"offset\":3}"_s;

// A position with one column "c1" whose column position is `column`.
QString positionWith(const QString &column)
{
    return u"{\"version\":1,\"active_column\":\"c1\",\"columns\":{\"c1\":"_s + column + u"}}"_s;
}
// The arguments are pasted in as raw JSON, so a text value needs its own quotes and null is passed
// as the word. The order of the keys matters too, because one test compares the stored text
// character by character.
QString columnWith(const QString &top, const QString &fraction = u"0.5"_s, const QString &affinity = u"\"upstream\""_s)
{
    return u"{\"top\":"_s + top + u",\"base\":null,\"extent\":null,\"intra_row_fraction\":"_s + fraction
           + u",\"affinity\":"_s + affinity + u"}"_s;
}

class NotesPositionsTest : public testing::NotesStoreTest {
protected:
    // Rebuilds the key independently of the store: a fixed prefix plus the SHA-256 of the given
    // text in lowercase hex. The text must be the exact compact JSON array of account and note id,
    // as one extra space would change the whole hash.
    static QString expectedKey(const QString &hashedText)
    {
        return u"notes.editor.position.v1."_s
               + QString::fromLatin1(QCryptographicHash::hash(hashedText.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    QStringList positionKeys()
    {
        QStringList keys;
        for (const SqlRow &row :
             db.query(u"SELECT key FROM app_settings WHERE key LIKE 'notes.editor.position.v1.%' ORDER BY key"_s))
            keys << row.text(u"key"_s);
        return keys;
    }
};

TEST_F(NotesPositionsTest, PositionsAreKeptPerAccountAndNote)
{
    const NoteDocument written = note(u"Plan"_s);
    const Json position = parseJson(positionWith(columnWith(kAnchor)));
    store.writeViewPosition(binding, written.summary, position);
    // Without an account the first array element is JSON null, not a quoted word, so it cannot
    // collide with an account of that name.
    const QString withoutAccount = expectedKey(u"[null,\""_s + written.summary.id() + u"\"]"_s);
    EXPECT_EQ(positionKeys(), QStringList{withoutAccount});
    // 25 characters of prefix and 64 hex digits.
    EXPECT_EQ(withoutAccount.size(), 89);
    // The stored value wraps the position together with the note's creation time in microseconds,
    // which later serves to recognise the note.
    EXPECT_EQ(db.value(u"SELECT value FROM app_settings WHERE key = ?"_s, {withoutAccount}).toText(),
              u"{\"document_created_at_us\":"_s + QString::number(written.summary.createdAt().microsecondsSinceEpoch())
                  + u",\"position\":"_s + positionWith(columnWith(kAnchor)) + u"}"_s);
    EXPECT_EQ(store.readViewPosition(binding, written.summary), position);

    db.bindAccount(u"acc1"_s);
    const NotesStoreSession underAccount = store.bind();
    // The position saved without an account is not taken over by the account session, although the
    // note is the same.
    EXPECT_EQ(store.readViewPosition(underAccount, written.summary), std::nullopt);
    store.writeViewPosition(underAccount, written.summary, parseJson(positionWith(columnWith(u"null"_s))));
    EXPECT_TRUE(positionKeys().contains(expectedKey(u"[\"acc1\",\""_s + written.summary.id() + u"\"]"_s)));
    // Writing under the account added a second row and left the first in place.
    EXPECT_EQ(positionKeys().size(), 2);
}

TEST_F(NotesPositionsTest, OnlyTheVeryNoteOutOfTheTrashHasItsPosition)
{
    const NoteDocument written = note(u"Plan"_s);
    const Json position = parseJson(positionWith(columnWith(kAnchor)));
    store.writeViewPosition(binding, written.summary, position);

    const NoteDocument trashed = store.setTrashed(binding, written.summary, true);
    // In the trash, reading quietly gives nothing while writing throws.
    EXPECT_EQ(store.readViewPosition(binding, trashed.summary), std::nullopt);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.writeViewPosition(binding, trashed.summary, position); }),
              u"Not görünüm konumu artık bu belgeye ait değil."_s);
    const NoteDocument restored = store.setTrashed(binding, trashed.summary, false);
    // The stored row was not removed by trashing, so the position returns along with the note.
    EXPECT_EQ(store.readViewPosition(binding, restored.summary), position);

    // Another note stored under the same id, created at another time.
    db.execute(u"UPDATE note_documents SET created_at = '2020-01-01T00:00:00.000Z' WHERE id = ?"_s,
               {written.summary.id()});
    // The key still matches, since it hashes just the account and note id. The changed creation
    // time is what rules the old position out.
    EXPECT_EQ(store.readViewPosition(binding, restored.summary), std::nullopt);
}

TEST_F(NotesPositionsTest, DamagedStoredValuesReadAsNone)
{
    const NoteDocument written = note(u"Plan"_s);
    store.writeViewPosition(binding, written.summary, parseJson(positionWith(columnWith(kAnchor))));
    const QString key = positionKeys().at(0);
    const QString created = QString::number(written.summary.createdAt().microsecondsSinceEpoch());
    // Each value has one defect: text that is no JSON, a surplus key beside otherwise valid data,
    // and a creation time of 1 that does not fit the note. All must read as no position rather
    // than throw, so that a damaged setting cannot stop a note from opening.
    for (const QString &stored : {u"kein json"_s,
                                  u"{\"document_created_at_us\":"_s + created + u",\"position\":"_s
                                      + positionWith(columnWith(kAnchor)) + u",\"extra\":1}"_s,
                                  u"{\"document_created_at_us\":1,\"position\":"_s + positionWith(columnWith(kAnchor))
                                      + u"}"_s}) {
        db.execute(u"UPDATE app_settings SET value = ? WHERE key = ?"_s, {stored, key});
        EXPECT_EQ(store.readViewPosition(binding, written.summary), std::nullopt) << stored.toStdString();
    }
}

TEST_F(NotesPositionsTest, PositionObjectsFollowTheirShapeExactly)
{
    const NoteDocument written = note(u"Plan"_s);
    // The longest accepted id: 256 characters pass, and the case that appends one more fails.
    const QString longId = QString(256, u'k');
    // The fraction range includes both 0 and 1, and 1.0000001 is already outside. An anchor needs
    // exactly its three keys, so one missing or one extra is refused, and block ids may not
    // contain a space, a no-break space or a control character. The version must be the integer 1,
    // not 1.0. An empty set of columns is valid even though the active column is then not among
    // them.
    const struct {
        QString position;
        bool valid;
    } cases[] = {
        {positionWith(columnWith(kAnchor)), true},
        {positionWith(columnWith(u"null"_s, u"0"_s)), true},
        {positionWith(columnWith(u"null"_s, u"1"_s, u"\"downstream\""_s)), true},
        {u"{\"version\":1,\"active_column\":\""_s + longId + u"\",\"columns\":{}}"_s, true},
        {positionWith(columnWith(u"null"_s, u"1.0000001"_s)), false},
        {positionWith(columnWith(u"null"_s, u"-0.1"_s)), false},
        {positionWith(columnWith(u"null"_s, u"0.5"_s, u"\"left\""_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b\",\"created_at_us\":1,\"offset\":-1}"_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b\",\"created_at_us\":1}"_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b\",\"created_at_us\":1,\"offset\":0,\"x\":0}"_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b c\",\"created_at_us\":1,\"offset\":0}"_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b\u00a0c\",\"created_at_us\":1,\"offset\":0}"_s)), false},
        {positionWith(columnWith(u"{\"block_id\":\"b\u0085\",\"created_at_us\":1,\"offset\":0}"_s)), false},
        {u"{\"version\":2,\"active_column\":\"c1\",\"columns\":{}}"_s, false},
        {u"{\"version\":1.0,\"active_column\":\"c1\",\"columns\":{}}"_s, false},
        {u"{\"version\":1,\"active_column\":\""_s + longId + u"k\",\"columns\":{}}"_s, false},
    };
    for (const auto &item : cases) {
        const Json position = parseJson(item.position);
        if (item.valid) {
            EXPECT_NO_THROW(store.writeViewPosition(binding, written.summary, position)) << item.position.toStdString();
            // The valid cases run one after another on the same note, so reading each back also
            // shows that a write replaces the previous position.
            EXPECT_EQ(store.readViewPosition(binding, written.summary), position);
        } else {
            EXPECT_EQ(errorMessageOf<ArgumentError>(
                          [&] { store.writeViewPosition(binding, written.summary, position); }),
                      u"Geçersiz not görünüm konumu."_s)
                << item.position.toStdString();
        }
    }
    // NaN and infinity cannot be written as JSON text, so they come as values.
    for (const double fraction : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The rest of the position is valid, so the fraction alone causes the refusal. NaN needs
        // its own case because every ordered comparison with it is false, and a plain test for
        // below 0 or above 1 would let it pass.
        Json position = parseJson(positionWith(columnWith(u"null"_s)));
        position["columns"]["c1"]["intra_row_fraction"] = fraction;
        EXPECT_THROW(store.writeViewPosition(binding, written.summary, position), ArgumentError);
    }
    // The column names stay under the 256 limit at no more than 206 characters, so the shape is
    // valid and size alone is at fault. Names by themselves come to over 5000 × 200 = 1,000,000
    // characters, and the refusal has a message different from that for a bad shape.
    Json huge = parseJson(u"{\"version\":1,\"active_column\":\"c1\",\"columns\":{}}"_s);
    for (int i = 0; i < 5000; ++i)
        huge["columns"][QStringLiteral("c%1-").arg(i).append(QString(200, u'x')).toStdString()] =
            parseJson(columnWith(u"null"_s));
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.writeViewPosition(binding, written.summary, huge); }),
              u"Not görünüm konumu çok büyük."_s);
}

} // namespace
} // namespace orvel
