/*
 * Checks that a telemetry controller read from a provider container takes its consent from the
 * keyring bound into it, and that events are counted in the settings table only while that
 * container lives.
 */
#include "providers/telemetry/telemetry_providers.h"

#include "providers/provider_database.h"
#include "core/platform/in_memory_secure_storage.h"
#include "data/settings/app_settings.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(TelemetryProviders, TheControllerUsesTheBoundKeyringAndLeavesTheReporterWithTheContainer)
{
    const QByteArray network = qgetenv("ORVEL_DISABLE_NETWORK");
    qunsetenv("ORVEL_DISABLE_NETWORK");
    testing::PlannerTestDatabase files;
    InMemorySecureStorage keyring;
    keyring.write(u"orvel.telemetry.consent.v2"_s, u"granted"_s);
    {
        // The container is declared after the database and keyring it borrows and in an inner
        // scope, so it goes first and both outlive it.
        ProviderContainer container{{appDatabaseBinding(files.database()), secureStorageProvider.bind(&keyring)}};
        EXPECT_EQ(container.read(telemetryControllerProvider), TelemetryConsentState::loading);
        // The keyring is asked on the container's workers.
        EXPECT_TRUE(testing::waitUntil(
            [&] { return container.read(telemetryControllerProvider) == TelemetryConsentState::granted; }));
        TelemetryReporter::recordEvent(u"screen_today"_s);
    }
    TelemetryReporter::recordEvent(u"screen_focus"_s); // the disposed controller is no longer the target
    const std::optional<QString> daily = readAppSetting(files.database(), u"telemetry_daily_counters_v1"_s);
    ASSERT_TRUE(daily);
    // The test itself records only screen_today. The closing brace in the text pins these two
    // counters as the last ones.
    EXPECT_TRUE(daily->contains(u"\"app_open\":1,\"screen_today\":1}"_s)) << daily->toStdString();
    EXPECT_FALSE(daily->contains(u"screen_focus"_s));
    if (!network.isNull())
        qputenv("ORVEL_DISABLE_NETWORK", network);
}

} // namespace
} // namespace orvel
