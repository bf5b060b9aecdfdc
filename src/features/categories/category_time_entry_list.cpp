/*
 * Draws and describes the time entries of a category as fixed-height rows with a delete button.
 * The model holds the entries; the delegate reads them from it directly by row instead of through
 * data(), which serves the row key and the spoken text. A click on a row's button goes back
 * through the model to the entry and on to the `remove` callback.
 */
#include "features/categories/category_time_entry_list.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/categories/category_tree.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kEntryRowHeight = 60;
constexpr int kEntryIconSize = 20;
constexpr int kEntryButtonSize = 34;
constexpr int kEntryInset = 14;

// Local time with both parts padded to two digits, so five past nine reads 09:05.
QString clockText(const Instant &at)
{
    const Instant local = at.toLocal();
    return u"%1:%2"_s.arg(local.hour(), 2, 10, QChar(u'0')).arg(local.minute(), 2, 10, QChar(u'0'));
}

class CategoryTimeEntryDelegate : public FittedListDelegate {
public:
    explicit CategoryTimeEntryDelegate(CategoryTimeEntryModel *model) : _model(model) {}

    int rowHeight() const override { return kEntryRowHeight; }

    // The one source of the button's place, which paint() uses as well, so the drawn icon and the
    // reported rectangle cannot drift apart.
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        // QRect::right() is the last pixel inside, hence the + 1. In a row at 0,0 of 400 by 60 the
        // button spans x 352 to 385 and y 13 to 46, leaving 14 pixels at the right and 13 above
        // and below.
        return {QRect(row.right() - kEntryInset - kEntryButtonSize + 1, row.center().y() - kEntryButtonSize / 2 + 1, kEntryButtonSize,
                      kEntryButtonSize)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return u"Süre kaydını sil"_s; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CategoryTimeEntry &entry = _model->entry(index.row());
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QRect row = option.rect;
        painter->save();
        // The divider separates rows, so the last one has none.
        if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kEntryInset, row.bottom(), row.right() - kEntryInset, row.bottom());
        }
        const QRect icon(row.left() + kEntryInset, row.center().y() - kEntryIconSize / 2 + 1, kEntryIconSize, kEntryIconSize);
        painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::schedule, colors.mutedText, kEntryIconSize));
        const QRect remove = buttonRects(row, index).front();
        // Seven pixels off each side of the 34-pixel button leave exactly the 20 of the icon.
        painter->drawPixmap(remove.adjusted(7, 7, -7, -7),
                            orvelIconPixmap(OrvelIcon::deleteBin, option.palette.color(QPalette::ButtonText), kEntryIconSize));
        const QFont durationFont = smallTitleFont(option.font);
        const QString duration = formatCategoryTime(entry.durationSeconds());
        // The duration is measured first and the texts at the left get what remains, so a long
        // duration narrows them and is not overdrawn.
        const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
        const QRect durationRect(remove.left() - 8 - durationWidth, row.top(), durationWidth, row.height());
        painter->setFont(durationFont);
        painter->setPen(colors.text);
        painter->drawText(durationRect, Qt::AlignRight | Qt::AlignVCenter, duration);
        // Starts 14 pixels after the icon and ends 12 before the duration. In a 60-pixel row the
        // date sits at the bottom of y 0 to 31 and the span at the top of 32 to 59, so the two
        // lines meet at the middle without overlapping.
        const QRect text(icon.right() + 15, row.top(), durationRect.left() - icon.right() - 27, row.height());
        painter->drawText(text.adjusted(0, 0, 0, -row.height() / 2 + 2), Qt::AlignLeft | Qt::AlignBottom,
                          formatBudgetDate(entry.startedAt().toLocal()));
        painter->setFont(smallBodyFont(option.font));
        painter->setPen(colors.mutedText);
        painter->drawText(text.adjusted(0, row.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          categoryTimeEntrySpan(entry));
        painter->restore();
    }

private:
    CategoryTimeEntryModel *_model;
};

} // namespace

// Replaces everything in one reset; references obtained from entry() before the call are no longer
// valid.
void CategoryTimeEntryModel::setEntries(std::vector<CategoryTimeEntry> entries)
{
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int CategoryTimeEntryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant CategoryTimeEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_entries.size()))
        return {};
    const CategoryTimeEntry &entry = _entries[std::size_t(index.row())];
    if (role == keyRole)
        return u"category-time-entry-"_s + QString::number(entry.id().value_or(0));
    // The row is painted by hand, so this text is what assistive tools get: date, span and
    // duration in one line.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return formatBudgetDate(entry.startedAt().toLocal()) + u" "_s + categoryTimeEntrySpan(entry) + u" "_s
               + formatCategoryTime(entry.durationSeconds());
    return {};
}

// Clock times only: an entry from 23:50 to 00:10 reads 23:50–00:10, with no sign of the new day.
QString categoryTimeEntrySpan(const CategoryTimeEntry &entry)
{
    return clockText(entry.startedAt()) + u"–"_s + clockText(entry.endedAt());
}

FittedListView *createCategoryTimeEntryList(CategoryTimeEntryModel *model,
                                            std::function<void(const CategoryTimeEntry &)> remove)
{
    // Button 0 is the only one the delegate lays out. The delegate and this callback keep the
    // plain model pointer, so the model must outlive the list and be the same one that is set
    // below.
    auto *list = new FittedListView(new CategoryTimeEntryDelegate(model), [model, remove](int row, int button, QPoint) {
        if (button == 0)
            remove(model->entry(row));
    });
    list->setModel(model);
    return list;
}

} // namespace orvel
