/*
 * Builds a titled column of check boxes that edits a set of ids owned by the caller. Ticking a row
 * writes its id straight into that set, so there is no separate step that collects the result. The
 * two header buttons work the other way round: they replace the whole set through _replace(),
 * which then brings the rows in line with it.
 */
#include "features/focus/goals/weekly_goal_editor_selection.h"

#include "ui/widgets/dialog_button_styles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kWeeklySelectionIndent = 18;

QPushButton *weeklySelectionAction(const QString &key, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    styleTextDialogAction(*button);
    return button;
}

} // namespace

WeeklyGoalSelection::WeeklyGoalSelection(const QString &key, const QString &title, const QString &emptyText,
                                         std::vector<WeeklyGoalChoice> choices, std::set<qint64> &selected,
                                         QWidget *parent)
    : QWidget(parent), _selected(selected)
{
    setObjectName(key);
    auto *heading = new QLabel(title);
    heading->setObjectName(key + u"-title"_s);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    QPushButton *all = weeklySelectionAction(key + u"-all"_s, u"Tümü"_s);
    QPushButton *clear = weeklySelectionAction(key + u"-clear"_s, u"Temizle"_s);
    // The clear button stays enabled even without rows, because the set may still hold ids that
    // have no row.
    all->setEnabled(!choices.empty());
    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(heading, 1);
    header->addWidget(all);
    header->addWidget(clear);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(header);
    if (choices.empty()) {
        auto *empty = new QLabel(emptyText);
        empty->setObjectName(key + u"-empty"_s);
        empty->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(empty);
    }
    for (const WeeklyGoalChoice &choice : choices) {
        auto *row = new QCheckBox(choice.name);
        if (choice.id)
            row->setObjectName(key + u"-"_s + QString::number(*choice.id));
        // A row without an id starts unticked, is disabled and gets no handler, so it can't affect
        // the set.
        row->setChecked(choice.id && _selected.count(*choice.id));
        row->setEnabled(choice.id.has_value());
        if (choice.id)
            connect(row, &QCheckBox::toggled, this, [this, id = *choice.id](bool on) {
                if (on)
                    _selected.insert(id);
                else
                    _selected.erase(id);
            });
        auto *indented = new QHBoxLayout;
        // The indent is a left margin around the row: depth 2 gives 2 * 18 = 36 px.
        indented->setContentsMargins(choice.depth * kWeeklySelectionIndent, 0, 0, 0);
        indented->addWidget(row);
        column->addLayout(indented);
        _rows.emplace_back(choice.id, row);
    }

    connect(all, &QPushButton::clicked, this, [this] {
        std::set<qint64> ids;
        for (const auto &[id, row] : _rows)
            if (id)
                ids.insert(*id);
        _replace(std::move(ids));
    });
    connect(clear, &QPushButton::clicked, this, [this] { _replace({}); });
}

void WeeklyGoalSelection::_replace(std::set<qint64> ids)
{
    // Assigns through the reference, so the caller's set changes too. It comes first because the
    // loop below reads the new contents.
    _selected = std::move(ids);
    for (const auto &[id, row] : _rows) {
        // Keeps setChecked() from running the toggled handler, which would write to the set while
        // the rows are being matched to it.
        const QSignalBlocker quiet(row);
        row->setChecked(id && _selected.count(*id));
    }
}

} // namespace orvel
