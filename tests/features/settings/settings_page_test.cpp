/*
 * Shows the settings page in a window and checks what a user would see when backing up the
 * database, turning down a restore, resizing the page and switching usage statistics. Page tests
 * build a SettingsHarness, which puts a test database and fake environment into a
 * ProviderContainer and answers the page's two file dialogs itself. Slow work is awaited by
 * running the event loop until a condition holds, so a test clicks, waits for a visible state and
 * then asserts. The dialog and snack bar callbacks capture the harness, so it has to stay in place
 * while its window lives. The size limit for backups is checked without a page.
 */
#include "features/settings/settings_backup.h"
#include "features/settings/settings_page.h"
#include "features/shared/onboarding/telemetry_consent_dialog.h"
#include "providers/telemetry/telemetry_providers.h"

#include "core/database/files/database_checks.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/platform/in_memory_save_file_dialog.h"
#include "data/planner_test_database.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/provider_test_support.h"
#include "core/platform/curl_http_client.h"
#include "core/platform/in_memory_secure_storage.h"
#include "support/sync_server/sync_test_server.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_events_until.h"
#include "scoped_environment_variable.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Lists the directories by name. On Unix QDir::temp() reads TMPDIR at each call, so a test that
// points the variable at its own folder sees no directories left by other runs.
QStringList leftBackupDirectories()
{
    return QDir::temp().entryList({u"orvel-backup-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The page over a fresh schema-91 file with the network off, the save dialog answered by the
// test and the open dialog answering with `picked`; `extra` binds what a test needs besides.
struct SettingsHarness : testing::FakeFocusTimerEnvironment {
    // Declared ahead of the window so that the theme is in force before the widgets are built and
    // is given up only after they are gone.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    // Set in the initializer list, so the variable already has its value when the constructor body
    // builds the container and the page.
    testing::ScopedEnvironmentVariable network;
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<InMemorySaveFileDialog> saver = std::make_shared<InMemorySaveFileDialog>();
    // Read when the page asks, so a test may change it between two clicks. An empty value plays
    // the user closing the dialog without a choice.
    std::optional<QString> picked;
    // Counts the requests for a file, including those answered with nothing, which tells a restore
    // that asked from one that never started.
    int openAsked = 0;
    // A plain pointer that is not deleted here: the page sits in the window's widget tree and goes
    // with it.
    SettingsPage *page = nullptr;
    std::unique_ptr<QWidget> window;

    // The defaults give a wide page with the network off; std::nullopt as the second argument is
    // how the tests ask for the network being on.
    explicit SettingsHarness(QSize size = {1100, 800}, std::optional<QByteArray> disableNetwork = QByteArray("1"),
                             std::vector<ProviderBinding> extra = {})
        : FakeFocusTimerEnvironment(Instant::local(2025, 1, 8, 12, 0)), network("ORVEL_DISABLE_NETWORK", disableNetwork)
    {
        // The bindings are collected before the container is built, since the page reads its
        // providers from that container as soon as it is constructed.
        extra.push_back(appDatabaseBinding(files.database()));
        extra.push_back(binding());
        container = std::make_unique<ProviderContainer>(extra);
        // Each save request gets the same in-memory dialog, so its list of requests grows over
        // several clicks. The open request is answered before the callback returns, so no events
        // need to run for the choice to arrive.
        page = new SettingsPage(*container,
                                {.saveOver = [this](QWidget *) -> std::shared_ptr<SaveFileDialog> { return saver; },
                                 .openBackup = [this](QWidget *, const QString &,
                                                      std::function<void(std::optional<QString>)> answer) {
                                     ++openAsked;
                                     answer(picked);
                                 }});
        window = testing::showInWindow(page, size);
        // Instead of starting a timer, the callback keeps the duration and the expiry function. A
        // message therefore stays until the test expires it, and no check depends on real time
        // passing.
        SnackBarOverlay::install(window.get(), [this](std::chrono::milliseconds duration, std::function<void()> expire) {
            durations.push_back(duration);
            expiries.push_back(std::move(expire));
        });
        testing::settle();
    }
    // Filled by the snack bar callback, in the order the messages were shown. They are destroyed
    // before the window member, which is harmless only because the destructor has already reset
    // the window by then.
    std::vector<std::chrono::milliseconds> durations;
    std::vector<std::function<void()>> expiries;
    // Lets the messages on screen run out.
    void expireMessages()
    {
        // The list is emptied before the first call. An expiry that brings up another message may
        // then add its own callback without changing the vector being walked, and none is run
        // twice.
        for (const auto &expire : std::exchange(expiries, {}))
            expire();
    }
    // The order matters: the page was given a reference to the container, so the window goes
    // first, pending events run while the container still exists, and the container goes before
    // the database it was bound to.
    ~SettingsHarness()
    {
        window.reset();
        testing::settle();
        container.reset();
    }
    // Returns null for a name that is not in the window; several tests rely on that to check that
    // a card or row is absent.
    template <class W = QWidget>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    // The button must exist. On a disabled one QAbstractButton::click() does nothing, so a test
    // that needs the action waits for the button to be enabled.
    void click(const QString &name) { find<QAbstractButton>(name)->click(); }
    // The tests read an empty string as no message on screen.
    QString message() const { return SnackBarOverlay::of(page).currentMessage(); }
    // Judged by the button alone, which the page disables while a backup runs.
    bool backupIdle() const { return find<QAbstractButton>(u"settings-backup"_s)->isEnabled(); }
};

// The limit is inclusive: a file of exactly kBackupTransferLimit bytes passes and one with a
// single byte more throws a StateError.
TEST(SettingsBackup, TheTransferLimitLetsExactly256MiBThrough)
{
    QTemporaryDir directory;
    // The size serves as the file name, so the two calls make two files. The QFile closes at the
    // end of the lambda, before the path reaches the check.
    const auto sized = [&](qint64 size) {
        const QString path = directory.filePath(QString::number(size));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size)); // sparse: no bytes written
        return path;
    };
    EXPECT_NO_THROW(checkBackupTransferSize(sized(kBackupTransferLimit)));
    // Written as try and catch because the message is compared too. ADD_FAILURE covers the case
    // where nothing is thrown at all.
    try {
        checkBackupTransferSize(sized(kBackupTransferLimit + 1));
        ADD_FAILURE() << "one byte over the limit passed";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Yedek dosyası güvenli aktarım sınırını aşıyor."_s);
    }
}

// Saved, cancelled and failed: each tells what happened (or nothing), the copy is sound, no
// temporary directory is left and the button works again.
TEST(SettingsPage, BacksUpAVerifiedCopyThroughTheSaveDialog)
{
    SettingsHarness h;
    // A temporary folder of its own for the backup (after the harness has made its database): the
    // same test under another zone backs up at the same time.
    QTemporaryDir temp;
    testing::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.path().toLocal8Bit());
    // Asserted empty, so each later comparison with it means that no backup directory is left, not
    // merely that none was added.
    const QStringList before = leftBackupDirectories();
    ASSERT_TRUE(before.isEmpty());
    // The row goes in before the backup starts; finding it in the copy shows that live data was
    // copied and not just an empty schema.
    h.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'kept')"_s);

    h.click(u"settings-backup"_s);
    // Read before any event runs, so the button has to be disabled within the click itself;
    // otherwise a second click could start another backup.
    EXPECT_FALSE(h.backupIdle());
    ASSERT_TRUE(testing::processEventsUntil([&] { return h.saver->isAsking(); }, 30000));
    const auto &request = h.saver->requests().back();
    EXPECT_EQ(request.title, u"Veritabanı yedeğini kaydet"_s);
    EXPECT_TRUE(request.suggestedName.startsWith(u"orvel-backup-"_s) && request.suggestedName.endsWith(u".sqlite"_s));
    EXPECT_EQ(leftBackupDirectories(), before) << "the temporary copy is gone before the dialog asks";
    QTemporaryDir out;
    const QString saved = out.filePath(u"saved.sqlite"_s);
    // The in-memory dialog keeps the saved bytes under the chosen path and writes no file. The
    // test puts them on disk itself because SqlConnection opens a path.
    h.saver->choose(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(h.saver->files().value(saved));
    file.close();
    {
        // Both checks are needed: the integrity check shows the database is sound, the marker
        // shows it holds the right content. The inner block ends the connection before the folder
        // is removed.
        SqlConnection copy = SqlConnection::open(saved);
        EXPECT_TRUE(integrityOk(copy));
        EXPECT_EQ(firstValueText(copy.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s)), u"kept"_s);
        copy.close();
    }
    EXPECT_EQ(h.message(), u"Veritabanı yedeği kaydedildi."_s);
    // Comparing the whole vector also shows that exactly one message was put up so far, for 4000
    // milliseconds.
    EXPECT_EQ(h.durations, std::vector{std::chrono::milliseconds(4000)});
    EXPECT_TRUE(h.backupIdle());

    // Cancelling is the user's own choice and stays silent, while a failure shows a general hint.
    // The exception's own text, "disk", must not reach the screen.
    const struct {
        const char *name;
        std::function<void(InMemorySaveFileDialog &)> answer;
        QString shown;
    } endings[] = {
        {"cancelled", [](InMemorySaveFileDialog &d) { d.cancel(); }, QString()},
        {"failed", [](InMemorySaveFileDialog &d) { d.fail(std::make_exception_ptr(StateError(u"disk"_s))); },
         u"Yedek alınamadı. Dosya yolu, izin veya disk alanını kontrol edin."_s},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.name);
        // Without this the success message of the first backup would still be up, and the
        // cancelled case, which expects an empty text, would fail.
        h.expireMessages();
        h.click(u"settings-backup"_s);
        ASSERT_TRUE(testing::processEventsUntil([&] { return h.saver->isAsking(); }, 30000));
        ending.answer(*h.saver);
        EXPECT_EQ(h.message(), ending.shown);
        EXPECT_TRUE(h.backupIdle());
        EXPECT_EQ(leftBackupDirectories(), before);
    }
}

// Three ways for a restore to end before it touches the data: the question is declined, no file is
// picked, or a backup is already running.
TEST(SettingsPage, ARestoreDeclinedOrStartedDuringABackupChangesNothing)
{
    SettingsHarness h;
    h.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'live')"_s);
    QTemporaryDir out;
    const QString backup = out.filePath(u"picked.sqlite"_s);
    // The copy holds 'live' and the database is changed to 'changed' afterwards, so a restore that
    // ran by mistake would show up as the value going back to 'live'.
    h.files.database().createConsistentBackup(backup);
    h.files.execute(u"UPDATE app_settings SET value = 'changed' WHERE key = 'test.marker'"_s);
    h.picked = backup;

    h.click(u"settings-restore"_s);
    QDialog *question = nullptr;
    // The predicate also stores the pointer it finds, so the dialog can be used after the wait.
    // Existence is not enough, as the dialog must be on screen to be answered.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return (question = h.window->findChild<QDialog *>(u"settings-restore-confirm-dialog"_s)) && question->isVisible();
    }, 5000));
    EXPECT_FALSE(h.find<QAbstractButton>(u"settings-restore"_s)->isEnabled());
    question->findChild<QAbstractButton *>(u"settings-restore-confirm-cancel"_s)->click();
    testing::settle();
    EXPECT_EQ(h.files.value(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s), SqlValue(u"changed"_s));
    EXPECT_EQ(h.message(), QString());
    EXPECT_TRUE(h.find<QAbstractButton>(u"settings-restore"_s)->isEnabled());

    // Nothing picked: no question at all.
    h.picked.reset();
    h.click(u"settings-restore"_s);
    testing::settle();
    // The dialog declined above may still exist as a hidden child, so visibility is checked rather
    // than absence.
    for (const QDialog *shown : h.window->findChildren<QDialog *>(u"settings-restore-confirm-dialog"_s))
        EXPECT_FALSE(shown->isVisible());
    // One request for each of the two clicks: the second did ask for a file, and stopped because
    // none was picked.
    EXPECT_EQ(h.openAsked, 2);

    // While a backup runs the restore does not start.
    const int asked = h.openAsked;
    h.click(u"settings-backup"_s);
    h.find<QAbstractButton>(u"settings-restore"_s)->click();
    EXPECT_EQ(h.openAsked, asked);
    // The backup is taken to its end before the harness goes, so no copy is still being made while
    // the database is torn down.
    ASSERT_TRUE(testing::processEventsUntil([&] { return h.saver->isAsking(); }, 30000));
    h.saver->cancel();
}

// The boundary belongs to the wide layout: 979 stacks the cards and 980 puts them side by side.
// The real page is then built once on either side of it.
TEST(SettingsPage, TheCardsStandSideBySideFrom980Pixels)
{
    EXPECT_FALSE(settingsCardsSideBySide(979));
    EXPECT_TRUE(settingsCardsSideBySide(980));
    for (const int width : {1100, 800}) {
        SCOPED_TRACE(width);
        SettingsHarness h({width, 760});
        const QWidget *preferences = h.find(u"settings-preferences-card"_s);
        const QWidget *storage = h.find(u"settings-storage-card"_s);
        // Both corners are mapped to the window, which makes them comparable even when the cards
        // have different parents.
        const QPoint p = preferences->mapTo(h.window.get(), QPoint());
        const QPoint s = storage->mapTo(h.window.get(), QPoint());
        // Side by side means the same top edge, equal widths and a real gap, since the comparison
        // is strict. The narrow case asks for the same left edge with storage below.
        if (width == 1100) {
            EXPECT_EQ(p.y(), s.y());
            EXPECT_LT(p.x() + preferences->width(), s.x());
            EXPECT_EQ(preferences->width(), storage->width());
        } else {
            EXPECT_EQ(p.x(), s.x());
            EXPECT_LT(p.y() + preferences->height(), s.y());
        }
        EXPECT_EQ(h.find(u"settings-usage-row"_s), nullptr) << "no usage statistics with the network off";
        EXPECT_TRUE(testing::saveScreenshot(*h.window, u"settings_page_%1"_s.arg(width)));
    }
}

// With the network on the usage statistics row is there; switching it on asks first, and a
// refusal leaves it off and the consent undecided.
TEST(SettingsPage, UsageStatisticsAskBeforeTheyAreSwitchedOn)
{
    SettingsHarness h({1100, 800}, std::nullopt);
    auto *usage = h.find<QAbstractButton>(u"settings-usage-switch"_s);
    ASSERT_TRUE(usage);
    // Taken from the page's own container, so the test watches the same controller that the switch
    // acts on.
    const auto controller = h.container->controller(telemetryControllerProvider);
    ASSERT_TRUE(testing::processEventsUntil([&] { return controller->state() == TelemetryConsentState::undecided; }));
    // A click before this point would be lost, because a disabled button ignores it.
    ASSERT_TRUE(testing::processEventsUntil([&] { return usage->isEnabled(); })) << "usable once the consent is known";
    EXPECT_FALSE(usage->isChecked());

    usage->click();
    QDialog *question = nullptr;
    ASSERT_TRUE(testing::processEventsUntil([&] {
        question = h.window->findChild<QDialog *>(u"telemetry-consent-dialog"_s);
        return question && question->isVisible();
    }));
    EXPECT_FALSE(usage->isChecked()) << "the switch follows the answer, not the click";
    // The cast rests on the object name looked up above; denyButton() exists only on the concrete
    // dialog type.
    static_cast<TelemetryConsentDialog *>(question)->denyButton()->click();
    testing::settle();
    EXPECT_FALSE(usage->isChecked());
    EXPECT_EQ(controller->state(), TelemetryConsentState::undecided) << "a refusal in the dialog stores nothing";
}

// Switching usage statistics off asks the server to delete what it got from this installation.
// When that first attempt fails the request waits for a later one, and the user is told so; a
// server that agrees needs no word.
TEST(SettingsPage, WithdrawingUsageStatisticsSaysWhenTheServerDataCouldNotBeDeleted)
{
    const QString notDeleted = u"Kullanım istatistikleri kapatıldı. Sunucudaki verilerin silinmesi istenemedi; "
                               u"bağlantı kurulunca yeniden istenecek."_s;
    // The flag `told` decides two checks: whether the message appears and whether a deletion
    // request is left in the keyring.
    struct Case {
        const char *label;
        std::optional<testing::ScriptedAnswer> deleteAnswer; // none: the server's own 204
        bool told;
    };
    const std::vector<Case> cases = {
        {"server unreachable", testing::ScriptedAnswer{.drop = testing::ScriptedAnswer::Drop::beforeApplying, .times = -1},
         true},
        {"server error", testing::ScriptedAnswer{.status = 503, .times = -1}, true},
        {"deleted", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The server and its files are new for each case and declared before the harness, so they
        // outlive the page and the client that talks to them.
        QTemporaryDir serverFiles;
        testing::SyncTestServer server{serverFiles.path()};
        if (c.deleteAnswer)
            server.script("DELETE", "/v1/public/telemetry/windows/*", *c.deleteAnswer);
        // The client is given the test server's certificate as an extra authority so that the
        // connection is accepted. The PEM text is copied into the lambda, which then needs nothing
        // from the server object.
        const TelemetryUploadSetup upload{
            .config = {.endpoint = server.baseUrl() + u"/v1/public/telemetry"_s, .appVersion = u"0.4.0+26"_s},
            .makeClient = [pem = server.certificatePem()]() -> std::shared_ptr<HttpClient> {
                return std::make_shared<CurlHttpClient>(HttpClientOptions{.extraCaCertificates = pem});
            }};
        InMemorySecureStorage keyring; // the process's own would carry one case's answers into the next
        SettingsHarness h({1100, 800}, std::nullopt,
                          {telemetryUploadProvider.bind(std::optional(upload)), secureStorageProvider.bind(&keyring)});
        const auto controller = h.container->controller(telemetryControllerProvider);
        // The consent state alone does not tell when the work is over, so the keyring, the
        // deletion and the upload must all have come to rest.
        const auto idle = [&] {
            return !controller->isWaitingForKeyring() && !controller->isDeleting() && !controller->isFlushing();
        };
        ASSERT_TRUE(testing::processEventsUntil([&] { return controller->state() == TelemetryConsentState::undecided; }));
        // Consent is given through the controller because the dialog has its own test; here only
        // the withdrawal matters.
        controller->setConsent(true);
        auto *usage = h.find<QAbstractButton>(u"settings-usage-switch"_s);
        ASSERT_TRUE(testing::processEventsUntil([&] { return idle() && usage->isChecked(); }));

        usage->click();
        ASSERT_TRUE(testing::processEventsUntil(idle, 20000));
        testing::settle();
        EXPECT_FALSE(usage->isChecked());
        EXPECT_EQ(h.message(), c.told ? notDeleted : QString());
        int deletes = 0;
        // Each comparison adds 0 or 1. At least one is asked for rather than exactly one, as a
        // failing request may be sent more than once.
        for (const auto &request : server.requests())
            deletes += request.method == "DELETE";
        EXPECT_GE(deletes, 1) << "the withdrawal asked the server";
        EXPECT_EQ(keyring.read(u"orvel.telemetry.pending_deletion.v2"_s).has_value(), c.told) << "a failed request waits for the next attempt";
    }
}

// The sync card reads the switch trimmed; the usage row follows the program's one network switch,
// which also counts " 1 " as off, so no usage data leaves a run meant to be offline.
TEST(SettingsPage, TheNetworkSwitchDecidesTheSyncCardAndTheUsageRow)
{
    // The padded value is the case of interest: it must count as off for both the card and the
    // row, just as the plain one does.
    const struct {
        std::optional<QByteArray> disableNetwork;
        bool syncCard;
        bool usageRow;
    } cases[] = {{QByteArray("1"), false, false}, {QByteArray(" 1 "), false, false}, {std::nullopt, true, true}};
    for (const auto &c : cases) {
        SettingsHarness h({1100, 800}, c.disableNetwork);
        // The quotes make the blanks of " 1 " visible in a failure report.
        const std::string label = c.disableNetwork ? "'" + c.disableNetwork->toStdString() + "'" : "unset";
        EXPECT_EQ(h.find(u"settings-sync-card"_s) != nullptr, c.syncCard) << label;
        EXPECT_EQ(h.find(u"settings-usage-row"_s) != nullptr, c.usageRow) << label;
        if (c.syncCard) {
            // The label is looked up again on each round, since the card may not show its final
            // text, or even the same label, until the account state has loaded.
            EXPECT_TRUE(testing::processEventsUntil([&] {
                const auto *summary = h.find<QLabel>(u"sync-card-summary"_s);
                return summary && summary->text() == u"Hesapla oturum açılmadı."_s;
            }));
            EXPECT_TRUE(testing::saveScreenshot(*h.window, u"settings_page_with_sync_card"_s));
        }
    }
}

} // namespace
} // namespace orvel
