/*
 * Runs a real ContentCreationPage against a fresh planner test database and lets tests read and
 * press it by object name. A test usually seeds rows with the create helpers, then calls start(),
 * which builds the page, puts it in a window and waits for its loads; the lookup and click helpers
 * need that window. After a change that reloads data, settleData() has to run before the lists are
 * read again. Search delays, opened ideas and snack bar messages are recorded in public members,
 * so tests inspect them instead of waiting on real time.
 */
#pragma once

#include "application/creator/creator_commands.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/provider_test_support.h"
#include "providers/shell/shell_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "features/creator/creation/content_creation_page.h"
#include "features/creator/ideas/creator_idea_tile_list.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "ui/widgets/shown_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::content_creation_fixture {

// The content creation page over a fresh database in a window of its own, with the creator
// workspace on. The search's delays wait in `searchDelays` until a test runs them.
class ContentCreationHarness {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    // Declared before the container, which binds its database, so it is destroyed after the
    // container.
    testing::PlannerTestDatabase files;
    // The focus timer's clocks and ticker move only when a test moves them.
    testing::FakeFocusTimerEnvironment timer{Instant::now()};
    ProviderContainer container{{appDatabaseBinding(files.database()), timer.binding()}};
    std::unique_ptr<QWidget> window;
    // Null until start() builds the page; showPage() hands the widget to the window.
    ContentCreationPage *page = nullptr;
    // Each entry pairs the wait the page asked for with the callback it wanted run afterwards.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> searchDelays;
    // Ids in the order the page asked to open them; an idea without an id is recorded as 0.
    std::vector<qint64> openedIdeas;
    QStringList messages;

    ContentCreationHarness()
    {
        // The listener does nothing; it keeps the provider subscribed while the wait below polls
        // it until the creator feature reads true.
        const ProviderSubscription watching = container.listen(creatorFeatureProvider, [](const bool &) {});
        EXPECT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    }
    ~ContentCreationHarness()
    {
        // The window goes first and the pending events are run while the container, the timer and
        // the database still exist. The callbacks given to the page and the overlay capture this
        // harness, so they must not outlive it.
        window.reset();
        testing::settle();
    }

    void start(QSize size = QSize(1200, 900), std::optional<qint64> highlight = std::nullopt)
    {
        // Opening an idea is recorded instead of showing an editor, and the callback passed as
        // third argument is left uncalled.
        ContentCreationRoutes routes{
            .openIdea = [this](QWidget *, const CreatorContentIdea &idea,
                               std::function<void()>) { openedIdeas.push_back(idea.id().value_or(0)); },
            .platformManualTime = {},
        };
        // The delay hook stores the callback without starting a timer, so a search goes ahead when
        // a test runs the entry itself.
        page = new ContentCreationPage(container, std::move(routes),
                                       {.highlightIdeaId = highlight,
                                        .searchDelay = [this](std::chrono::milliseconds wait, std::function<void()> run) {
                                            searchDelays.emplace_back(wait, std::move(run));
                                        }});
        // The window must exist before settleData(), because find() dereferences it.
        showPage(page, size);
        settleData();
    }
    // Shows a creator screen in the window; its snack bar messages land in `messages`.
    void showPage(QWidget *screen, QSize size)
    {
        window = testing::showInWindow(screen, size);
        QWidget *shown = window.get();
        // The overlay's delay is replaced: the text is noted and the message expires at once. The
        // text has to be read before expire() ends the message.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
    }

    // Until the page shows its loaded lists again.
    // Until every load a change started has landed (a reload may start another) and the page
    // has been rebuilt from it.
    void settleData()
    {
        // Each round first lets the worker threads finish and then runs the events that deliver
        // their results. Those events can queue new work, so one round is not enough; three cover
        // a load that starts a second, which starts a third.
        for (int round = 0; round < 3; ++round) {
            container.workers().waitForDone();
            testing::settle();
        }
        // Either the normal body or the search results count as loaded, so this also works while a
        // search is open.
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(QStringLiteral("creator-body")) || find(QStringLiteral("creator-search-results"));
        }));
        testing::settle();
    }

    std::shared_ptr<CreatorCommands> commands() const { return container.read(creatorCommandsProvider); }

    // Gives the stored id, or 0 after recording a test failure, so a failed insert does not stop
    // the test here. Pass `createdAt` when the order of the tiles matters, since the page lists
    // newest first.
    qint64 idea(const QString &title, CreatorContentStatus status = CreatorContentStatus::idea,
                std::optional<Instant> plannedDate = std::nullopt, bool critical = false,
                Instant createdAt = Instant::now())
    {
        const auto created = commands()->createIdea(CreatorContentIdea(
            {.title = title, .status = status, .plannedDate = plannedDate, .isCritical = critical, .createdAt = createdAt}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    qint64 platform(const QString &name)
    {
        const auto created = commands()->createPlatform(CreatorPlatform({.name = name, .createdAt = Instant::now()}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    qint64 device(const QString &name)
    {
        const auto created = commands()->createDevice(CreatorDevice({.name = name, .createdAt = Instant::now()}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }

    // Gives null when no shown widget has the name, which is how tests check that a part of the
    // page is absent. Calling it before start() or showPage() dereferences a null window.
    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    QString text(const QString &key) const
    {
        // A missing label reads as "(none)", which keeps it apart from a label with empty text.
        const QLabel *label = find<QLabel>(key);
        return label ? label->text() : QStringLiteral("(none)");
    }
    // The rows of a tile list as the model writes them.
    QStringList rows(const QString &listKey, int role = Qt::DisplayRole) const
    {
        // The result is empty both for a list with no rows and for a list that is not shown.
        QStringList found;
        const QAbstractItemView *view = find<QAbstractItemView>(listKey);
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            found << view->model()->index(row, 0).data(role).toString();
        return found;
    }
    // Clicks a row of a painted list, or one of its buttons.
    void clickRow(const QString &listKey, int row, int button = -1)
    {
        auto *view = find<FittedListView>(listKey);
        // A fatal assertion returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(view) << listKey.toStdString();
        // Button -1 means the row itself. A row is clicked 60 px right of and 12 px below its top
        // left corner, a button at its centre.
        const QRect place = button < 0 ? view->rowRect(row) : view->buttonRect(row, button);
        const QPoint at = button < 0 ? place.topLeft() + QPoint(60, 12) : place.center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        testing::settle();
    }
    void click(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        // QAbstractButton::click() needs no mouse position, so it reaches a button that is
        // scrolled out of view, but it does nothing on a disabled one.
        button->click();
        testing::settle();
    }
    QString message() const { return messages.isEmpty() ? QString() : messages.last(); }
    // Chooses "Düzenle" in a tile's menu and gives the idea editor it opens (null when none).
    QDialog *editFromMenu(const QString &listKey, int row)
    {
        clickRow(listKey, row, int(CreatorIdeaTileButton::menu));
        QMenu *menu = nullptr;
        // The menu appears through the event loop, so it is polled for; the pointer is kept from
        // the poll that found it.
        EXPECT_TRUE(testing::waitUntil([&] { return (menu = window->findChild<QMenu *>(QStringLiteral("creator-idea-menu"))); }));
        if (!menu)
            return nullptr;
        // Relies on the edit entry being the first action of the menu.
        menu->actions().at(0)->trigger();
        return waitForDialog(QStringLiteral("creator-idea-editor"));
    }

    static QDialog *dialog(const QString &name) { return testing::shownDialog(name); }
    static QDialog *waitForDialog(const QString &name)
    {
        QDialog *open = nullptr;
        // Polls until the dialog is shown; on a timeout the failure is recorded and null is
        // returned, so callers have to check the result.
        EXPECT_TRUE(testing::waitUntil([&] { return (open = dialog(name)) != nullptr; })) << name.toStdString();
        return open;
    }
    static void clickIn(QDialog *dialog, const QString &key)
    {
        ASSERT_TRUE(dialog);
        auto *button = dialog->findChild<QAbstractButton *>(key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        testing::settle();
    }
};

} // namespace orvel::content_creation_fixture
