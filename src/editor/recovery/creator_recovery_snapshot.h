#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/creator_idea_task.h"
#include "editor/controller/editor_row.h"

#include <QList>
#include <QString>

namespace orvel {

// One open editor column as the recovery journal captures it: its rows and the stored tasks
// its editor loaded.
class CreatorRecoveryColumn {
public:
    CreatorRecoveryColumn(QString columnId, QList<CreatorIdeaTask> tasks, EditorRowList rows, double weight)
        : _columnId(std::move(columnId)), _tasks(std::move(tasks)), _rows(std::move(rows)), _weight(weight)
    {
    }

    const QString &columnId() const { return _columnId; }
    const QList<CreatorIdeaTask> &tasks() const { return _tasks; }
    const EditorRowList &rows() const { return _rows; }
    double weight() const { return _weight; }

private:
    QString _columnId;
    QList<CreatorIdeaTask> _tasks;
    EditorRowList _rows;
    double _weight;
};

// What the open editors of idea `ideaId` show, as a snapshot: stored rows keyed by their
// task's sync id, rows not saved yet by column id and row key. StateError when a column or a
// row does not match the tasks its editor loaded.
DocumentRevisionSnapshot captureCreatorRecoverySnapshot(const QList<CreatorRecoveryColumn> &columns, qint64 ideaId,
                                                        const QString &title);

} // namespace orvel
