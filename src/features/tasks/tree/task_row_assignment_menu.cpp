/*
 * Builds the popup menu that assigns a task to a category or platform, with its lines drawn by a
 * custom widget inside a QWidgetAction. taskAssignmentMenuItems supplies the lines from the
 * categories, the platforms and the task's current value; dividers become separators and the other
 * items become an action with its line. A click on a line triggers its action, whose handler
 * closes the menu and hands the value to the caller. Only choice items are enabled, so a header is
 * drawn but cannot be chosen.
 */
#include "features/tasks/tree/task_row_assignment_menu.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/planner/routine_assignment.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/dialogs/task_assignment_menu.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The constructor's minimum width and paintEvent both add up these pixel sizes, so a change to the
// layout in one has to be made in the other.
constexpr int kTaskAssignmentMenuItemHeight = 32;
constexpr int kTaskAssignmentMenuHeaderHeight = 28;
constexpr int kTaskAssignmentMenuInset = 10;
constexpr int kTaskAssignmentMenuIndentPerDepth = 18;
constexpr int kTaskAssignmentMenuIconSize = 15;
constexpr int kTaskAssignmentMenuIconGap = 7;

// One line of the menu, painted as the chip's menu looks; a click chooses it.
class TaskAssignmentMenuLine : public QWidget {
public:
    TaskAssignmentMenuLine(TaskAssignmentMenuItem item, QAction *action, QMenu *menu)
        : QWidget(menu), _item(std::move(item)), _action(action), _menu(menu)
    {
        // Hover repaints the line when the pointer enters or leaves it, which the underMouse test
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setFont(smallBodyFont(menu->font()));
        QFont labelFont = font();
        if (_item.selected || _item.topLevel)
            labelFont.setWeight(QFont::Bold);
        // Bold text is wider, so the label is measured below with the same font it is later drawn
        // in.
        _labelFont = labelFont;
        const int indent = kTaskAssignmentMenuInset + kTaskAssignmentMenuIndentPerDepth * _item.depth;
        const int label = QFontMetrics(_labelFont).horizontalAdvance(_item.label);
        // Room for the check mark is kept even when the item is not selected. At depth 2 the
        // indent is 10 + 18 * 2 = 46, and the width is 46 + 15 + 7 + label + 7 + 15 + 10, which is
        // the label plus 100.
        setMinimumWidth(indent + kTaskAssignmentMenuIconSize + kTaskAssignmentMenuIconGap + label + kTaskAssignmentMenuIconGap +
                        kTaskAssignmentMenuIconSize + kTaskAssignmentMenuInset);
        setFixedHeight(_item.kind == TaskAssignmentMenuItem::Kind::header ? kTaskAssignmentMenuHeaderHeight
                                                                            : kTaskAssignmentMenuItemHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors &colors = OrvelTheme::of(palette()).colors();
        const QColor primary = OrvelTheme::primary();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool header = _item.kind == TaskAssignmentMenuItem::Kind::header;
        // Headers get no hover tint, as they cannot be chosen.
        if (!header && underMouse())
            painter.fillRect(rect(), mixColors(colors.surface, primary, 0.07));
        int x = kTaskAssignmentMenuInset + kTaskAssignmentMenuIndentPerDepth * _item.depth;
        const int iconTop = (height() - kTaskAssignmentMenuIconSize) / 2;
        // A header has neither icon nor check mark, so its text starts at the indent itself and
        // painting ends here.
        if (header) {
            QFont headerFont = smallLabelFont(font());
            painter.setFont(headerFont);
            painter.setPen(colors.mutedText);
            painter.drawText(rect().adjusted(x, 0, -kTaskAssignmentMenuInset, 0), Qt::AlignLeft | Qt::AlignVCenter, _item.label);
            return;
        }
        // The platform is tested first, so a platform line keeps the globe even if it is also top
        // level.
        const OrvelIcon icon = _item.platform   ? OrvelIcon::globe
                               : _item.topLevel ? OrvelIcon::folder
                                                : OrvelIcon::indentArrow;
        painter.drawPixmap(x, iconTop,
                           orvelIconPixmap(icon, _item.selected ? primary : colors.mutedText, kTaskAssignmentMenuIconSize));
        x += kTaskAssignmentMenuIconSize + kTaskAssignmentMenuIconGap;
        int right = width() - kTaskAssignmentMenuInset;
        if (_item.selected) {
            right -= kTaskAssignmentMenuIconSize;
            painter.drawPixmap(right, iconTop, orvelIconPixmap(OrvelIcon::check, primary, kTaskAssignmentMenuIconSize));
            right -= kTaskAssignmentMenuIconGap;
        }
        painter.setFont(_labelFont);
        painter.setPen(_item.selected ? primary : colors.text);
        // The width is held at zero or more, since a deep indent in a narrow line could push x
        // past right.
        const QRect label(x, 0, std::max(0, right - x), height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(_labelFont).elidedText(_item.label, Qt::ElideRight, label.width()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must fall inside the line, so pressing and then dragging out cancels the
        // choice. The enabled test keeps headers from reacting.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _action->isEnabled())
            _action->trigger();
    }

private:
    TaskAssignmentMenuItem _item;
    // Not owned: the action belongs to the menu and holds this line as its default widget.
    QAction *_action;
    QMenu *_menu;
    QFont _labelFont;
};

} // namespace

QMenu *createTaskAssignmentMenu(const Task &task, const std::vector<Category> &categories,
                                const std::vector<CreatorPlatform> &platforms, QWidget *parent,
                                std::function<void(const QString &value)> chosen)
{
    auto *menu = new QMenu(parent);
    // A task without an id gets the suffix 0.
    menu->setObjectName(u"task-category-"_s + QString::number(task.id().value_or(0)));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ThemeColors &colors = OrvelTheme::of(menu->palette()).colors();
    QColor border = colors.outline;
    // alpha() returns this as an integer from 0 to 255, here 184, which is the form written into
    // the rgba text below.
    border.setAlphaF(0.72f);
    menu->setStyleSheet(u"QMenu { background-color: %1; border: 1px solid %2; border-radius: 9px; padding: 4px 0; }"
                        "QMenu::separator { height: 1px; background: %2; margin: 0; }"_s.arg(
                            mixColors(colors.surface, colors.background, 0.6).name(QColor::HexRgb),
                            u"rgba(%1, %2, %3, %4)"_s.arg(border.red()).arg(border.green()).arg(border.blue()).arg(
                                border.alpha())));
    // The task's present assignment is put in the same value form as the items, with a list of one
    // platform or none, so that the matching line can be marked as selected.
    const QString current = routineAssignmentValue(
        task.categoryId(), task.platformId() ? std::vector<qint64>{*task.platformId()} : std::vector<qint64>{});
    for (const TaskAssignmentMenuItem &item : taskAssignmentMenuItems(categories, platforms, current)) {
        if (item.kind == TaskAssignmentMenuItem::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        auto *action = new QWidgetAction(menu);
        action->setText(item.label);
        action->setData(item.value);
        action->setEnabled(item.kind == TaskAssignmentMenuItem::Kind::choice);
        // QWidgetAction takes ownership of its default widget, so the line is deleted with the
        // action, and the action with the menu.
        action->setDefaultWidget(new TaskAssignmentMenuLine(item, action, menu));
        const QString value = item.value;
        // The line handles the mouse itself, so a click does not close the menu on its own.
        // Closing only schedules the deletion, so the captured callback and value still exist when
        // chosen runs.
        QObject::connect(action, &QAction::triggered, menu, [menu, chosen, value] {
            menu->close();
            if (chosen)
                chosen(value);
        });
        menu->addAction(action);
    }
    return menu;
}

} // namespace orvel
