/*
 * Compares the icons of a settings page switched live between themes with those of a page built in
 * the target theme. ThemedSettings assembles the database, container, theme and page for one
 * stored mode, and icons() returns an image for each place on the page. The test takes three such
 * maps: fresh from the target theme, before and after from the switched page. The two pages never
 * exist at the same time, because the style and palette belong to the whole application.
 */
#include "features/settings/settings_page.h"
#include "features/update/release_highlights_settings_row.h"
#include "features/update/update_settings_row.h"

#include "core/platform/in_memory_secure_storage.h"
#include "data/planner_test_database.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/provider_test_support.h"
#include "providers/shell/preference_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "scoped_environment_variable.h"
#include "ui/theme/application_theme.h"
#include "ui/theme/orvel_style.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_cpu_time.h"
#include "ui/widgets/shown_icons.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::processCpuMilliseconds;

// The settings page as the shell builds it (desktopWorkspacePages), with the sync card, the
// version rows and the timer records row, in the theme the stored mode names.
struct ThemedSettings {
    explicit ThemedSettings(std::optional<ThemeMode> stored)
    {
        // Without a stored mode no row is written, and the mode controller starts from an empty
        // setting.
        if (stored)
            files.execute(u"INSERT INTO app_settings (key, value) VALUES ('theme_mode', ?)"_s,
                          {stored == ThemeMode::light ? u"light"_s : u"dark"_s});
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(files.database()), timer.binding(), secureStorageProvider.bind(&keyring)});
        // The theme is built from the container only after the stored mode has been read, so it
        // starts in that mode and does not switch during the test.
        EXPECT_TRUE(testing::waitUntil([&] { return container->controller(themeModeProvider)->ready(); }));
        useOrvelStyle();
        theme = std::make_unique<ApplicationTheme>(*container);
        const ProviderContainer *c = container.get();
        page = new SettingsPage(*container, desktopSettingsFileDialogs(),
                                {.openTimerHistory = [](QWidget *) {},
                                 .versionRows = [c] {
                                     // The lambda keeps a plain pointer to the container, which is
                                     // valid because the destructor releases the window before the
                                     // container.
                                     return std::vector<QWidget *>{new UpdateSettingsRow(*c),
                                                                   new ReleaseHighlightsSettingsRow(*c)};
                                 }});
        window = testing::showInWindow(page, {1100, 900});
        // The sync card's button appears later than the page. Reading the icons before it is there
        // would give the two pages different sets of places.
        EXPECT_TRUE(testing::waitUntil([&] { return window->findChild<QWidget *>(u"sync-entry-register"_s); }));
        testing::settle();
    }
    ~ThemedSettings()
    {
        // The widgets go first, while the theme and the container they use still exist. Settling
        // in between lets the events left by the window run before those two are released.
        window.reset();
        testing::settle();
        theme.reset();
        container.reset();
    }

    // What every icon of the page shows, read back from the screen.
    std::map<QString, QImage> icons() const { return testing::shownIcons(*window); }

    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", std::nullopt};
    // The same fixed start time for every page, so the timer's content does not differ between the
    // two being compared.
    testing::FakeFocusTimerEnvironment timer{Instant::local(2025, 1, 8, 12, 0)};
    testing::PlannerTestDatabase files;
    InMemorySecureStorage keyring;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ApplicationTheme> theme;
    SettingsPage *page = nullptr;
    std::unique_ptr<QWidget> window;
};

// Switching the theme on the settings page repaints every icon of the page in the new theme at
// once, as a page built in that theme shows it; the switch itself is a restyle of the widgets
// in one go, which the fade then hides.
TEST(SettingsThemeSwitch, EveryIconOfThePageTakesTheNewThemeAtOnce)
{
    for (const ThemeMode from : {ThemeMode::dark, ThemeMode::light}) {
        const ThemeMode to = from == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
        const char *name = to == ThemeMode::light ? "to light" : "to dark";
        SCOPED_TRACE(name);
        std::map<QString, QImage> before, after, fresh;
        {
            ThemedSettings target(to);
            fresh = target.icons();
        }
        {
            ThemedSettings live(from);
            before = live.icons();
            auto *segment = live.window->findChild<QAbstractButton *>(to == ThemeMode::light ? u"settings-theme-light"_s
                                                                                               : u"settings-theme-dark"_s);
            ASSERT_TRUE(segment);
            // Wall and CPU time are taken from just before the click. They are only printed; no
            // limit is checked, so a slow machine does not fail the test.
            QElapsedTimer wall;
            wall.start();
            const double cpu = processCpuMilliseconds();
            QTest::mouseClick(segment, Qt::LeftButton);
            const OrvelTheme &target = to == ThemeMode::light ? OrvelTheme::light() : OrvelTheme::dark();
            // Themes are compared by address: light() and dark() return references to shared
            // objects, so the same address means the same theme.
            ASSERT_TRUE(testing::waitUntil([&] { return &live.theme->theme() == &target; }));
            const qint64 restyled = wall.elapsed();
            const double restyledCpu = processCpuMilliseconds() - cpu;
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), target.colors().background)
                << "the new theme is in place as soon as it is chosen";
            // The fade lies over the page while it runs. The icons are read from the screen, so
            // they are taken only after its widget is gone.
            ASSERT_TRUE(testing::waitUntil(
                [&] { return !live.window->findChild<QWidget *>(u"orvel-theme-cross-fade"_s); }));
            std::printf("settings page %s: %zu icons, restyle %lld ms wall, %.1f ms CPU; faded after %lld ms\n", name,
                        before.size(), restyled, restyledCpu, wall.elapsed());
            testing::settle();
            after = live.icons();
            EXPECT_TRUE(testing::saveScreenshot(*live.window, u"settings_page_switched_%1"_s.arg(
                                                                  to == ThemeMode::light ? u"light"_s : u"dark"_s)));
        }
        // Equal sizes, together with the check below that each place in after is also in fresh,
        // mean that both maps hold the same places.
        ASSERT_EQ(after.size(), fresh.size());
        ASSERT_GE(after.size(), 12u) << "the rows' icons, the chevrons, the buttons and the sync card's";
        int changed = 0;
        for (const auto &[place, image] : after) {
            SCOPED_TRACE(place.toStdString());
            ASSERT_TRUE(fresh.count(place));
            EXPECT_EQ(image, fresh.at(place)) << "drawn as the theme it came from";
            // Adds 1 when the place existed before the switch and its image is now different,
            // otherwise 0.
            changed += before.count(place) && before.at(place) != image;
        }
        // Matching the fresh page is not enough, as an icon drawn alike in both themes would pass
        // that too. With 12 icons, one that kept its old look gives 11 and fails here.
        EXPECT_EQ(changed, int(after.size())) << "every icon changed with the theme";
    }
}

} // namespace
} // namespace orvel
