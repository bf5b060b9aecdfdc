/*
 * Checks how a pending restore is recorded in a small JSON file beside the database and how that
 * file is judged when read back. The first test follows the normal path: nothing to read, write,
 * compare, remove, nothing again. Two tests work on objects in memory and settle which values
 * identify an operation and its owning process. The last one places hand-written files where
 * RestoreIntent::read() looks for them and expects each damaged one to raise an error instead of
 * passing for an absent record.
 */
#include "core/database/restore/restore_intent.h"

#include "core/errors/errors.h"
#include "core/database/database_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace orvel {
namespace {

using testing::DataDirectory;
using testing::thrownMessage;

// Both values have the length and lower-case hex digits that read() accepts: 64 for the digest, 32
// for the token. The upper-case digest case below relies on 'a' being a letter, since digits would
// not change.
const QString kDigest = QString(64, QLatin1Char('a'));
const QString kToken = QString(32, QLatin1Char('b'));

// The file is closed by its destructor, so the text is on disk when the caller reads it. A failed
// ASSERT leaves only this helper, not the calling test.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(RestoreIntentTest, WritesCompactJsonThatReadsBackAsTheSameOperation)
{
    DataDirectory dir;
    const RestoreIntent intent(dir.databasePath(), QStringLiteral("orvel-pre-restore-20261215-073500-000001.sqlite"),
                               kDigest, QStringLiteral("1765784100000001"), 4242, kToken);
    EXPECT_FALSE(RestoreIntent::read(dir.databasePath()).has_value());
    intent.write();

    QFile file(RestoreIntent::filePath(dir.databasePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("{\"version\":1,\"backup\":\"orvel-pre-restore-20261215-073500-000001.sqlite\","
                         "\"sha256\":\"") + kDigest.toLatin1()
                  + "\",\"nonce\":\"1765784100000001\",\"ownerPid\":4242,\"ownerToken\":\""
                  + kToken.toLatin1() + "\"}");
    // Lists files but not directories, so a temporary file left behind by write() would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orvel.sqlite.restore-intent.json")});

    const auto read = RestoreIntent::read(dir.databasePath());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->sameOperation(intent));
    EXPECT_EQ(read->backupPath(),
              QDir(dir.path()).filePath(QStringLiteral("backups/orvel-pre-restore-20261215-073500-000001.sqlite")));

    RestoreIntent::remove(dir.databasePath());
    EXPECT_FALSE(RestoreIntent::read(dir.databasePath()).has_value());
}

TEST(RestoreIntentTest, SameOperationIgnoresThePathButNotTheOwner)
{
    const QString backup = QStringLiteral("orvel-pre-restore-1.sqlite");
    const RestoreIntent base(QStringLiteral("/a/orvel.sqlite"), backup, kDigest, QStringLiteral("7"), 10, kToken);
    EXPECT_TRUE(base.sameOperation(RestoreIntent(QStringLiteral("/b/other.sqlite"), backup, kDigest,
                                                 QStringLiteral("7"), 10, kToken)));
    // From here each comparison keeps the path and changes one value: first the nonce, then the
    // process id, then the token.
    EXPECT_FALSE(base.sameOperation(RestoreIntent(QStringLiteral("/a/orvel.sqlite"), backup, kDigest,
                                                  QStringLiteral("8"), 10, kToken)));
    EXPECT_FALSE(base.sameOperation(RestoreIntent(QStringLiteral("/a/orvel.sqlite"), backup, kDigest,
                                                  QStringLiteral("7"), 11, kToken)));
    EXPECT_FALSE(base.sameOperation(RestoreIntent(QStringLiteral("/a/orvel.sqlite"), backup, kDigest,
                                                  QStringLiteral("7"), 10, QString(32, QLatin1Char('c')))));
}

TEST(RestoreIntentTest, OwnershipNeedsThisProcessTokenNotJustItsId)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // Holds the real process id constant, so that the token alone decides the answers below.
    const auto intent = [&](const QString &token) {
        return RestoreIntent(QStringLiteral("/a/orvel.sqlite"), QStringLiteral("orvel-pre-restore-1.sqlite"),
                             kDigest, QStringLiteral("7"), pid, token);
    };
    EXPECT_TRUE(intent(RestoreIntent::processToken()).isOwnedByThisProcess());
    // A crashed process whose id the current one happens to reuse.
    EXPECT_FALSE(intent(kToken).isOwnedByThisProcess());
    // A record without a token reads back with an empty one, and that must not count as ours even
    // when the id matches.
    EXPECT_FALSE(intent(QString()).isOwnedByThisProcess());
}

TEST(RestoreIntentTest, RefusesFilesOfTheWrongSizeShapeOrValues)
{
    // The members that most cases share, without version and ownerPid, so that a case can spoil
    // one of those two and keep the rest valid.
    const QByteArray good = "\"backup\":\"orvel-pre-restore-1.sqlite\",\"sha256\":\"" + kDigest.toLatin1()
                          + "\",\"nonce\":\"7\"";
    struct Case {
        const char *name;
        QByteArray text;
    };
    // The records leave out ownerToken, which is allowed, so a refusal comes from the named defect
    // and not from the missing token.
    const std::vector<Case> cases = {
        {"upper-case extension", "{\"version\":1,\"backup\":\"orvel-pre-restore-1.SQLITE\",\"sha256\":\""
                                     + kDigest.toLatin1() + "\",\"nonce\":\"7\",\"ownerPid\":1}"},
        {"upper-case digest", "{\"version\":1,\"backup\":\"orvel-pre-restore-1.sqlite\",\"sha256\":\""
                                  + kDigest.toUpper().toLatin1() + "\",\"nonce\":\"7\",\"ownerPid\":1}"},
        {"version as text", "{\"version\":\"1\"," + good + ",\"ownerPid\":1}"},
        {"version 2", "{\"version\":2," + good + ",\"ownerPid\":1}"},
        {"owner id 0", "{\"version\":1," + good + ",\"ownerPid\":0}"},
        {"owner id real", "{\"version\":1," + good + ",\"ownerPid\":1.5}"},
        {"owner id missing", "{\"version\":1," + good + "}"},
        {"nonce not digits", "{\"version\":1,\"backup\":\"orvel-pre-restore-1.sqlite\",\"sha256\":\""
                                 + kDigest.toLatin1() + "\",\"nonce\":\"7a\",\"ownerPid\":1}"},
        {"backup with a directory", "{\"version\":1,\"backup\":\"x/orvel-pre-restore-1.sqlite\",\"sha256\":\""
                                        + kDigest.toLatin1() + "\",\"nonce\":\"7\",\"ownerPid\":1}"},
        {"token not hex", "{\"version\":1," + good + ",\"ownerPid\":1,\"ownerToken\":\"xyz\"}"},
        {"not an object", "[1]"},
    };
    for (const Case &c : cases) {
        // A new directory for each case, so no record is left over from the previous one.
        DataDirectory dir;
        writeText(RestoreIntent::filePath(dir.databasePath()), c.text);
        EXPECT_EQ(thrownMessage<StateError>([&] { RestoreIntent::read(dir.databasePath()); }),
                  QStringLiteral("Geri yükleme işlem kaydı doğrulanamadı."))
            << c.name;
    }

    DataDirectory dir;
    const QByteArray valid = "{\"version\":1," + good + ",\"ownerPid\":1,\"pad\":\"";
    // Fills the record to 2049 bytes, one above the accepted size. The 2 stands for the closing
    // quote and brace, which keep the JSON valid, so size is the only ground for refusal.
    const QByteArray padded = valid + QByteArray(2049 - valid.size() - 2, 'x') + "\"}";
    ASSERT_EQ(padded.size(), 2049);
    writeText(RestoreIntent::filePath(dir.databasePath()), padded);
    EXPECT_EQ(thrownMessage<StateError>([&] { RestoreIntent::read(dir.databasePath()); }),
              QStringLiteral("Geri yükleme işlem kaydı doğrulanamadı."));
    // One byte less is read, the unknown member ignored, a missing token accepted.
    writeText(RestoreIntent::filePath(dir.databasePath()), padded.left(2046) + "\"}");
    const auto read = RestoreIntent::read(dir.databasePath());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ownerPid(), 1);
    EXPECT_TRUE(read->ownerToken().isEmpty());

    // Text that does not parse raises FormatError, while JSON that parses but has wrong contents
    // raises the StateError checked above.
    writeText(RestoreIntent::filePath(dir.databasePath()), "{not json");
    EXPECT_THROW(RestoreIntent::read(dir.databasePath()), FormatError);
}

} // namespace
} // namespace orvel
