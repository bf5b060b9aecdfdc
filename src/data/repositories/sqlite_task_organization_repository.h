#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/task_organization_repository.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// Tags in `tags` and their links in `task_tag_links`, and the quick add of a root task
// with its tags. Each write is one transaction; tag and link times are stored in UTC.
class SqliteTaskOrganizationRepository : public TaskOrganizationRepository {
public:
    explicit SqliteTaskOrganizationRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<TaskTag> listTags() override;
    std::vector<TaskTag> tagsForTask(qint64 taskId) override;
    TaskTag createTag(const QString &name) override;
    void setTaskTags(qint64 taskId, const std::set<QString> &tagSyncIds) override;
    void mergeTags(const std::set<QString> &mergedSyncIds, const QString &survivorSyncId) override;
    Task createTaskWithTags(const std::vector<QString> &newTagNames, const std::set<QString> &existingTagSyncIds,
                            const Task &task) override;

private:
    Instant _nowUtc() const { return _clock().toUtc(); }

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
