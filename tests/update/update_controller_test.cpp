#include "update/update_controller.h"
#include "update/update_download_folder.h"
#include "update/update_transfer.h"

#include "core/platform/curl_http_client.h"
#include "core/utils/json.h"
#include "core/utils/worker_pool.h"
#include "support/sync_server/sync_test_server.h"
#include "process_events_until.h"
#include "scoped_environment_variable.h"
#include "update/update_test_publisher.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orvel::update_controller_test {

const std::string kManifestPath = "/windows/update.json";
const std::string kInstallerPath = "/orvel/releases/OrvelSetup-0.4.1.exe";

// A user other than the one running the tests.
uid_t anotherUser() { return ::geteuid() + 4242; }

testing::ScriptedAnswer serving(int status, std::string body)
{
    testing::ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.times = -1;
    return answer;
}

// Installed 0.4.0+26, a release 0.4.1 on the tests' HTTPS server, the download directory in a
// temporary folder of the test, and a stub installer that writes down its arguments.
class UpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(appDirectory));
        publish(installer, publisher.sign(installer));
    }
    void TearDown() override
    {
        controller.reset();
        workers.waitForDone();
    }
    QString installerUrl() const { return server.baseUrl() + QString::fromStdString(kInstallerPath); }
    // The release of `bytes`; its signature file answers 404 when there is no `signature`.
    void publish(const QByteArray &bytes, const std::optional<QByteArray> &signature, const QString &digest = {})
    {
        Json manifest = Json::object();
        manifest["schema_version"] = 1;
        manifest["channel"] = "stable";
        manifest["latest_version"] = "0.4.1";
        manifest["minimum_supported_version"] = "0.3.0";
        manifest["mandatory"] = false;
        manifest["published_at"] = "2026-12-01T10:00:00Z";
        manifest["release_notes"] = Json::array({"Daha hızlı eşitleme", "Yeni ayarlar sayfası"});
        Json file = Json::object();
        file["url"] = installerUrl().toStdString();
        file["sha256"] = (digest.isEmpty() ? QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
                                            : digest)
                             .toStdString();
        file["size_bytes"] = bytes.size();
        manifest["installer"] = file;
        server.clearScripts();
        server.script("GET", kManifestPath, serving(200, writeJsonUtf8(manifest)));
        server.script("GET", kInstallerPath, serving(200, bytes.toStdString()));
        server.script("GET", kInstallerPath + ".sig",
                      signature ? serving(200, signature->toStdString()) : serving(404, ""));
    }
    UpdateController &start(QByteArray key)
    {
        UpdateEnvironment environment{
            .config = UpdateConfig::forManifest(server.baseUrl() + QString::fromStdString(kManifestPath), key),
            .makeClient = [this]() -> std::shared_ptr<HttpClient> {
                return std::make_shared<CurlHttpClient>(HttpClientOptions{.extraCaCertificates = server.certificatePem()});
            },
            .installed = SemanticVersion::parse(u"0.4.0+26"_s),
            .appDirectory = appDirectory,
            .handOver = [this](const UpdateEnvironment::StartInstaller &startInstaller) {
                if (beforeStart)
                    beforeStart();
                startInstaller();
                ++handedOver;
            }};
        controller = std::make_unique<UpdateController>(std::move(environment), workers);
        return *controller;
    }
    // The handover keeps the controller busy: the program is about to end.
    bool settlesIn(UpdateStatus status)
    {
        return testing::processEventsUntil(
            [&] {
                return (!controller->isBusy() || status == UpdateStatus::installing)
                       && controller->state().status == status;
            },
            20000);
    }
    // Asks for the release and its installation, until it has settled as `status`.
    bool installs(UpdateStatus status)
    {
        controller->check(true);
        if (!settlesIn(UpdateStatus::updateAvailable))
            return false;
        controller->downloadAndInstall();
        return settlesIn(status);
    }
    // The folder the program downloads into, in the temporary directory of the moment.
    static QString updatesDirectory() { return updateDownloadDirectory(); }
    static QString installedFile() { return QDir(updatesDirectory()).filePath(u"OrvelSetup-0.4.1.exe"_s); }
    static QStringList downloadedFiles() { return QDir(updatesDirectory()).entryList(QDir::Files); }
    // The user's text of a failed step, for the message of a failed expectation.
    std::string failureText() const
    {
        const auto &failure = controller->state().failure;
        return failure ? failure->message.toStdString() : std::string();
    }
    // The arguments the stub installer was started with, once it has run.
    QStringList recordedArguments() const
    {
        if (!testing::processEventsUntil([&] { return QFile::exists(record); }, 10000))
            return {u"the installer did not run"_s};
        QFile lines(record);
        if (!lines.open(QIODevice::ReadOnly))
            return {lines.errorString()};
        return QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList expectedArguments() const
    {
        return {u"/VERYSILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s, u"/CLOSEAPPLICATIONS"_s,
                u"/UPDATE"_s,     u"/DIR="_s + appDirectory};
    }

    QTemporaryDir scratch;
    testing::ScopedEnvironmentVariable temporary{"TMPDIR", scratch.path().toLocal8Bit()};
    const QString appDirectory = scratch.filePath(u"Program Files/Orvel App"_s);
    const QString record = scratch.filePath(u"arguments.txt"_s);
    testing::ScopedEnvironmentVariable recordTo{"ORVEL_STUB_RECORD", record.toLocal8Bit()};
    // Writes each argument on a line of its own.
    const QByteArray installer = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ORVEL_STUB_RECORD.tmp\"\n"
                                 "mv \"$ORVEL_STUB_RECORD.tmp\" \"$ORVEL_STUB_RECORD\"\n";
    QTemporaryDir serverFiles;
    testing::SyncTestServer server{serverFiles.path()};
    testing::UpdateTestPublisher publisher;
    WorkerPool workers;
    std::unique_ptr<UpdateController> controller;
    int handedOver = 0;
    // Runs in the handover, between the installer's verification and its start.
    std::function<void()> beforeStart;
};


TEST_F(UpdateControllerTest, FindsTheReleaseDownloadsVerifiesAndStartsTheInstallerOverTheInstallation)
{
    UpdateController &updates = start(publisher.publicKeyPem());
    updates.check(true);
    ASSERT_TRUE(settlesIn(UpdateStatus::updateAvailable));
    EXPECT_EQ(updates.state().manifest->latestVersion.toString(), u"0.4.1"_s);
    EXPECT_EQ(updates.state().manifest->releaseNotes.size(), 2);

    updates.downloadAndInstall();
    ASSERT_TRUE(settlesIn(UpdateStatus::installing));
    EXPECT_EQ(updates.state().installerPath, installedFile());
    EXPECT_EQ(downloadedFiles(), QStringList{u"OrvelSetup-0.4.1.exe"_s}) << "no partial file is left";
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(recordedArguments(), expectedArguments());
}

TEST_F(UpdateControllerTest, AnInstallerThatFailsItsDigestOrSignatureIsDeletedAndNeverStarted)
{
    const struct {
        const char *name;
        std::optional<QByteArray> signature;
        QString digest;
    } cases[] = {
        {"wrong digest", publisher.sign(installer), QString(64, u'0')},
        {"wrong signature", testing::UpdateTestPublisher().sign(installer), QString()},
        {"no signature", QByteArray(), QString()},
        {"signature not found", std::nullopt, QString()},
    };
    UpdateController &updates = start(publisher.publicKeyPem());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        publish(installer, c.signature, c.digest);
        updates.check(true);
        ASSERT_TRUE(settlesIn(UpdateStatus::updateAvailable));
        updates.downloadAndInstall();
        ASSERT_TRUE(settlesIn(UpdateStatus::failed));
        if (c.signature) {
            EXPECT_EQ(updates.state().failure->message, u"Güncelleme dosyası doğrulanamadı."_s);
            EXPECT_EQ(updates.state().failure->code, UpdateFailureCode::integrityMismatch);
        }
        EXPECT_TRUE(updates.state().manifest) << "a failed installation keeps the manifest";
        EXPECT_TRUE(downloadedFiles().isEmpty());
    }
    EXPECT_EQ(handedOver, 0);
}

// Another writer that puts other bytes at the installer's path after it was verified, before
// the program hands over to it, runs nothing: the installer is verified again from a copy
// nobody can change, which is what starts, and the changed file is deleted.
TEST_F(UpdateControllerTest, AnInstallerChangedAfterItsVerificationNeverRuns)
{
    const QString swapped = scratch.filePath(u"swapped-ran"_s);
    const QByteArray replacement = "#!/bin/sh\ntouch '" + swapped.toUtf8() + "'\n";
    const struct {
        const char *name;
        std::function<void()> swap;
    } cases[] = {
        {"renamed over it",
         [&] {
             QFile other(installedFile() + u".other"_s);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write(replacement);
             other.close();
             ASSERT_EQ(std::rename(QFile::encodeName(other.fileName()).constData(),
                                   QFile::encodeName(installedFile()).constData()),
                       0);
         }},
        {"written into it",
         [&] {
             QFile same(installedFile());
             ASSERT_TRUE(same.open(QIODevice::WriteOnly | QIODevice::Truncate));
             same.write(replacement);
         }},
    };
    UpdateController &updates = start(publisher.publicKeyPem());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        beforeStart = c.swap;
        ASSERT_TRUE(installs(UpdateStatus::failed));
        EXPECT_EQ(updates.state().failure->code, UpdateFailureCode::integrityMismatch);
        EXPECT_TRUE(downloadedFiles().isEmpty()) << "the changed file is deleted";
        EXPECT_FALSE(testing::processEventsUntil([&] { return QFile::exists(swapped) || QFile::exists(record); }, 300));
    }
}

// The temporary directory is every user's: a folder of the fixed name "orvel-updates" made
// there first by another user, or left open to others by an earlier run, stops no update. The
// installer is downloaded into a folder of the user's alone of a name nobody could take first,
// verified and started; the folder found there is left as it was.
TEST_F(UpdateControllerTest, AFolderMadeFirstInTheTemporaryDirectoryStopsNoUpdate)
{
    const struct {
        const char *name;
        uid_t owner;
        mode_t mode;
    } cases[] = {
        {"another user's", anotherUser(), 0700},
        {"the user's own, left open by an earlier run", ::geteuid(), 0755},
    };
    int installed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A temporary directory for each case: the program keeps its folder for the run.
        const QString temporaryDirectory = scratch.filePath(QString::number(&c - cases));
        ASSERT_TRUE(QDir().mkpath(temporaryDirectory));
        testing::ScopedEnvironmentVariable ownTemporary{"TMPDIR", temporaryDirectory.toLocal8Bit()};
        const QString taken = QDir(temporaryDirectory).filePath(u"orvel-updates"_s);
        const QByteArray takenName = QFile::encodeName(taken);
        ASSERT_TRUE(QDir().mkdir(taken));
        ASSERT_EQ(::chmod(takenName.constData(), c.mode), 0);
        if (c.owner != ::geteuid() && ::chown(takenName.constData(), c.owner, gid_t(-1)) != 0) {
            ASSERT_NE(::geteuid(), 0u);
            std::printf("only the superuser can give a folder to another user: \"%s\" is not shown\n", c.name);
            continue;
        }
        QFile::remove(record);

        start(publisher.publicKeyPem());
        ASSERT_TRUE(installs(UpdateStatus::installing)) << failureText();
        ++installed;
        EXPECT_EQ(recordedArguments(), expectedArguments()) << "the genuine installer ran";
        const QString used = QFileInfo(*controller->state().installerPath).absolutePath();
        EXPECT_EQ(used, updatesDirectory());
        EXPECT_EQ(QFileInfo(used).absolutePath(), temporaryDirectory);
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(used).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, ::geteuid());
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        ASSERT_EQ(::lstat(takenName.constData(), &status), 0);
        EXPECT_EQ(status.st_uid, c.owner) << "the folder found is left as it was";
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_TRUE(QDir(taken).isEmpty());
    }
    EXPECT_EQ(handedOver, installed);
    EXPECT_GE(installed, 1);
}

// The download folder stays the user's alone: once it is open to others, a link or another
// user's, the finished installer in it is not taken; the next update is downloaded afresh into
// a new folder and runs.
TEST_F(UpdateControllerTest, ADownloadFolderThatIsNoLongerTheUsersAloneIsLeftForANewOne)
{
    const QString elsewhere = scratch.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkdir(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto withMode = [](mode_t mode) {
        return [mode](const QString &folder) { return ::chmod(QFile::encodeName(folder).constData(), mode) == 0; };
    };
    // Each spoils the folder; false when it cannot here.
    const struct {
        const char *name;
        std::function<bool(const QString &)> spoil;
    } cases[] = {
        {"open to all", withMode(0777)},
        {"readable by others", withMode(0755)},
        {"a link to a private folder",
         [&](const QString &folder) { return QDir(folder).removeRecursively() && QFile::link(elsewhere, folder); }},
        // Only the superuser can give a folder to another user.
        {"another user's",
         [](const QString &folder) {
             return ::chown(QFile::encodeName(folder).constData(), anotherUser(), gid_t(-1)) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(publisher.publicKeyPem());
        ASSERT_TRUE(installs(UpdateStatus::installing)) << failureText();
        EXPECT_EQ(recordedArguments(), expectedArguments());
        const QString spoilt = QFileInfo(*controller->state().installerPath).absolutePath();
        if (!c.spoil(spoilt)) {
            ASSERT_NE(::geteuid(), 0u) << "the superuser spoils it in every way";
            std::printf("\"%s\" cannot be shown by this user\n", c.name);
            continue;
        }
        QFile::remove(record);
        server.clearRequests();

        start(publisher.publicKeyPem());
        ASSERT_TRUE(installs(UpdateStatus::installing)) << failureText();
        EXPECT_EQ(recordedArguments(), expectedArguments());
        EXPECT_NE(QFileInfo(*controller->state().installerPath).absolutePath(), spoilt);
        const std::vector<testing::RecordedRequest> requests = server.requests();
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                                [](const testing::RecordedRequest &request) { return request.path == kInstallerPath; }))
            << "downloaded afresh";
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
}

TEST_F(UpdateControllerTest, FailuresAreToldByTheirCodeAndABuildWithoutAKeyInstallsNothing)
{
    const struct {
        const char *name;
        testing::ScriptedAnswer answer;
        QString message;
    } cases[] = {
        {"redirect", serving(301, ""), u"Güncelleme sunucusuna şu anda ulaşılamıyor."_s},
        {"not found", serving(404, ""), u"Güncelleme sunucusuna şu anda ulaşılamıyor."_s},
        {"not JSON", serving(200, "{"), u"Güncelleme bilgisi geçersiz olduğu için işlem durduruldu."_s},
        {"schema 2", serving(200, R"({"schema_version":2})"), u"Güncelleme bilgisi geçersiz olduğu için işlem durduruldu."_s},
    };
    UpdateController &updates = start(QByteArray());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        server.script("GET", kManifestPath, c.answer);
        updates.check(true);
        ASSERT_TRUE(settlesIn(UpdateStatus::failed));
        EXPECT_EQ(updates.state().failure->message, c.message);
    }

    // An automatic check fails silently, and only the first one runs.
    updates.check();
    ASSERT_TRUE(settlesIn(UpdateStatus::idle));
    EXPECT_TRUE(updates.state().failure);
    server.clearRequests();
    updates.check();
    EXPECT_FALSE(updates.isBusy());
    EXPECT_TRUE(server.requests().empty());

    publish(installer, publisher.sign(installer));
    updates.check(true);
    ASSERT_TRUE(settlesIn(UpdateStatus::updateAvailable));
    EXPECT_FALSE(updates.canInstall());
    updates.downloadAndInstall();
    EXPECT_EQ(updates.state().status, UpdateStatus::updateAvailable) << "no key, no installation";
    EXPECT_FALSE(updates.isBusy());
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

} // namespace orvel::update_controller_test
