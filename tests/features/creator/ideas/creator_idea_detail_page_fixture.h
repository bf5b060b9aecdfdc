/*
 * Builds everything the idea detail page needs around one stored idea: a database file, a provider
 * container, fake clocks, a window with a page stack and a snack bar that writes its messages
 * down. The constructor stores the idea, tests then add blocks, time entries or a running timer,
 * and open() creates the page from the idea as it is stored at that moment. After that, clicks go
 * through click(), which calls settle() so that loads, rebuilds and deferred deletions are done
 * before the next check. The find, click and screenshot helpers use the window, so they need
 * open() first.
 */
#pragma once

#include "application/creator/creator_commands.h"
#include "core/platform/app_lifecycle.h"
#include "data/planner_test_database.h"
#include "features/creator/ideas/creator_idea_detail_page.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "process_events_until.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/shell/shell_providers.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "services/focus_timer/focus_timer_fakes.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_route.h"
#include "ui/widgets/shown_widgets.h"
#include "providers/focus/fake_focus_timer_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::idea_detail_fixture {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// One content idea in a fresh schema-91 file, its page pushed on a tab's page stack inside
// the window's transition scope, the creator workspace on and the focus timer on clocks the
// test moves. Every snack-bar message is written down.
class IdeaDetailHarness : public testing::FakeFocusTimerEnvironment {
    // The first member, so it is built before the others and destroyed after them; the theme
    // therefore outlasts the window and its widgets.
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()};

public:
    IdeaDetailHarness() : FakeFocusTimerEnvironment(Instant::now())
    {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(files.database()),
            binding(),
        });
        // Listens while the wait below polls, until the feature reads as on. The callback is empty
        // because the wait reads the value itself.
        const ProviderSubscription watching = container->listen(creatorFeatureProvider, [](const bool &) {});
        EXPECT_TRUE(testing::waitUntil([&] { return container->read(creatorFeatureProvider); }));
        const auto idea = commands()->createIdea(CreatorContentIdea(
            {.title = u"Kamera incelemesi"_s, .status = CreatorContentStatus::production, .createdAt = Instant::now()}));
        EXPECT_TRUE(idea.isSuccess());
        ideaId = idea.value().id().value_or(0);
    }
    // The page holds a reference to the container, so the window goes first. Settling in between
    // lets work the page has queued finish while the container still exists.
    ~IdeaDetailHarness()
    {
        window.reset();
        testing::settle();
        container.reset();
    }

    // Declared before the container that is bound to its database, so on destruction it is the
    // later of the two to go.
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<EditorTransitionCoordinator> coordinator = std::make_shared<EditorTransitionCoordinator>();
    std::unique_ptr<QWidget> window;
    WorkspacePageStack *stack = nullptr;
    // A QPointer turns null when the page is destroyed, which is why settle() can test it before
    // use.
    QPointer<CreatorIdeaDetailPage> page;
    QStringList messages;
    qint64 ideaId = 0;

    std::shared_ptr<CreatorCommands> commands() const { return container->read(creatorCommandsProvider); }
    // Reads the row afresh on each call, so it shows what was stored and not what the page holds.
    // The row must exist, because front() on an empty result is undefined.
    CreatorContentIdea storedIdea()
    {
        return CreatorContentIdea::fromDatabaseMap(
            files.query(u"SELECT * FROM creator_content_ideas WHERE id = ?"_s, {ideaId}).front());
    }

    // A block of the idea; to-dos unless told.
    qint64 block(const QString &title, std::optional<qint64> parent, double sortOrder,
                 CreatorIdeaBlockType type = CreatorIdeaBlockType::todo)
    {
        const auto created = commands()->createIdeaTask(CreatorIdeaTask({.ideaId = ideaId,
                                                                         .parentId = parent,
                                                                         .title = title,
                                                                         .sortOrder = sortOrder,
                                                                         .createdAt = Instant::now(),
                                                                         .blockType = type}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    CreatorIdeaTask storedBlock(qint64 id)
    {
        return CreatorIdeaTask::fromDatabaseMap(files.query(u"SELECT * FROM creator_idea_tasks WHERE id = ?"_s, {id}).front());
    }
    // Starts the timer on the block and lets it run for `seconds`.
    void runTimerOn(qint64 blockId, int seconds)
    {
        // The block is read from the database, so it has to be stored first. No real time passes:
        // the clocks jump ahead and one tick lets the running views see it. The assertion leaves
        // this helper alone, and the calling test goes on.
        ASSERT_FALSE(container->read(focusTimerCommandsProvider)->toggleCreatorTask(storedBlock(blockId)).failure());
        clocks.advance(std::chrono::seconds(seconds));
        tickers.tick();
        settle();
    }
    void addEntries(int count, const QString &targetType = u"idea"_s, qint64 targetId = 0, const QString &snapshot = {})
    {
        // Entries last 125 seconds and start at different times. Index 30 falls on 3 March (1 + 30
        // % 28), from 09:00:30 to 09:02:35; index 28 returns to 1 March, but 28 seconds after
        // index 0. A targetId of 0 stands for the harness's idea.
        for (int index = 0; index < count; ++index)
            files.execute(u"INSERT INTO creator_time_entries (target_type, target_id, idea_id, started_at, ended_at, "
                          "duration_seconds, target_title_snapshot) VALUES (?, ?, ?, ?, ?, 125, ?)"_s,
                          {targetType, targetId ? targetId : ideaId, ideaId,
                           Instant::utc(2024, 3, 1 + index % 28, 9, 0).addSeconds(index).toIsoString(),
                           Instant::utc(2024, 3, 1 + index % 28, 9, 2).addSeconds(index + 5).toIsoString(), snapshot});
    }

    void open(QSize size = QSize(1200, 900))
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        stack = new WorkspacePageStack(new QLabel(u"İçerik Üretimi"_s));
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new EditorTransitionScope(coordinator, stack));
        // The route keeps this copy, so the page starts from the idea as stored now; changes
        // stored later have to reach it through its own loading.
        const CreatorContentIdea idea = storedIdea();
        stack->push(std::make_shared<WorkspaceRoute>([this, idea]() -> QWidget * {
            // The assignment keeps the page for the tests and hands it to the stack in one step.
            return page = new CreatorIdeaDetailPage(*container, idea);
        }));
        window->resize(size);
        QWidget *shown = window.get();
        // Takes the place of the overlay's timer. The message is written down and expires at once,
        // so no test waits for a snack bar to time out and message() can still tell what it said.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Until every load a change started has landed and the page was rebuilt from it, and the
    // document's workspace has opened.
    void settle()
    {
        // One round is not enough, as a load that lands can start another. Each round waits for
        // the workers, delivers their results and then looks at the workspace.
        for (int round = 0; round < 4; ++round) {
            container->workers().waitForDone();
            testing::settle();
            if (page && page->workspace()) {
                // The workspace is looked up again inside the condition, because the events
                // processed while waiting can close it.
                EXPECT_TRUE(testing::processEventsUntil(
                    [this] { return !page->workspace() || !page->workspace()->isLoading(); }));
            }
            // Processing events does not deliver deferred deletions, so they are sent by hand;
            // otherwise widgets already replaced would still be found.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    void click(const QString &key)
    {
        // A missing button fails the test and ends this helper, but not the test that called it.
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        settle();
    }
    QString message() const { return messages.isEmpty() ? QString() : messages.last(); }
    static QDialog *dialog(const QString &name) { return testing::shownDialog(name); }
    void screenshot(const QString &name) { EXPECT_TRUE(testing::saveScreenshot(*window, name)); }
};

} // namespace orvel::idea_detail_fixture
