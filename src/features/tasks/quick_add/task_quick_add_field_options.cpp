/*
 * Shows the suggestions as rows of an item model and reports clicks by row number. setOptions
 * stores each suggestion's label, key and kind in a row, and the delegate paints from those roles
 * alone. The highlight is a role too, not a Qt selection, so it moves without the list having the
 * focus. The rows and _options keep the same order, so one row number serves both. The height
 * comes from the number of suggestions, so placeUnder has to follow setOptions.
 */
#include "features/tasks/quick_add/task_quick_add_field_options.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kQuickAddOptionHeight = 36;
constexpr int kQuickAddOptionIcon = 18;
constexpr int kQuickAddOptionInset = 12;
constexpr int kQuickAddOptionsGap = 4;
constexpr int kQuickAddOptionsMargin = 24;
constexpr int kQuickAddOptionsMinWidth = 220;
constexpr int kQuickAddOptionsMaxWidth = 420;
constexpr double kQuickAddHighlightTint = 0.12;
// UserRole + 1 is already keyRole, so the private roles start at + 2; a clash would overwrite the
// row's key.
constexpr int kQuickAddKindRole = Qt::UserRole + 2;
constexpr int kQuickAddHighlightRole = Qt::UserRole + 3;

struct TaskQuickAddKindIcon {
    TaskQuickAddTargetKind value;
    OrvelIcon icon;
};
// Each kind has one entry, which paint looks up; a new kind needs its own here as well as in the
// EnumTable.
constexpr TaskQuickAddKindIcon kTaskQuickAddKindIcons[] = {
    {TaskQuickAddTargetKind::category, OrvelIcon::folder},
    {TaskQuickAddTargetKind::platform, OrvelIcon::television},
    {TaskQuickAddTargetKind::tag, OrvelIcon::label},
    {TaskQuickAddTargetKind::createTag, OrvelIcon::newLabel},
};

// One suggestion: the kind's icon, the label and, at the right, the kind's word.
class TaskQuickAddOptionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kQuickAddOptionsMinWidth, kQuickAddOptionHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &colors = option.palette;
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.data(kQuickAddHighlightRole).toBool())
            painter->fillRect(box, mixColors(colors.color(QPalette::Base), OrvelTheme::primary(), kQuickAddHighlightTint));
        const auto kind = TaskQuickAddTargetKind(index.data(kQuickAddKindRole).toInt());
        const QColor muted = colors.color(QPalette::PlaceholderText);
        const int middle = box.center().y();
        painter->drawPixmap(QPoint(box.left() + kQuickAddOptionInset, middle - kQuickAddOptionIcon / 2 + 1),
                            orvelIconPixmap(entryFor(kTaskQuickAddKindIcons, kind).icon, muted, kQuickAddOptionIcon));

        const QFont small = smallBodyFont(option.font);
        const QFontMetrics smallMetrics(small);
        const QString word = label(kind);
        const int wordWidth = smallMetrics.horizontalAdvance(word);
        // The kind's word is measured first and the label gets what remains. In a row 220 px wide
        // from x 0, a word of 50 px starts at 219 - 12 - 50 = 157, the label starts at 12 + 18 +
        // 10 = 40, and its width is 157 - 12 - 40 = 105.
        const QRect wordBox(box.right() - kQuickAddOptionInset - wordWidth, box.top(), wordWidth, box.height());
        painter->setFont(small);
        painter->setPen(muted);
        painter->drawText(wordBox, Qt::AlignRight | Qt::AlignVCenter, word);

        const int labelLeft = box.left() + kQuickAddOptionInset + kQuickAddOptionIcon + 10;
        // The lower bound of 0 matters when a wide word leaves no room: the width would otherwise
        // be negative.
        const QRect labelBox(labelLeft, box.top(), std::max(0, wordBox.left() - 12 - labelLeft), box.height());
        painter->setFont(option.font);
        painter->setPen(colors.color(QPalette::Text));
        painter->drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(option.font).elidedText(index.data().toString(), Qt::ElideRight, labelBox.width()));
        painter->restore();
    }
};

} // namespace

TaskQuickAddFieldOptions::TaskQuickAddFieldOptions(std::function<void(int)> clicked, QWidget *parent)
    : QListView(parent), _clicked(std::move(clicked)), _model(new QStandardItemModel(this))
{
    setObjectName(u"task-quick-add-options"_s);
    setModel(_model);
    // A view does not take ownership of its delegate, so the parent given here is what frees it.
    setItemDelegate(new TaskQuickAddOptionDelegate(this));
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // placeUnder makes the list tall enough for every row, so there is nothing to scroll to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate's sizeHint is the same for every row.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setStyleSheet(u"QListView { border: 1px solid palette(mid); border-radius: 8px; background: palette(base); }"_s);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && _clicked)
            _clicked(index.row());
    });
    // The field shows the list only after filling and placing it.
    hide();
}

void TaskQuickAddFieldOptions::setOptions(const std::vector<TaskQuickAddSuggestion> &options)
{
    _options = options;
    _model->clear();
    for (const TaskQuickAddSuggestion &option : _options) {
        auto *row = new QStandardItem(option.label);
        // A category with id 7 gets the key "task-quick-add-option-category-7".
        row->setData(u"task-quick-add-option-"_s + toCode(option.kind) + u'-' + option.id, keyRole);
        row->setData(int(option.kind), kQuickAddKindRole);
        _model->appendRow(row);
    }
    // Each new set of suggestions starts on its first row, so Enter or Tab takes that one unless
    // the highlight is moved.
    setHighlighted(0);
}

void TaskQuickAddFieldOptions::setHighlighted(int row)
{
    // With 3 rows, 5 becomes 2 and -1 becomes 0. An empty list keeps 0, so callers must check that
    // there are suggestions before using the row as an index.
    _highlighted = _options.empty() ? 0 : std::clamp(row, 0, int(_options.size()) - 1);
    // Every row is rewritten, which also takes the mark off the row that had it.
    for (int at = 0; at < _model->rowCount(); ++at)
        _model->item(at)->setData(at == _highlighted, kQuickAddHighlightRole);
    if (_model->rowCount() > 0)
        scrollTo(_model->index(_highlighted, 0));
}

void TaskQuickAddFieldOptions::placeUnder(const QWidget &anchor)
{
    QWidget *window = parentWidget();
    // A window 300 px wide gives 276; one of 1000 is held to 420 and one of 200 raised to 220.
    const int width =
        std::clamp(window->width() - kQuickAddOptionsMargin, kQuickAddOptionsMinWidth, kQuickAddOptionsMaxWidth);
    // mapTo needs the parent to be an ancestor of the anchor, which the field ensures by creating
    // the list in its own window.
    const QPoint topLeft = anchor.mapTo(window, QPoint(0, anchor.height() + kQuickAddOptionsGap));
    // Three suggestions give 3 * 36 + 2 = 110 px; the extra 2 make room for the 1 px border above
    // and below.
    setGeometry(topLeft.x(), topLeft.y(), width, int(_options.size()) * kQuickAddOptionHeight + 2);
    // The list overlaps its siblings in the window and would otherwise be covered by those stacked
    // above it.
    raise();
}

} // namespace orvel
