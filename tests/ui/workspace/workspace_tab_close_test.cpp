/*
 * Drives the closing of a tab from the request, through the confirmation dialog and the flush of
 * unsaved work, to either a closed tab or a snack bar message. The fixture's close callback hands
 * the tab to workspaceTabCloser, which reports back through the answer function. Delays go into
 * hand-fired queues, one for the closer and one for the snack bar, so the five and four second
 * limits pass without real waiting. Each test starts with two tabs, the first one active.
 */
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_tab_close.h"
#include "ui/workspace/workspace_view_fixture.h"
#include "core/errors/errors.h"

#include <QDialog>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::WorkspaceFixture;

// Time moved by hand: every delay waits until the test fires it.
struct ManualDelay {
    struct Pending {
        std::chrono::milliseconds duration;
        std::function<void()> action;
    };
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive whoever schedules through it.
    UiDelay delay()
    {
        return [this](std::chrono::milliseconds duration, std::function<void()> action) {
            pending.push_back({duration, std::move(action)});
        };
    }
    // Runs the oldest waiting action of that duration; false when none waits.
    bool fire(std::chrono::milliseconds duration)
    {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->duration == duration) {
                // The action is moved out and its entry erased before the call, because an action
                // that schedules a new delay appends to the same vector and would invalidate the
                // iterator.
                auto action = std::move(it->action);
                pending.erase(it);
                action();
                return true;
            }
        }
        return false;
    }
    std::vector<Pending> pending;
};

// The workspace with the shell's close callback: tabs flush through `flush`, time is manual.
struct ClosingWorkspace {
    // The fixture gets three sections and all feature switches off. The callback reads scopeView
    // only when a close is requested, by which time the fixture has been built.
    explicit ClosingWorkspace(WorkspaceTabSaveFlush flush)
        : workspace({1100, 700}, {WorkspaceSection::tasks, WorkspaceSection::routines, WorkspaceSection::today}, {},
                    [this, flush](const std::shared_ptr<WorkspaceTab> &tab, std::function<void(bool)> answer) {
                        // Counts the requests that reach the shell's callback, which is how the
                        // tests see that a repeated Ctrl+W was swallowed.
                        ++asked;
                        workspaceTabCloser(workspace.scopeView->scope(),
                                           {.flushSaves = flush, .flushTimeLimit = 5000ms, .delay = time.delay()})(
                            tab, std::move(answer));
                    })
    {
        SnackBarOverlay::install(workspace.window.get(), snackTime.delay());
        // Opens Rutinler as a second tab with id 2, then goes back to tab 1, so a Ctrl+W asks
        // about Görevler.
        workspace.controller.openSection(WorkspaceSection::routines, 0, 0);
        workspace.controller.selectTab(1);
        QApplication::processEvents();
    }

    QDialog *dialog() const
    {
        // Null when no modal dialog is open; click() uses the result unchecked, so a test has to
        // make sure the dialog is there first.
        return dynamic_cast<QDialog *>(QApplication::activeModalWidget());
    }
    void click(const QString &button) const
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(button), Qt::LeftButton);
        QApplication::processEvents();
    }
    QString snackBar() const { return SnackBarOverlay::of(workspace.window.get()).currentMessage(); }

    ManualDelay time;
    ManualDelay snackTime;
    int asked = 0;
    // Declared last so that it is destroyed first: its close callback and the snack bar use the
    // queues and the counter above.
    WorkspaceFixture workspace;
};

// The one message expected for a failed, a throwing and an overdue flush alike.
const QString kKeptOpen = u"Sekme açık tutuldu. Kaydedilmemiş düzenlemeyi tamamlayın veya kayıt hatasını giderin."_s;

TEST(WorkspaceTabClose, ClosingATabSelectsItAndAsksFirst)
{
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    // No flush function is given, so a confirmed close has no save to wait for.
    ClosingWorkspace closing({});
    // Tab 1 is active before the menu of tab 2 is used; the later check for id 2 therefore proves
    // that asking selected the tab.
    ASSERT_EQ(closing.workspace.controller.activeTab(0)->id(), 1);
    ASSERT_TRUE(testing::chooseMenuEntry(closing.workspace.find<QToolButton>(u"workspace-tab-menu-2"_s),
                                         u"Sekmeyi kapat"_s));
    QDialog *dialog = closing.dialog();
    ASSERT_TRUE(dialog);
    // Above the window that opened it, and the window that takes the keys.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    EXPECT_EQ(dialog->windowHandle()->transientParent(), closing.workspace.window->windowHandle());
    EXPECT_EQ(closing.workspace.controller.activeTab(0)->id(), 2); // the user sees what will close
    EXPECT_EQ(dialog->findChild<QLabel *>(u"workspace-tab-close-title"_s)->text(), u"Rutinler sekmesini kapat?"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"workspace-tab-close-text"_s)->text(),
              u"Otomatik kaydedilen içerik korunur. Henüz gönderilmemiş girişler kapanır. Kaydedilmemiş düzenleme "
              "formu varsa önce Kaydet veya Vazgeç ile tamamlayın."_s);
    EXPECT_LE(dialog->width(), 520);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"workspace-tab-close-cancel"_s)->text(), u"Vazgeç"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"workspace-tab-close-confirm"_s)->text(), u"Sekmeyi kapat"_s);
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"workspace-tab-close-dialog"_s));

    // With nothing pending the confirmation closes the tab.
    closing.click(u"workspace-tab-close-confirm"_s);
    // Runs the deletions queued by deleteLater, so that the checks below see the workspace without
    // the closed widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closing.workspace.tabIdsIn(0), std::vector<int>{1});
    EXPECT_FALSE(closing.dialog());
    EXPECT_EQ(closing.snackBar(), QString());
}

TEST(WorkspaceTabClose, AFlushThatFailsThrowsOrOutlastsFiveSecondsKeepsTheTabAndSaysWhy)
{
    enum class Flush { saves, fails, throws, neverAnswers };
    struct FlushCase {
        const char *name;
        Flush flush;
        bool closes;
    };
    const FlushCase cases[] = {
        {"saved", Flush::saves, true},
        {"failed", Flush::fails, false},
        {"threw", Flush::throws, false},
        {"still saving after 5 s", Flush::neverAnswers, false},
    };
    for (const FlushCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> flushed;
        // Keeps the unanswered callback so that the test can call it after the time limit has
        // passed.
        std::function<void(bool)> late;
        // The flush refers to the two locals above, which are declared first and so outlive the
        // workspace that calls it.
        ClosingWorkspace closing([&](int tabId, std::function<void(bool)> answer) {
            flushed.push_back(tabId);
            switch (c.flush) {
            case Flush::saves:
                answer(true);
                break;
            case Flush::fails:
                answer(false);
                break;
            case Flush::throws:
                throw StateError(u"Kayıt başarısız."_s);
            case Flush::neverAnswers:
                late = answer;
                break;
            }
        });
        QTest::keyClick(closing.workspace.view, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(closing.dialog());
        EXPECT_EQ(closing.dialog()->findChild<QLabel *>(u"workspace-tab-close-title"_s)->text(),
                  u"Görevler sekmesini kapat?"_s);
        closing.click(u"workspace-tab-close-confirm"_s);
        EXPECT_EQ(flushed, std::vector<int>{1});
        // The limit is scheduled even when the flush answers or throws at once, so one delay is
        // pending in all four cases; only the unanswered one fires it.
        ASSERT_EQ(closing.time.pending.size(), 1u); // the time limit, waiting
        if (c.flush == Flush::neverAnswers) {
            // Saving: the dialog stays, both buttons wait, Escape does nothing.
            QDialog *dialog = closing.dialog();
            ASSERT_TRUE(dialog);
            auto *confirm = dialog->findChild<QPushButton *>(u"workspace-tab-close-confirm"_s);
            EXPECT_EQ(confirm->text(), u"Kaydediliyor…"_s);
            EXPECT_FALSE(confirm->isEnabled());
            EXPECT_FALSE(dialog->findChild<QPushButton *>(u"workspace-tab-close-cancel"_s)->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(closing.time.fire(5000ms));
            // A success arriving after the limit must not close the tab, which the count of two
            // tabs below confirms.
            late(true); // too late: the answer has been given
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(closing.dialog());
        EXPECT_EQ(closing.workspace.controller.tabs().size(), c.closes ? 1u : 2u);
        EXPECT_EQ(closing.snackBar(), c.closes ? QString() : kKeptOpen);
        if (c.closes)
            continue;
        if (c.flush == Flush::neverAnswers) {
            EXPECT_TRUE(testing::saveScreenshot(*closing.workspace.window, u"workspace-tab-kept-open"_s));
        }
        // The message stays 4 seconds; the tab can be asked about again.
        ASSERT_EQ(closing.snackTime.pending.size(), 1u);
        // Firing by duration also checks the length: fire() returns false if the snack bar asked
        // for anything but 4000 ms.
        EXPECT_TRUE(closing.snackTime.fire(4000ms));
        EXPECT_EQ(closing.snackBar(), QString());
        QTest::keyClick(closing.workspace.view, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(closing.dialog());
        EXPECT_EQ(closing.asked, 2);
        // Cancels the second question so that no modal dialog is left open when this case's
        // workspace is destroyed.
        closing.click(u"workspace-tab-close-cancel"_s);
    }
}

TEST(WorkspaceTabClose, VazgecAndEscapeKeepTheTabWithoutAMessageAndAPendingQuestionIsAskedOnce)
{
    int flushes = 0;
    // This flush would succeed if called, so zero flushes and two remaining tabs show that
    // cancelling never gets as far as saving.
    ClosingWorkspace closing([&](int, std::function<void(bool)> answer) {
        ++flushes;
        answer(true);
    });
    QTest::keyClick(closing.workspace.view, Qt::Key_W, Qt::ControlModifier);
    QDialog *first = closing.dialog();
    ASSERT_TRUE(first);
    // A second Ctrl+W while the first close waits for its answer asks nothing.
    QTest::keyClick(closing.workspace.view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closing.asked, 1);
    EXPECT_EQ(closing.dialog(), first);
    closing.click(u"workspace-tab-close-cancel"_s);
    EXPECT_FALSE(closing.dialog());

    QTest::keyClick(closing.workspace.view, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(closing.dialog());
    QTest::keyClick(closing.dialog(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(closing.dialog());

    // Ctrl+W was pressed three times but asked twice, because the second press came while the
    // first dialog was still open.
    EXPECT_EQ(closing.asked, 2);
    EXPECT_EQ(flushes, 0);
    EXPECT_EQ(closing.workspace.controller.tabs().size(), 2u);
    EXPECT_EQ(closing.snackBar(), QString());
}

} // namespace
} // namespace orvel
