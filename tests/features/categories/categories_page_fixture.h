#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "scoped_environment_variable.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"
#include "data/planner_test_database.h"
#include "features/categories/categories_page.h"
#include "features/categories/category_tree_view.h"
#include "services/focus_timer/focus_timer_controller.h"
#include "ui/widgets/shown_widgets.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::categories_page_fixture {

// The categories page over a fresh database, on the page stack of a window of its own (so it
// can push a category's time entries), with the timer's clocks and ticker in the test's hands.
class CategoriesPageHarness : public testing::FakeFocusTimerEnvironment {
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme
    // The category pages follow the notes binding, which with sync on would follow an account
    // controller talking to the build's server.
    testing::ScopedEnvironmentVariable _network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};

public:
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    WorkspacePageStack *stack = nullptr;
    CategoriesPage *page = nullptr;

    // The clocks stand some minutes back, so a session the test runs still lies before the real
    // present.
    CategoriesPageHarness() : FakeFocusTimerEnvironment(Instant::now().addSeconds(-600))
    {
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderBinding>{appDatabaseBinding(files.database()), binding()});
    }
    ~CategoriesPageHarness()
    {
        window.reset();
        testing::settle();
        container.reset();
    }

    void start(QSize size = QSize(1400, 900))
    {
        page = new CategoriesPage(*container);
        stack = new WorkspacePageStack(page);
        window = testing::showInWindow(stack, size);
        settleData();
    }

    void settleData()
    {
        EXPECT_TRUE(testing::waitUntil([&] {
            return !container->read(categoriesProvider).isLoading() && !container->read(categoryUsageCountsProvider).isLoading()
                   && !container->read(focusTimeSnapshotProvider).isLoading();
        }));
        testing::settle();
    }

    qint64 category(const QString &name, std::optional<qint64> parent = std::nullopt)
    {
        const auto made =
            container->read(categoryCommandsProvider)->create(Category(CategoryFields{.name = name, .parentId = parent}));
        EXPECT_TRUE(made.isSuccess());
        return made.isSuccess() ? *made.value().id() : 0;
    }
    // A finished category timer session of `seconds`, ending now.
    void tracked(qint64 categoryId, qint64 seconds)
    {
        const Instant end = Instant::now().addSeconds(-3600);
        files.execute(QStringLiteral("INSERT INTO category_time_entries (category_id, started_at, ended_at, "
                                     "duration_seconds) VALUES (?, ?, ?, ?)"),
                      {categoryId, end.addSeconds(-seconds).toUtc().toIsoString(), end.toUtc().toIsoString(), seconds});
        container->ref().bump(focusTimeSnapshotRevisionProvider);
    }

    CategoryTreeView *tree() const { return window->findChild<CategoryTreeView *>(QStringLiteral("category-tree")); }
    CategoryTreeModel *model() const { return tree()->treeModel(); }
    // The names of the rows in order, each indented by two blanks per level.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const CategoryCardFacts &facts = model()->facts(row);
            names << QString(facts.depth * 2, u' ') + facts.category.name();
        }
        return names;
    }
    const CategoryCardFacts &facts(qint64 id) const { return model()->facts(*model()->tree().rowOf(id)); }
    QString message() const { return SnackBarOverlay::of(page).currentMessage(); }

    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    // The open dialog named `name`, over the window.
    static QDialog *dialog(const QString &name)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QDialog *>(widget); found && found->isVisible() && found->objectName() == name)
                return found;
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *found = qobject_cast<QDialog *>(widget); found && found->isVisible() && found->objectName() == name)
                return found;
        return nullptr;
    }
    static void answer(const QString &dialogName, const QString &button)
    {
        QDialog *open = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (open = dialog(dialogName)) != nullptr; })) << dialogName.toStdString();
        open->findChild<QPushButton *>(button)->click();
        testing::settle();
    }

    // A click on a card's part by its key ("category-timer-3", …).
    void click(const QString &key)
    {
        const QRect rect = tree()->controlRect(key);
        ASSERT_FALSE(rect.isEmpty()) << key.toStdString();
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
        testing::settle();
    }
    // A drag with the left button from a card's part to a point in the tree's viewport, with a
    // stop on the way so the view sees where the pointer is.
    void pressOn(const QString &key)
    {
        const QRect from = tree()->controlRect(key);
        ASSERT_FALSE(from.isEmpty()) << key.toStdString();
        QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, from.center());
        moveTo(from.center() + QPoint(0, 4));
    }
    void moveTo(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, to, tree()->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
    }
    void release(QPoint at)
    {
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, at);
        testing::settle();
    }
    void drag(const QString &key, QPoint to)
    {
        pressOn(key);
        moveTo(to);
        release(to);
    }

    FocusTimerController &timer() const { return *container->controller(focusTimerProvider); }
    void passSeconds(qint64 seconds)
    {
        clocks.advance(std::chrono::seconds(seconds));
        tickers.tick();
        testing::settle();
    }
};

} // namespace orvel::categories_page_fixture
