/*
 * Offers a task's possible assignments as a sheet along the bottom of its root: none, a category
 * from the tree, or a platform. The build function fills a model and, in parallel, a list of
 * choices with one entry per row; the delegate draws indent and check mark from the item's roles.
 * A click looks up its row in the choices and pops that assignment, which showOrvelDialog passes
 * on to `picked`.
 */
#include "features/widget_quick_task/widget_assignment_sheet.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The indent is in pixels, the other role a flag. Both sit on the same items as
// widget_assignment_sheet::keyRole, so the three numbers must differ.
constexpr int kIndentRole = Qt::UserRole + 2;
constexpr int kCurrentRole = Qt::UserRole + 3;
const QString kKeyPrefix = u"widget-quick-task-assignment-"_s;

// Rows start at their indent; the tree's depth shows as the gap before the icon.
class IndentedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Works on a copy, so the shifted left edge affects the base painting alone. The check
        // mark below uses the original rectangle and therefore lines up in one column at every
        // depth.
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
        if (index.data(kCurrentRole).toBool()) {
            const QPixmap check = orvelIconPixmap(OrvelIcon::check, OrvelTheme::primary(), 20);
            const QRect box = option.rect;
            // The mark is 20 px in size: 32 px from the right edge leaves about 12 px free beside
            // it, and 10 px above the centre is half its height.
            painter->drawPixmap(box.right() - 32, box.center().y() - 10, check);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Sets a minimum row height of 40 px; the zero leaves the width as it was.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 40));
    }
};

QStandardItem *heading(const QString &text, const QString &key)
{
    auto *item = new QStandardItem(text);
    // Not selectable, yet the view still reports clicks on it; the empty choice stored for its row
    // is what makes them do nothing.
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setData(key, widget_assignment_sheet::keyRole);
    item->setData(20, kIndentRole);
    return item;
}

} // namespace

// Every category and platform passed in must have an id, as the ids are dereferenced unchecked.
QDialog *showWidgetAssignmentSheet(QWidget *context, const std::vector<WidgetCategoryRow> &categories,
                                   const std::vector<CreatorPlatform> &platforms, const WidgetTaskAssignment &current,
                                   std::function<void(std::optional<WidgetTaskAssignment>)> picked)
{
    const OrvelTheme &theme = OrvelTheme::dark();
    // Captures the arguments by reference, so it must run before this function returns.
    const auto build = [&](QWidget *root, DialogPop<WidgetTaskAssignment> pop) -> QDialog * {
        auto *sheet = new QDialog(root);
        sheet->setObjectName(u"widget-quick-task-assignment-sheet"_s);
        sheet->resize(root->width(), int(root->height() * 0.78));
        // Aligns the sheet with the root's lower edge: a root 510 px high gives a sheet of 397 px
        // placed 113 px down.
        sheet->move(root->mapToGlobal(QPoint(0, root->height() - sheet->height())));
        auto *layout = new QVBoxLayout(sheet);
        auto *title = new QLabel(u"Kategori veya platform seç"_s, sheet);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);
        auto *divider = new QFrame(sheet);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);

        auto *model = new QStandardItemModel(sheet);
        // By row: what the row picks; nothing for a heading.
        auto choices = std::make_shared<std::vector<std::optional<WidgetTaskAssignment>>>();
        // Appends to the model and to the choices in one step. Entry i must belong to row i;
        // adding to just one of them would make later rows pick the wrong assignment.
        const auto add = [&](const QString &text, OrvelIcon icon, const QColor &color, const QString &key, int indent,
                             const WidgetTaskAssignment &assignment) {
            auto *item = new QStandardItem(orvelIcon(icon, color), text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(kKeyPrefix + key, widget_assignment_sheet::keyRole);
            item->setData(indent, kIndentRole);
            item->setData(assignment == current, kCurrentRole);
            model->appendRow(item);
            choices->push_back(assignment);
        };
        const auto addHeading = [&](const QString &text, const QString &key) {
            model->appendRow(heading(text, kKeyPrefix + key));
            choices->push_back(std::nullopt);
        };
        // The default assignment is a real choice that clears the task's assignment, unlike the
        // nullopt stored for headings.
        add(u"Atanmamış"_s, OrvelIcon::remove, theme.colors().mutedText, u"none"_s, 20, {});
        addHeading(u"Kategoriler"_s, u"categories"_s);
        // Each level adds 22 px to the base of 20, so a category at depth 2 starts at 64 px. Rows
        // keep the order of the input, which must already list children below their parents.
        for (const WidgetCategoryRow &category : categories)
            add(category.category.name(), category.depth == 0 ? OrvelIcon::folder : OrvelIcon::indentArrow,
                category.depth == 0 ? OrvelTheme::primary() : theme.colors().mutedText,
                u"category-"_s + QString::number(*category.category.id()), 20 + 22 * category.depth,
                {WidgetTaskAssignmentKind::category, category.category.id()});
        addHeading(u"Platformlar"_s, u"platforms"_s);
        for (const CreatorPlatform &platform : platforms)
            add(platform.name().trimmed(), OrvelIcon::globe, theme.colors().mutedText,
                u"platform-"_s + QString::number(*platform.id()), 20,
                {WidgetTaskAssignmentKind::platform, std::nullopt, platform.id()});

        auto *list = new QListView(sheet);
        list->setObjectName(u"widget-quick-task-assignment-list"_s);
        list->setModel(model);
        list->setItemDelegate(new IndentedRowDelegate(list));
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The check mark shows the current row; a tap picks, nothing stays selected.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFrameShape(QFrame::NoFrame);
        // The lambda shares ownership of the choices, which keeps them alive after the builder has
        // returned.
        QObject::connect(list, &QListView::clicked, sheet, [choices, pop](const QModelIndex &index) {
            if (const auto &choice = (*choices)[std::size_t(index.row())])
                pop(*choice);
        });
        layout->addWidget(list, 1);
        return sheet;
    };
    return showOrvelDialog<WidgetTaskAssignment>(context, build, std::move(picked));
}

} // namespace orvel
