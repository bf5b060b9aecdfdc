#include "app/startup/desktop_startup.h"
#include "app/startup/external_change_follower.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "data/repositories/sqlite_task_repository.h"
#include "features/tasks/dialogs/task_planning_actions.h"
#include "line_peer_process.h"
#include "providers/provider_database.h"
#include "providers/read_models/task_read_model_providers.h"
#include "scoped_environment_variable.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::waitUntil;

// The other window on the same data directory (helpers/task_peer_main.cpp), a process of its own.
class OtherWindow : public testing::LinePeerProcess {
public:
    OtherWindow() : LinePeerProcess(QStringLiteral(ORVEL_TASK_PEER_PATH))
    {
        EXPECT_EQ(run(u"open "_s + qEnvironmentVariable("ORVEL_DATA_DIR")), u"ok"_s);
    }
    void rename(qint64 taskId, const QString &title)
    {
        EXPECT_EQ(run(u"rename %1 %2"_s.arg(taskId).arg(title)), u"ok"_s);
    }
};

QString workspaceTitle(const ProviderContainer &container, qint64 taskId)
{
    const auto tasks = container.read(workspaceTasksProvider);
    if (!tasks.hasValue())
        return {};
    for (const Task &task : tasks.value())
        if (task.id() == taskId)
            return task.title();
    return {};
}

// The visible dialog of that name over `window` once it opened, else null.
QDialog *openDialog(const QWidget &window, const QString &name)
{
    QDialog *found = nullptr;
    waitUntil([&] {
        for (QDialog *dialog : window.findChildren<QDialog *>())
            if (dialog->isVisible() && dialog->objectName() == name)
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Regression: with two windows of the program on one data directory, the second never showed
// the first one's rename, and saving its edit dialog (only the description changed) wrote the
// old title back. The window now follows the other process's commit by itself, and the dialog
// opened before the rename writes only the description.
TEST(ExternalChanges, AWindowFollowsTheOtherProcessRenameAndItsStaleDialogKeepsIt)
{
    prepareToolkit();
    testing::KeepApplicationFont font;
    testing::PlannerTestDatabase files;
    testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", "1");
    const qint64 id = *SqliteTaskRepository(files.database()).create(testing::newTask(u"Eski başlık"_s)).id();
    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[&] { return logs.path(); }};
    StartupStopwatch stopwatch;
    DesktopStartup startup(files.database(), buildRootView, diagnostics, stopwatch);
    startup.start();
    ASSERT_TRUE(waitUntil([&] { return startup.stage() == DesktopStartup::Stage::running; }));
    ProviderContainer &container = *startup.container();
    const ProviderSubscription watching = container.listen(workspaceTasksProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return workspaceTitle(container, id) == u"Eski başlık"_s; }));

    std::optional<std::optional<QString>> answer;
    editTaskWithPlanning(startup.window(), container, *SqliteTaskRepository(files.database()).findById(id),
                         [&](std::optional<QString> failure) { answer = failure; });
    QDialog *dialog = openDialog(*startup.window(), u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);

    OtherWindow other;
    other.rename(id, u"Yeni başlık"_s);
    // No page switch, no activation: the window's own timer finds the commit.
    QElapsedTimer followed;
    followed.start();
    ASSERT_TRUE(waitUntil([&] { return workspaceTitle(container, id) == u"Yeni başlık"_s; }));
    EXPECT_LT(followed.elapsed(), ExternalChangeFollower::kInterval.count() + 2000);

    dialog->findChild<QPlainTextEdit *>(u"task-edit-description"_s)->setPlainText(u"Sadece açıklama"_s);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"task-edit-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt) << answer->value_or(QString()).toStdString();
    const Task stored = *SqliteTaskRepository(files.database()).findById(id);
    EXPECT_EQ(stored.title(), u"Yeni başlık"_s) << stored.title().toStdString();
    EXPECT_EQ(stored.description(), u"Sadece açıklama"_s) << stored.description().toStdString();
}

// Activating the window asks at once, without waiting for the timer.
TEST(ExternalChanges, ActivatingTheWindowLoadsWhatAnotherProcessCommitted)
{
    testing::ProviderDatabase db;
    const qint64 id = *SqliteTaskRepository(db.files.database()).create(testing::newTask(u"Eski başlık"_s)).id();
    const ProviderSubscription watching = db.container.listen(workspaceTasksProvider, [](const auto &) {});
    QWidget window;
    const ExternalChangeFollower follower(window, db.files.database(), db.container, std::chrono::hours(1));
    ASSERT_TRUE(waitUntil([&] { return workspaceTitle(db.container, id) == u"Eski başlık"_s; }));

    OtherWindow other;
    other.rename(id, u"Yeni başlık"_s);
    QTest::qWait(300);
    EXPECT_EQ(workspaceTitle(db.container, id), u"Eski başlık"_s) << "nothing asked yet";
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_TRUE(waitUntil([&] { return workspaceTitle(db.container, id) == u"Yeni başlık"_s; }));
}

} // namespace
} // namespace orvel
