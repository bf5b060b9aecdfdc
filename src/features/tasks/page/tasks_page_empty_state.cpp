/*
 * Shows an icon, a title and one button as a centred group, in one of two variants chosen by a
 * single flag. setFiltered changes the flag and _applyTexts rewrites the icon, the title and the
 * button from it. The click handler reads the same flag, so what the button says and what it does
 * change together without reconnecting anything.
 */
#include "features/tasks/page/tasks_page_empty_state.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kEmptyTasksIconSize = 34;
constexpr int kEmptyTasksButtonIcon = 17;
constexpr int kEmptyTasksGap = 10;

// The state's large icon in the outline colour.
class TasksPageEmptyIcon final : public QWidget {
public:
    explicit TasksPageEmptyIcon(QWidget *parent) : QWidget(parent) { setFixedSize(kEmptyTasksIconSize, kEmptyTasksIconSize); }
    void setIcon(OrvelIcon icon)
    {
        _icon = icon;
        // Painting reads _icon, so a new value shows only after a repaint is requested.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, orvelIconPixmap(_icon, palette().color(QPalette::Mid), kEmptyTasksIconSize));
    }

private:
    OrvelIcon _icon = OrvelIcon::checklist;
};

} // namespace

TasksPageEmptyState::TasksPageEmptyState(std::function<void()> onClearFilters, std::function<void()> onAddTask,
                                         QWidget *parent)
    : QWidget(parent), _onClearFilters(std::move(onClearFilters)), _onAddTask(std::move(onAddTask)),
      _icon(new TasksPageEmptyIcon(this)), _title(new QLabel(this)), _action(new QToolButton(this))
{
    setObjectName(u"task-empty-state"_s);
    _title->setObjectName(u"task-empty-title"_s);
    _title->setAlignment(Qt::AlignCenter);
    _action->setObjectName(u"task-empty-action"_s);
    _action->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _action->setAutoRaise(true);
    _action->setIconSize(QSize(kEmptyTasksButtonIcon, kEmptyTasksButtonIcon));
    // The accent as text: the amber itself would not read on the light theme.
    _action->setStyleSheet(u"QToolButton { border: none; background: transparent; color: palette(link); font-weight: 600; }"_s);
    // Connected once; the callback is picked at the moment of the click, so a later setFiltered
    // redirects the button. With an empty callback the click does nothing.
    connect(_action, &QToolButton::clicked, this, [this] {
        const auto &action = _filtered ? _onClearFilters : _onAddTask;
        if (action)
            action();
    });
    auto *column = new QVBoxLayout(this);
    column->setSpacing(kEmptyTasksGap);
    // This stretch and the equal one at the end share the spare height and keep the group
    // vertically centred.
    column->addStretch(1);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addWidget(_title, 0, Qt::AlignHCenter);
    column->addWidget(_action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The first texts must be set here: setFiltered(false) on a new widget returns early because
    // the flag already is false.
    _applyTexts();
}

void TasksPageEmptyState::setFiltered(bool filtered)
{
    if (filtered == _filtered)
        return;
    _filtered = filtered;
    _applyTexts();
}

void TasksPageEmptyState::_applyTexts()
{
    // _icon is held as a plain QWidget since its class is local to this file. The cast relies on
    // the constructor creating exactly that class.
    static_cast<TasksPageEmptyIcon *>(_icon)->setIcon(_filtered ? OrvelIcon::searchOff : OrvelIcon::checklist);
    _title->setText(_filtered ? u"Filtreyle eşleşen görev yok"_s : u"Henüz görev yok"_s);
    _action->setText(_filtered ? u"Filtreleri temizle"_s : u"İlk görevi ekle"_s);
    _action->setIcon(orvelIcon(_filtered ? OrvelIcon::filterOff : OrvelIcon::add, OrvelTheme::primary()));
}

} // namespace orvel
