/*
 * Opens the trash dialog over the tasks page and connects it to the providers. The first page is
 * requested before any dialog exists, so a failed read ends in a message on the page instead of an
 * empty window. Once loaded, the dialog gets that page and a set of callbacks for further pages,
 * restoring and emptying. The page widget is held through a QPointer because it may be gone when
 * an answer comes; the container is captured by reference and must outlive all of these callbacks.
 */
#include "features/tasks/trash/task_trash_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/read_models/task_read_model_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "core/errors/errors.h"
#include "features/tasks/trash/task_trash_dialog_view.h"
#include "features/tasks/trash/task_trash_page_request.h"

#include <QDebug>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

void showTaskTrashMessage(const QPointer<QWidget> &page, const QString &message)
{
    // Messages belong to the tasks page; none is shown once it is gone.
    if (page)
        SnackBarOverlay::of(page).showMessage(message, 4s);
}

TaskTrashCalls taskTrashCalls(const QPointer<QWidget> &page, const ProviderContainer &container)
{
    return {
        .loadPage =
            [&container](qint64 offset, std::function<void(std::optional<ArchivedTaskPage>)> done) {
                // `done` is copied into the inner callback, so it stays valid if the answer comes
                // after loadPage has returned.
                requestTaskTrashPage(container, offset, [done](const AsyncValue<ArchivedTaskPage> &loaded) {
                    if (loaded.hasValue()) {
                        done(loaded.value());
                        return;
                    }
                    // Nobody waits for this failure; the log gets it, and the button can be pressed again.
                    qCritical().noquote() << "The trash could not load more tasks:" << describeError(loaded.error());
                    done(std::nullopt);
                });
            },
        .restore = [page, &container](const Task &task) -> std::optional<QString> {
            // No id counts as no failure. The dialog finds its task by id, so it never passes one
            // without.
            if (!task.id())
                return std::nullopt;
            const auto failure = container.read(taskCommandsProvider)->restore(*task.id()).failure();
            if (!failure)
                return std::nullopt;
            // The message goes two ways: to the page's snack bar and back to the dialog, which
            // shows it under the task's title.
            showTaskTrashMessage(page, failure->message);
            return failure->message;
        },
        .emptyTrash = [page, &container] {
            // The command drops the trash views, the count among them.
            const auto failure = container.read(taskCommandsProvider)->emptyTrash().failure();
            if (!failure)
                return true;
            showTaskTrashMessage(page, failure->message);
            return false;
        },
    };
}

} // namespace

void showTaskTrashDialog(QWidget *context, const ProviderContainer &container)
{
    const QPointer<QWidget> page(context);
    requestTaskTrashPage(container, 0, [page, &container](const AsyncValue<ArchivedTaskPage> &first) {
        if (!page)
            return;
        if (!first.hasValue()) {
            showTaskTrashMessage(page, u"Çöp kutusu yüklenemedi: "_s + describeError(first.error()));
            return;
        }
        // The builder keeps its own copy of the page and does not depend on the lifetime of
        // `first`. It ignores the pop callback, as the dialog closes itself through reject.
        const ArchivedTaskPage initial = first.value();
        const auto build = [initial, calls = taskTrashCalls(page, container)](QWidget *root, DialogPop<bool>) {
            return new TaskTrashDialog(root, initial, calls);
        };
        showOrvelDialog<bool>(page, build, [page, &container](std::optional<bool>) {
            // The toolbar's count is read again once the dialog has closed.
            if (page)
                container.invalidate(archivedTaskCountProvider);
        });
    });
}

} // namespace orvel
