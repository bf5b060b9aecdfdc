/*
 * Builds a shown, laid-out shell window for tests and offers lookups by object name plus helpers
 * that move the fake time. The constructor nests the shell in the scope view and the scope view in
 * the window, then waits until the window is exposed and settled, so a test can click at once. The
 * timer, controller, registry and features are public: tests change them directly and then pump
 * events, through settleWorkspace or processEvents, before they look at the widgets.
 */
#pragma once

#include "providers/focus/focus_timer_container.h"
#include "app/shell/app_shell.h"
#include "app/shell/sidebar_item.h"
#include "app/shell/timer_dock.h"
#include "ui/workspace/workspace_view_fixture.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace orvel::testing {

// One window as the program builds it: the shell in the window's scope over a focus timer
// with faked clocks and ticker, every tab a DesktopWorkspacePage of the test pages.
struct ShellFixture {
    explicit ShellFixture(QSize size = {1280, 800},
                          std::vector<WorkspaceSection> sections = {workspaceSections.begin(), workspaceSections.end()},
                          TimerDockActions actions = {})
        : registry(testPages(sections)), window(std::make_unique<QWidget>())
    {
        scopeView = new DesktopWorkspaceScopeView({controller, routes, 0}, window.get());
        const DesktopWorkspaceScope &scope = scopeView->scope();
        // The builders capture this and a reference to the scope view's scope, so the fixture must
        // stay where it was constructed for as long as the window lives.
        shell = new AppShell(
            timer.container, scope, registry, features,
            {.pageBuilder = [this, &scope](const std::shared_ptr<WorkspaceTab> &tab) -> QWidget * {
                 return new DesktopWorkspacePage(scope, registry, features, tab);
             },
             .isSectionEnabled = [this](WorkspaceSection section) {
                 // Reads the feature state at the time of the call, so a later features.set
                 // changes the answer.
                 return registry.isOffered(section, features.state());
             },
             .onCloseTab = {},
             .tabScopeBuilder = [](const std::shared_ptr<WorkspaceTab> &tab, QWidget *navigator) -> QWidget * {
                 return new DesktopTabScope(tab, navigator);
             }},
            std::move(actions));
        scopeView->setChild(shell);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scopeView);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settleWorkspace();
    }

    void resize(QSize size)
    {
        window->resize(size);
        settleWorkspace();
    }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        // Null means either no widget of that name or one of another type; the cast to W comes
        // after the lookup by name.
        return dynamic_cast<W *>(window->findChild<QWidget *>(name));
    }
    QWidget *sidebar() const { return find(QStringLiteral("app-sidebar")); }
    SidebarItem *entry(int section) const
    {
        return find<SidebarItem>(QStringLiteral("app-sidebar-section-%1").arg(section));
    }
    // The sidebar's entries, top to bottom.
    std::vector<const SidebarItem *> entries() const
    {
        std::vector<const SidebarItem *> items;
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (const auto *item = dynamic_cast<const SidebarItem *>(button))
                items.push_back(item);
        }
        return items;
    }
    QStringList entryLabels() const
    {
        QStringList labels;
        for (const SidebarItem *item : entries())
            labels << item->text();
        return labels;
    }
    std::vector<int> selectedSections() const
    {
        std::vector<int> sections;
        for (const SidebarItem *item : entries()) {
            if (item->isSelected())
                sections.push_back(item->objectName().section(u'-', -1).toInt());
        }
        return sections;
    }
    // The running timer's elapsed text as the full dock shows it.
    QString dockElapsed() const
    {
        const auto *label = find<QLabel>(QStringLiteral("timer-dock-elapsed"));
        return label ? label->text() : QStringLiteral("<no elapsed>");
    }
    // Moves the fake clocks on and lets the ticker tick once.
    void run(std::chrono::microseconds by)
    {
        // The clocks move before the tick, so that tick already sees the new time. However long
        // the step, there is one tick: run(3600s) is a jump, not an hour of ticks.
        timer.clocks.advance(by);
        timer.tickers.tick();
        QCoreApplication::processEvents();
    }
    void startTask(const QString &title)
    {
        timer.container.controller(focusTimerProvider)->start(timer.insertTask(title));
        QCoreApplication::processEvents();
    }

    // The timer and the workspace outlive the window, as the program's do.
    FocusTimerContainer timer;
    DesktopWorkspaceRoutes routes;
    DesktopWorkspaceController controller;
    WorkspaceFeatureSwitches features{{.creator = true, .collaboration = true}};
    WorkspacePageRegistry registry;
    // Declared after the timer, routes, controller, features and registry, so it is destroyed
    // before them and its child widgets go while what they refer to still exists.
    std::unique_ptr<QWidget> window;
    DesktopWorkspaceScopeView *scopeView = nullptr;
    AppShell *shell = nullptr;
};

} // namespace orvel::testing
