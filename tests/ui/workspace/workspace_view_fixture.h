#pragma once

#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_page.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/desktop_workspace_scope_view.h"
#include "ui/workspace/desktop_workspace_view.h"
#include "ui/workspace/workspace_feature_switches.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_page_registry.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_section.h"
#include "ui/workspace/workspace_tab.h"
#include "ui/workspace/workspace_tab_button.h"
#include "ui/workspace/workspace_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvel::testing {

// A section page of the tests: its title, the location it was built with, a field whose text
// shows that the page kept its state, and a button that opens a detail page keyed
// "test-detail:" + section in the page's own tab.
class TestSectionPage : public QWidget {
public:
    explicit TestSectionPage(const WorkspaceSectionPageContext &context)
        : location(context.location), field(new QLineEdit(this)), openDetail(new QPushButton(this))
    {
        const int section = workspaceSectionNumber(context.tab->section());
        setObjectName(QStringLiteral("test-page-%1").arg(section));
        auto *column = new QVBoxLayout(this);
        auto *title = new QLabel(workspaceSectionTitle(context.tab->section()), this);
        QFont large = title->font();
        large.setPixelSize(22);
        large.setWeight(QFont::DemiBold);
        title->setFont(large);
        column->addWidget(title);
        field->setObjectName(QStringLiteral("test-field"));
        field->setPlaceholderText(QStringLiteral("Bu sayfada ara"));
        column->addWidget(field);
        openDetail->setObjectName(QStringLiteral("test-open-detail"));
        openDetail->setText(QStringLiteral("Ayrıntıyı aç"));
        column->addWidget(openDetail, 0, Qt::AlignLeft);
        column->addStretch(1);
        connect(openDetail, &QPushButton::clicked, this, [this, section] {
            openWorkspacePage(
                this,
                [section] {
                    auto *detail = new QLabel(QStringLiteral("Ayrıntı %1").arg(section));
                    detail->setObjectName(QStringLiteral("test-detail-%1").arg(section));
                    return detail;
                },
                QStringLiteral("test-detail:%1").arg(section),
                [finished = detailsFinished](std::exception_ptr) { ++*finished; });
        });
    }

    std::optional<DesktopWorkspaceLocation> location;
    QLineEdit *field;
    QPushButton *openDetail;
    // How many of its detail pages have finished; outlives the page.
    std::shared_ptr<int> detailsFinished = std::make_shared<int>(0);
};

inline WorkspacePageRegistry testPages(const std::vector<WorkspaceSection> &sections)
{
    WorkspacePageRegistry registry;
    for (const WorkspaceSection section : sections)
        registry.add(section, [](const WorkspaceSectionPageContext &context) { return new TestSectionPage(context); });
    return registry;
}

// A top-level window that counts the key presses nobody inside it handled, leaving out the
// presses of the modifier keys themselves.
class TestWindow : public QWidget {
public:
    int unhandledKeys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            ++unhandledKeys;
        event->accept();
    }
};

// One window of the workspace as the shell builds it: every tab a DesktopWorkspacePage inside a
// DesktopTabScope, under the window's scope view; sections offered when they have a page and
// their switches are on.
struct WorkspaceFixture {
    using CloseTab = std::function<void(const std::shared_ptr<WorkspaceTab> &, std::function<void(bool)>)>;

    explicit WorkspaceFixture(QSize size = {1200, 760},
                              std::vector<WorkspaceSection> sections = {workspaceSections.begin(),
                                                                        workspaceSections.end()},
                              WorkspaceFeatures initial = {.creator = true, .collaboration = true},
                              CloseTab closeTab = {})
        : features(initial), registry(testPages(sections)), window(std::make_unique<TestWindow>())
    {
        scopeView = new DesktopWorkspaceScopeView({controller, routes, 0}, window.get());
        const DesktopWorkspaceScope &scope = scopeView->scope();
        view = new DesktopWorkspaceView(
            controller, 0,
            {.pageBuilder = [this, &scope](const std::shared_ptr<WorkspaceTab> &tab) -> QWidget * {
                 return new DesktopWorkspacePage(scope, registry, features, tab);
             },
             .isSectionEnabled = [this](WorkspaceSection section) {
                 return registry.isOffered(section, features.state());
             },
             .onCloseTab = closeTab ? closeTab
                                    : CloseTab([](const std::shared_ptr<WorkspaceTab> &, std::function<void(bool)> answer) {
                                          answer(true);
                                      }),
             .tabScopeBuilder = [](const std::shared_ptr<WorkspaceTab> &tab, QWidget *navigator) -> QWidget * {
                 return new DesktopTabScope(tab, navigator);
             }});
        scopeView->setChild(view);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scopeView);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        return dynamic_cast<W *>(window->findChild<QWidget *>(name));
    }
    // Only what is on screen.
    template <class W = QWidget>
    W *shown(const QString &name) const
    {
        W *widget = find<W>(name);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    QWidget *pane(int number) const { return find(QStringLiteral("workspace-pane-%1").arg(number)); }
    WorkspaceTabButton *tabButton(int tabId) const
    {
        return dynamic_cast<WorkspaceTabButton *>(find(QStringLiteral("workspace-tab-%1").arg(tabId)));
    }
    TestSectionPage *pageOf(int tabId) const
    {
        auto *content = find(QStringLiteral("workspace-tab-content-%1").arg(tabId));
        for (const auto &tab : controller.tabs()) {
            if (content && tab->id() == tabId)
                return dynamic_cast<TestSectionPage *>(
                    content->findChild<QWidget *>(
                        QStringLiteral("test-page-%1").arg(workspaceSectionNumber(tab->section()))));
        }
        return nullptr;
    }
    std::vector<int> tabIdsIn(int pane) const
    {
        std::vector<int> ids;
        for (const auto &tab : controller.tabsIn(0, pane))
            ids.push_back(tab->id());
        return ids;
    }
    const WorkspaceWindow &layout() const { return *controller.window(0); }

    // The controllers outlive the window, as the windows host keeps them.
    DesktopWorkspaceRoutes routes;
    DesktopWorkspaceController controller;
    WorkspaceFeatureSwitches features;
    WorkspacePageRegistry registry;
    std::unique_ptr<TestWindow> window;
    DesktopWorkspaceScopeView *scopeView = nullptr;
    DesktopWorkspaceView *view = nullptr;
};

// Lets the deferred work of the workspace run: the next turn's focus handoffs and refreshes,
// and the deletion of what was closed.
inline void settleWorkspace()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens a tool button's menu without its modal loop and clicks the entry with `text`; false
// when there is no enabled entry of that text.
inline bool chooseMenuEntry(QToolButton *button, const QString &text)
{
    QMenu *menu = button->menu();
    if (!menu)
        return false;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction *action : menu->actions()) {
        if (action->text() == text && action->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QApplication::processEvents();
            return true;
        }
    }
    menu->hide();
    return false;
}

inline QStringList menuEntries(QToolButton *button)
{
    QMenu *menu = button->menu();
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text();
    }
    return entries;
}

} // namespace orvel::testing
