#include "app/startup/started_program.h"
#include "application/creator/creator_commands.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/widgets/shown_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kSections[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8};

QString modeName(ThemeMode mode) { return mode == ThemeMode::light ? u"light"_s : u"dark"_s; }

// The program started on a planner file that names `mode` as its theme, as StartedShell starts
// it; `open()` adds a category with a task due today, a routine and a device, so that the pages
// show their cards and rows rather than only their empty states.
struct ShellInTheme {
    struct StoredTheme {
        StoredTheme(testing::PlannerTestDatabase &files, ThemeMode mode)
        {
            files.execute(u"INSERT INTO app_settings (key, value) VALUES ('theme_mode', ?)"_s, {modeName(mode)});
        }
    };

    explicit ShellInTheme(ThemeMode mode) : stored(files, mode) {}

    QWidget *open()
    {
        QWidget *window = program.window();
        if (!window)
            return nullptr;
        testing::dismissFirstRunDialogs(*window);
        // The release highlights open once the dialogs before them are gone.
        bool highlightsDismissed = false;
        testing::waitUntil([&] {
            for (QDialog *dialog : window->findChildren<QDialog *>())
                if (dialog->isVisible()) {
                    highlightsDismissed |= dialog->objectName() == u"releaseHighlightsDialog"_s;
                    dialog->reject();
                }
            return highlightsDismissed;
        });
        const ProviderContainer &container = *program.startup.container();
        const qint64 work =
            *container.read(categoryCommandsProvider)->create(Category(CategoryFields{.name = u"İş"_s})).value().id();
        EXPECT_TRUE(container.read(taskCommandsProvider)
                        ->createRoot(u"Çeyrek raporu"_s, {.categoryId = work, .plannedDate = Instant::now()})
                        .isSuccess());
        EXPECT_TRUE(container.read(routineCommandsProvider)
                        ->create(Routine(RoutineFields{.title = u"Su iç"_s, .createdAt = Instant::now()}))
                        .isSuccess());
        EXPECT_TRUE(container.read(creatorCommandsProvider)
                        ->createDevice(CreatorDevice({.name = u"Kamera"_s, .createdAt = Instant::now()}))
                        .isSuccess());
        window->resize(1400, 900);
        return window;
    }

    testing::StartedShell::PreparedToolkit toolkit;
    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
    testing::PlannerTestDatabase files;
    StoredTheme stored;
    testing::StartedProgram program{files.database()};
};

// Opens each section from the sidebar, so that its page is built and kept in its tab.
void openEverySection(QWidget &window)
{
    for (const int section : kSections)
        if (QWidget *entry = testing::visibleChild(window, u"app-sidebar-section-%1"_s.arg(section))) {
            QTest::mouseClick(entry, Qt::LeftButton);
            testing::settle();
        }
}

// Icons as widgets hold them, and the widgets that paint their own: every button (the sidebar's
// entries, the tab strip's tabs, the timer dock's actions) and every list's rows.
bool showsOrPaintsIcons(const QWidget &widget)
{
    const QWidget *parent = widget.parentWidget();
    const auto *list = parent ? qobject_cast<const QAbstractItemView *>(parent) : nullptr;
    return testing::showsIcon(widget) || qobject_cast<const QAbstractButton *>(&widget)
           || (list && list->viewport() == &widget);
}

// Every icon of the window with each section's page shown in turn, by section and place.
std::map<QString, QImage> iconsOfEverySection(QWidget &window)
{
    std::map<QString, QImage> icons;
    for (const int section : kSections) {
        QWidget *entry = testing::visibleChild(window, u"app-sidebar-section-%1"_s.arg(section));
        if (!entry)
            continue;
        QTest::mouseClick(entry, Qt::LeftButton);
        testing::settle();
        for (auto &[place, image] : testing::shownWidgets(window, showsOrPaintsIcons))
            icons[QString::number(section) + place] = std::move(image);
    }
    return icons;
}

// A live theme switch over the whole window, every section's page built in the old theme, leaves
// every icon of every page (labels holding pictures, icon buttons, the sidebar's and the tab
// strip's) as a window started in the new theme draws it.
TEST(ShellThemeSwitch, EveryIconOfEveryPageTakesTheNewThemeAsAWindowStartedInIt)
{
    for (const ThemeMode from : {ThemeMode::dark, ThemeMode::light}) {
        const ThemeMode to = from == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
        SCOPED_TRACE((u"to "_s + modeName(to)).toStdString());
        std::map<QString, QImage> fresh, switched;
        {
            ShellInTheme target(to);
            QWidget *window = target.open();
            ASSERT_TRUE(window);
            // Each page once to build and load it, then read, as the switched window is.
            openEverySection(*window);
            fresh = iconsOfEverySection(*window);
        }
        {
            ShellInTheme live(from);
            QWidget *window = live.open();
            ASSERT_TRUE(window);
            openEverySection(*window);
            live.program.startup.container()->controller(themeModeProvider)->setMode(to);
            const OrvelTheme &target = to == ThemeMode::light ? OrvelTheme::light() : OrvelTheme::dark();
            ASSERT_TRUE(testing::waitUntil([&] {
                return QApplication::palette().color(QPalette::Window) == target.colors().background
                       && !window->findChild<QWidget *>(u"orvel-theme-cross-fade"_s);
            }));
            switched = iconsOfEverySection(*window);
            for (const int section : {2, 6, 7, 9}) {
                QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-%1"_s.arg(section)), Qt::LeftButton);
                testing::settle();
                EXPECT_TRUE(testing::saveScreenshot(*window, u"shell_section_%1_switched_%2"_s.arg(section).arg(modeName(to))));
            }
        }
        std::printf("switched to %s: %zu widgets compared\n", qPrintable(modeName(to)), fresh.size());
        EXPECT_GE(fresh.size(), 150u) << "the icons of eleven pages and the window's chrome";
        QStringList missing, stale;
        for (const auto &[place, image] : fresh)
            if (!switched.count(place))
                missing << place;
            else if (switched.at(place) != image)
                stale << place;
        EXPECT_EQ(switched.size(), fresh.size());
        EXPECT_TRUE(missing.isEmpty()) << "not shown after the switch:\n" << missing.join(u'\n').toStdString();
        EXPECT_TRUE(stale.isEmpty()) << stale.size() << " of " << fresh.size()
                                     << " icons still drawn as the old theme drew them:\n"
                                     << stale.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace orvel
