#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QPushButton;

namespace orvel {

// One row of a selection in the weekly goal editor. A row without an id can never be ticked.
struct WeeklyGoalChoice {
    std::optional<qint64> id;
    QString name;
    int depth = 0; // indents the row 18 px per level
};

// A titled list of check boxes bound to a set of ids, under a header with "Tümü" (every row's
// id; disabled without rows) and "Temizle" (none). Without rows it shows `emptyText`. The set
// may hold ids that no row shows; they stay until "Tümü" or "Temizle" replaces the set.
// Named `key`; its header buttons `key` + "-all" and "-clear", its empty text `key` + "-empty"
// and each row that has an id `key` + "-" + the id.
class WeeklyGoalSelection : public QWidget {
public:
    // `selected` must outlive the widget.
    WeeklyGoalSelection(const QString &key, const QString &title, const QString &emptyText,
                        std::vector<WeeklyGoalChoice> choices, std::set<qint64> &selected, QWidget *parent = nullptr);

private:
    void _replace(std::set<qint64> ids);

    std::set<qint64> &_selected;
    std::vector<std::pair<std::optional<qint64>, QCheckBox *>> _rows;
};

} // namespace orvel
