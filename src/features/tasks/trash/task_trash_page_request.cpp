#include "features/tasks/trash/task_trash_page_request.h"

#include "providers/container/provider_container.h"
#include "providers/read_models/task_read_model_providers.h"
#include "features/tasks/trash/task_trash_dialog_view.h"

#include <QTimer>

namespace orvel {

void requestTaskTrashPage(const ProviderContainer &container, qint64 offset,
                          std::function<void(const AsyncValue<ArchivedTaskPage> &page)> done)
{
    const auto page = archivedTaskPageProvider(ArchivedTaskPageQuery{.offset = offset, .pageSize = TaskTrashDialog::kPageSize});
    struct Request {
        std::optional<ProviderSubscription> watching;
        std::function<void(const AsyncValue<ArchivedTaskPage> &)> done;
    };
    const auto request = std::make_shared<Request>();
    request->done = std::move(done);
    const auto settle = [request](const AsyncValue<ArchivedTaskPage> &value) {
        if (value.isLoading() || !request->done)
            return;
        const auto done = std::exchange(request->done, {});
        // Closed after the container's delivery is over, not from inside it.
        QTimer::singleShot(0, [request] { request->watching.reset(); });
        done(value);
    };
    request->watching.emplace(container.listen(page, settle));
    settle(container.read(page));
}

} // namespace orvel
