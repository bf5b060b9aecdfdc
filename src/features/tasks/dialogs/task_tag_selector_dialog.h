#pragma once

#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/tasks/dialogs/task_tag_selector.h"
#include "features/tasks/dialogs/task_tag_selector_groups.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvel {

class OrvelIconButton;
class BusyCircle;

// "Görev etiketleri": the tags grouped by normalised name with a check box per tag, a field that
// creates a tag at once and a "Birleştir" per group of duplicates that merges them at once, both
// through the operations it was given. "Uygula" pops the selection; "Vazgeç" rejects.
class TaskTagSelectorDialog : public AlertDialog {
public:
    TaskTagSelectorDialog(QWidget *root, TaskTagSelectorOperations operations, const std::set<QString> &selectedSyncIds,
                          std::vector<TaskTag> tags, DialogPop<TaskTagSelection> pop);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _create();
    void _chooseSurvivor(const std::vector<TaskTag> &group);
    void _merge(const QString &survivorSyncId, const std::vector<TaskTag> &group);
    void _rebuildGroups();
    QWidget *_groupWidget(const detail::TaskTagGroupView &view);
    void _refreshSubtitles();
    void _refreshBusy();
    void _setError(std::optional<QString> error);
    void _applyErrorColour();
    bool _open() const { return !_closed; }

    const TaskTagSelectorOperations _operations;
    std::vector<TaskTag> _tags;
    std::set<QString> _selected;
    std::optional<QString> _error;
    bool _creating = false;
    bool _merging = false;
    bool _closed = false;
    std::set<QString> _collapsed; // groups the user folded, kept across rebuilds

    QLabel *_empty = nullptr;
    QVBoxLayout *_groupColumn = nullptr;
    QLineEdit *_name = nullptr;
    OrvelIconButton *_createButton = nullptr;
    BusyCircle *_spinner = nullptr;
    QLabel *_errorLine = nullptr;
    std::map<QString, QLabel *> _subtitles;
    std::vector<QPushButton *> _mergeButtons;
};

} // namespace orvel
