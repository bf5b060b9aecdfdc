#pragma once

#include "domain/models/timer_record_target.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QDialog>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace orvel {

class OrvelIconButton;

// Where a record or the running timer is filed ("timer-target-picker"): an overview of the
// kinds with their counts, the targets of one kind, the content to-dos under their ideas; one
// search filters both levels. It ends with the chosen target, or with nothing.
class TimerTargetPickerDialog : public QDialog {
public:
    // The role of a row's key ("timer-target-" and the identity, "timer-creator-content-" and the
    // idea) in the target list.
    static constexpr int KeyRole = Qt::UserRole + 1;

    TimerTargetPickerDialog(QWidget *root, std::vector<TimerRecordTarget> targets,
                            std::optional<TimerRecordTarget> selected, DialogPop<TimerRecordTarget> pop);

private:
    void _openGroup(std::optional<TimerRecordType> group);
    void _rebuild();
    void _showOverview(const std::vector<TimerRecordTarget> &filtered);
    void _showGroup(const std::vector<TimerRecordTarget> &filtered);
    void _showEmpty(const QString &text);
    QTreeWidgetItem *_targetRow(const TimerRecordTarget &target, const QString &text, bool withContext);
    void _choose(QTreeWidgetItem *item);

    std::vector<TimerRecordTarget> _targets;
    std::optional<TimerRecordTarget> _selected;
    DialogPop<TimerRecordTarget> _pop;
    std::optional<TimerRecordType> _group;
    std::map<QString, TimerRecordTarget> _byKey;
    std::map<QString, bool> _expansion; // idea groups the user opened or closed
    bool _filling = false;

    OrvelIconButton *_back;
    QLabel *_title;
    QLineEdit *_search;
    QAction *_clear;
    QStackedWidget *_body;
    QWidget *_overview;
    QVBoxLayout *_cards;
    QTreeWidget *_list;
    QLabel *_empty;
};

// Opens the picker over the window of `context`; a tap outside cancels it.
void showTimerTargetPicker(QWidget *context, const std::vector<TimerRecordTarget> &targets,
                           const std::optional<TimerRecordTarget> &selected,
                           std::function<void(std::optional<TimerRecordTarget>)> onResult);

} // namespace orvel
