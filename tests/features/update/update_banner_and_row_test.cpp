/*
 * Runs the settings row and the update banner against a local HTTPS server that offers a newer
 * release, and checks the texts and buttons they show. UpdateScreens scripts the manifest, binds
 * an environment pointing at that server and builds the container whose update controller the
 * widgets follow. As the answer arrives through the event loop, the tests wait for the controller
 * first and then for the widget. The sentences for the single states are tested on a hand-made
 * UpdateState, without a server.
 */
#include "features/update/update_banner.h"
#include "features/update/update_settings_row.h"

#include "core/platform/curl_http_client.h"
#include "core/utils/json.h"
#include "data/planner_test_database.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/update/update_providers.h"
#include "support/sync_server/sync_test_server.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_events_until.h"
#include "update/update_test_publisher.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::update_banner_and_row_test {

// Installed 0.4.0+26; the tests' HTTPS server offers 0.4.1 with two notes.
struct UpdateScreens {
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    // The order matters: the server takes its path from the directory declared above it, and the
    // constructor fills the container from the members before it.
    QTemporaryDir serverFiles;
    testing::SyncTestServer server{serverFiles.path()};
    testing::UpdateTestPublisher publisher;
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;

    UpdateScreens()
    {
        Json manifest = Json::object();
        manifest["schema_version"] = 1;
        manifest["channel"] = "stable";
        manifest["latest_version"] = "0.4.1";
        manifest["minimum_supported_version"] = "0.3.0";
        manifest["mandatory"] = false;
        manifest["published_at"] = "2026-12-01";
        // Three notes, which the banner's button counts as "(3)".
        manifest["release_notes"] = Json::array({"Eşitleme artık arka planda daha az pil harcıyor.",
                                                 "Ayarlar sayfasından veritabanı yedeği alınabiliyor.",
                                                 "Odak zamanlayıcısı uyku sonrası doğru süreyi gösteriyor."});
        Json installer = Json::object();
        installer["url"] = (server.baseUrl() + u"/orvel/releases/OrvelSetup-0.4.1.exe"_s).toStdString();
        // A digest of the right form, 64 hexadecimal digits, but of no real file: the tests stop
        // at the offer and do not download the installer.
        installer["sha256"] = std::string(64, 'a');
        installer["size_bytes"] = 1024;
        manifest["installer"] = installer;
        testing::ScriptedAnswer answer;
        answer.body = writeJsonUtf8(manifest);
        answer.times = -1;
        // The config below appends the same path to the base URL; if the two differ, the check
        // does not find this manifest.
        server.script("GET", "/windows/update.json", answer);
        // makeClient captures this and can run after the constructor, so the struct must stay in
        // place and outlive the container. It hands the client the server's own certificate as an
        // extra authority, which the HTTPS connection needs. handOver does nothing, so no
        // installer is started.
        UpdateEnvironment environment{
            .config = UpdateConfig::forManifest(server.baseUrl() + u"/windows/update.json"_s, publisher.publicKeyPem()),
            .makeClient = [this]() -> std::shared_ptr<HttpClient> {
                return std::make_shared<CurlHttpClient>(HttpClientOptions{.extraCaCertificates = server.certificatePem()});
            },
            .installed = SemanticVersion::parse(u"0.4.0+26"_s),
            .appDirectory = serverFiles.path(),
            .handOver = [](const UpdateEnvironment::StartInstaller &) {}};
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(files.database()), updateEnvironmentProvider.bind(std::move(environment))});
    }
    // The container goes first, while the server, the database and the directory it was given
    // still exist.
    ~UpdateScreens() { container.reset(); }
    UpdateController &updates() const { return *container->controller(updateControllerProvider); }
    bool offered() const
    {
        // The answer comes over the network, so events are processed until the state changes or
        // the time runs out, and callers assert on the result.
        return testing::processEventsUntil(
            [&] { return updates().state().status == UpdateStatus::updateAvailable; }, 20000);
    }
};

// Reads the label anew on each call, so it can serve as the condition of a wait.
QString subtitleOf(const QWidget &row) { return row.findChild<QLabel *>(u"settings-row-subtitle"_s)->text(); }

TEST(UpdateSettingsRow, ChecksOnRequestAndOffersTheNewRelease)
{
    UpdateScreens screens;
    auto *row = new UpdateSettingsRow(*screens.container);
    const auto window = testing::showInWindow(row, {640, 90});
    auto *action = row->findChild<QPushButton *>(u"updateSettingsAction"_s);
    EXPECT_EQ(subtitleOf(*row), u"Sürüm v0.4.0+26 · otomatik kontrol açık"_s);
    EXPECT_EQ(action->text(), u"Güncellemeleri denetle"_s);

    action->click();
    ASSERT_TRUE(screens.offered());
    // The controller may have the offer before the row shows it, hence the second wait. The
    // installed 0.4.0 is above the minimum of 0.3.0 and the manifest is not mandatory, so "Zorunlu
    // güncelleme." is absent.
    EXPECT_TRUE(testing::processEventsUntil([&] { return subtitleOf(*row) == u"Orvel 0.4.1 hazır."_s; }));
    EXPECT_EQ(action->text(), u"Güncelle"_s);
    EXPECT_TRUE(action->isEnabled());

    // Dismissing drops the offer, and the row returns to the sentence it had before the check.
    screens.updates().dismiss();
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return subtitleOf(*row) == u"Sürüm v0.4.0+26 · otomatik kontrol açık"_s; }));
}

TEST(UpdateSettingsRow, TheSentenceFollowsEveryState)
{
    UpdateState state;
    const QString version = u"v0.4.0+26"_s;
    // A progress of 0.425 is 42.5 percent and is shown as 43, so the figure is rounded and not cut
    // off. The mandatory case adds a second sentence to the offer.
    const struct {
        UpdateStatus status;
        double progress;
        bool mandatory;
        QString sentence;
    } cases[] = {
        {UpdateStatus::checking, 0, false, u"Güncellemeler denetleniyor…"_s},
        {UpdateStatus::upToDate, 0, false, u"Güncelsiniz."_s},
        {UpdateStatus::updateAvailable, 0, true, u"Orvel 0.4.1 hazır. Zorunlu güncelleme."_s},
        {UpdateStatus::downloading, 0.425, false, u"Güncelleme indiriliyor · 43%"_s},
        {UpdateStatus::verifying, 1, false, u"Installer doğrulanıyor…"_s},
        {UpdateStatus::installing, 1, false, u"Güncelleme kuruluyor…"_s},
        {UpdateStatus::failed, 0, false, u"Kontrol başarısız oldu."_s},
    };
    UpdateManifest manifest;
    manifest.latestVersion = SemanticVersion::parse(u"0.4.1"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        state.status = c.status;
        state.progress = c.progress;
        state.mandatory = c.mandatory;
        state.manifest = manifest;
        EXPECT_EQ(updateStatusSentence(state, version), c.sentence);
    }
    // The status is still failed from the last case. With a failure set, its message replaces the
    // general sentence.
    state.failure = UpdateFailure{.code = UpdateFailureCode::httpStatus, .message = updateFailureText(UpdateFailureCode::httpStatus)};
    EXPECT_EQ(updateStatusSentence(state, version), u"Güncelleme sunucusuna şu anda ulaşılamıyor."_s);
}

TEST(UpdateBanner, ShowsTheOfferWithTextButtonsFrom520PixelsAndIconButtonsBelow)
{
    UpdateScreens screens;
    // Both widths share one container: the wide round performs the check, and the narrow banner is
    // built with the offer already standing, so it has to read the present state and not just wait
    // for a change.
    for (const int width : {520, 360}) {
        SCOPED_TRACE(width);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0); // the banner gets the whole width
        auto *banner = new UpdateBanner(*screens.container);
        column->addWidget(banner);
        column->addStretch(1);
        const auto window = testing::showInWindow(page, {width, 220});
        if (screens.updates().state().status != UpdateStatus::updateAvailable) {
            EXPECT_FALSE(banner->isVisible()) << "nothing on offer, no banner";
            screens.updates().check(true);
            ASSERT_TRUE(screens.offered());
        }
        ASSERT_TRUE(testing::processEventsUntil([&] { return banner->isVisible(); }));
        testing::settle();
        EXPECT_EQ(banner->findChild<QLabel *>(u"updateBannerTitle"_s)->text(), u"Orvel 0.4.1 hazır"_s);
        auto *later = banner->findChild<QAbstractButton *>(u"updateBannerLater"_s);
        ASSERT_TRUE(later);
        EXPECT_EQ(dynamic_cast<QPushButton *>(later) != nullptr, width == 520) << "text buttons only from 520 px";
        EXPECT_TRUE(testing::saveScreenshot(*window, u"update_banner_%1"_s.arg(width)));

        if (width == 520) {
            auto *open = banner->findChild<QPushButton *>(u"openReleaseNotes"_s);
            ASSERT_TRUE(open);
            EXPECT_EQ(open->text(), u"Sürüm notlarını görüntüle (3)"_s);
            window->resize(720, 640);
            testing::settle();
            // Looked up again, so that the click does not depend on a button found at the old
            // width.
            open = banner->findChild<QPushButton *>(u"openReleaseNotes"_s);
            open->click();
            testing::settle();
            auto *dialog = window->findChild<QDialog *>(u"releaseNotesDialog"_s);
            ASSERT_TRUE(dialog && dialog->isVisible());
            EXPECT_EQ(dialog->findChild<QLabel *>(u"releaseNotesTitle"_s)->text(), u"Orvel 0.4.1 sürüm notları"_s);
            EXPECT_TRUE(testing::saveScreenshotWith(*window, *dialog, u"update_release_notes"_s));
            dialog->reject();
            testing::settle();
        }
    }
    // The offer still stands after the loop, so this banner needs no further check before "Sonra"
    // is clicked.
    auto *banner = new UpdateBanner(*screens.container);
    const auto window = testing::showInWindow(banner, {600, 120});
    banner->findChild<QAbstractButton *>(u"updateBannerLater"_s)->click();
    EXPECT_TRUE(testing::processEventsUntil([&] { return !banner->isVisible(); })) << "Sonra hides the offer until the next check";
}

} // namespace orvel::update_banner_and_row_test
