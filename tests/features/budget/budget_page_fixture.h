/*
 * Runs a real budget page over a test database and lets a test seed it, drive it and read back
 * what it shows. Rows are seeded through the command provider, which works before any window
 * exists; start() then builds the page, begins recording snack bar messages and waits for the
 * data. After that the lookups search the window by key, and settleData() is called again after
 * each action that writes, before the results are read.
 */
#pragma once

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "features/budget/budget_page.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "ui/widgets/shown_widgets.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::budget_page_fixture {

// The budget page over a fresh database in a window of its own.
class BudgetPageHarness {
    // Members are destroyed in reverse order, so the theme also outlasts the container and the
    // database.
    testing::ScopedApplicationTheme _theme{OrvelTheme::light()}; // first: the page is built in the theme

public:
    // Declared before the container, whose binding takes this database: it is built first and
    // destroyed after it.
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    // Null until start() runs. find() dereferences it, so list(), keys(), clickButton() and
    // settleData() need start() first.
    std::unique_ptr<QWidget> window;
    BudgetPage *page = nullptr;

    // The window goes here, in the body, while every member still lives. Left to member
    // destruction, `messages` would go first, although the snack bar callback set in start()
    // appends to it through `this`.
    ~BudgetPageHarness()
    {
        window.reset();
        testing::settle();
    }

    void start(QSize size = QSize(1400, 900), std::optional<QString> highlight = std::nullopt,
               std::optional<Instant> focusDate = std::nullopt)
    {
        page = new BudgetPage(container, std::move(highlight), focusDate);
        window = testing::showInWindow(page, size);
        // Each message is kept and its time cut short, so one waiting behind another is seen too.
        QWidget *shown = window.get();
        // The message is read before expire() is called, since expiring it makes room for the next
        // one. The hook is set before the first settleData(), so messages that come up during
        // loading are recorded too.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        settleData();
    }

    void settleData()
    {
        // The content widget is tested first, so the providers are read only once the month is on
        // screen. All three must have finished loading in the same pass. A timeout marks the test
        // as failed but does not stop it.
        EXPECT_TRUE(testing::waitUntil([&] {
            return find(QStringLiteral("budget-month-content")) && !container.read(budgetAllTimeTotalsProvider).isLoading()
                   && !container.read(budgetSubscriptionsProvider).isLoading()
                   && !container.read(budgetCategoriesProvider).isLoading();
        }));
        testing::settle();
    }

    // Seeding through the commands, as the page writes.
    qint64 entry(const QString &title, qint64 amount, BudgetEntryType type = BudgetEntryType::expense,
                 const QString &category = {}, Instant date = Instant::now())
    {
        // Amounts are in minor units: 1250 is what the editor takes as "12,5". The date defaults
        // to the present moment, so a test that looks at a fixed month passes its own date here
        // and the same month to start().
        const auto saved = container.read(budgetCommandsProvider)
                               ->saveEntry(BudgetEntry(BudgetEntryFields{.type = type,
                                                                         .title = title,
                                                                         .amountMinor = amount,
                                                                         .category = category,
                                                                         .entryDate = date,
                                                                         .createdAt = Instant::now()}));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. A failed save gives 0.
        EXPECT_TRUE(saved.isSuccess());
        return saved.isSuccess() ? *saved.value().id() : 0;
    }
    qint64 subscription(const QString &name, qint64 amount, SubscriptionBillingCycle cycle, bool active = true,
                        const QString &category = {}, Instant nextBilling = Instant::local(2025, 6, 1))
    {
        const auto saved = container.read(budgetCommandsProvider)
                               ->saveSubscription(BudgetSubscription(BudgetSubscriptionFields{
                                   .name = name,
                                   .amountMinor = amount,
                                   .billingCycle = cycle,
                                   .nextBillingDate = nextBilling,
                                   .category = category,
                                   .isActive = active,
                                   .createdAt = Instant::now()}));
        EXPECT_TRUE(saved.isSuccess());
        return saved.isSuccess() ? *saved.value().id() : 0;
    }

    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    FittedListView *list(const QString &key) const { return find<FittedListView>(key); }
    // The keys of a list's rows in order.
    QStringList keys(const QString &listKey, int role = Qt::UserRole + 1) const
    {
        QStringList found;
        const QAbstractItemView *view = list(listKey);
        // A list that is not found gives no keys instead of a crash, so an indexOf() on the result
        // is -1.
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            found << view->model()->index(row, 0).data(role).toString();
        return found;
    }
    // The last message the snack bar showed.
    QString message() const { return messages.isEmpty() ? QString() : messages.last(); }
    // Never cleared, in the order shown: after an action that shows nothing, message() still
    // returns the one before it.
    QStringList messages;

    // The error line of a budget editor.
    static QString editorError(QDialog *editor)
    {
        // The label is named after its dialog: "budget-entry-editor" has
        // "budget-entry-editor-error". It must exist, as it is dereferenced unchecked.
        return editor->findChild<QLabel *>(editor->objectName() + QStringLiteral("-error"))->text();
    }

    static QDialog *dialog(const QString &name) { return testing::shownDialog(name); }
    static QDialog *waitForDialog(const QString &name)
    {
        QDialog *open = nullptr;
        // The lambda stores the dialog it finds in `open`; after a timeout that is still null, so
        // callers check the result before using it.
        EXPECT_TRUE(testing::waitUntil([&] { return (open = dialog(name)) != nullptr; })) << name.toStdString();
        return open;
    }
    void clickButton(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        // Leaves only this function: the calling test goes on after a missing button.
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        testing::settle();
    }
};

} // namespace orvel::budget_page_fixture
