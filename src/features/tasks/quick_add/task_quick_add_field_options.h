#pragma once

#include "core/utils/enum_table.h"
#include "features/tasks/quick_add/task_quick_add.h"

#include <QListView>
#include <functional>
#include <vector>

class QStandardItemModel;

namespace orvel {

// The suggestion list under the quick-add field: one row per suggestion with its kind's icon,
// its label cut with an ellipsis and the kind's word at the right ("Kategori", "Platform",
// "Etiket", "Yeni etiket oluştur"), each keyed "task-quick-add-option-<kind>-<id>". The field
// keeps the keyboard focus: the list never takes it, and only tells which row was clicked.
class TaskQuickAddFieldOptions : public QListView {
public:
    // The model role of a row's key.
    static constexpr int keyRole = Qt::UserRole + 1;

    TaskQuickAddFieldOptions(std::function<void(int row)> clicked, QWidget *parent);

    void setOptions(const std::vector<TaskQuickAddSuggestion> &options);
    const std::vector<TaskQuickAddSuggestion> &options() const { return _options; }
    // The highlighted row, tinted with the accent.
    int highlighted() const { return _highlighted; }
    void setHighlighted(int row);
    // Shown under `anchor` (left edges aligned) inside the window the list lies in.
    void placeUnder(const QWidget &anchor);

private:
    std::function<void(int)> _clicked;
    QStandardItemModel *_model;
    std::vector<TaskQuickAddSuggestion> _options;
    int _highlighted = 0;
};

// The code names a kind in keys; the label is its word on screen.
template <>
struct EnumTable<TaskQuickAddTargetKind> {
    static constexpr EnumEntry<TaskQuickAddTargetKind> entries[] = {
        {TaskQuickAddTargetKind::category, u"category", u"Kategori"},
        {TaskQuickAddTargetKind::platform, u"platform", u"Platform"},
        {TaskQuickAddTargetKind::tag, u"tag", u"Etiket"},
        {TaskQuickAddTargetKind::createTag, u"createTag", u"Yeni etiket oluştur"},
    };
};

} // namespace orvel
