/*
 * Lists the time entries of an idea, each row with a delete button, and works out what an entry is
 * called. The rows carry finished titles: creatorTimeEntryTitle chooses one, and the model only
 * stores and shows it, so a renamed idea or task appears after setRows is called with new rows.
 * The delegate paints from the model, and createCreatorIdeaTimeEntryList connects the delete
 * button to the remove callback. Delegate and click handler both hold the model by plain pointer,
 * so it must outlive the list.
 */
#include "features/creator/ideas/creator_idea_time_entry_list.h"

#include "core/utils/text.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/texts/creator_task_seconds_text.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIdeaTimeRowHeight = 52;
constexpr int kIdeaTimeIconSize = 20;
constexpr int kIdeaTimeButtonSize = 34;
constexpr int kIdeaTimeInset = 12;

class CreatorIdeaTimeEntryDelegate : public FittedListDelegate {
public:
    explicit CreatorIdeaTimeEntryDelegate(CreatorIdeaTimeEntryModel *model) : _model(model) {}

    int rowHeight() const override { return kIdeaTimeRowHeight; }

    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        // The two + 1 terms make up for QRect's inclusive edges. In a 52 pixel row at top 0 the
        // centre is 25, so the button starts at 25 - 17 + 1 = 9 and covers 9 to 42, with 9 pixels
        // free above and below.
        return {QRect(row.right() - kIdeaTimeInset - kIdeaTimeButtonSize + 1, row.center().y() - kIdeaTimeButtonSize / 2 + 1, kIdeaTimeButtonSize, kIdeaTimeButtonSize)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return u"Süre kaydını sil"_s; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CreatorIdeaTimeRow &shown = _model->row(index.row());
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QRect row = option.rect;
        painter->save();
        // Separators go between rows, so the last row has none.
        if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kIdeaTimeInset, row.bottom(), row.right() - kIdeaTimeInset, row.bottom());
        }
        const QRect icon(row.left() + kIdeaTimeInset, row.center().y() - kIdeaTimeIconSize / 2 + 1, kIdeaTimeIconSize, kIdeaTimeIconSize);
        // Task entries get the check box; every other target kind gets the light bulb.
        const OrvelIcon kind = shown.entry.targetKind() == CreatorTimeTarget::task ? OrvelIcon::checkBox : OrvelIcon::lightBulb;
        painter->drawPixmap(icon, orvelIconPixmap(kind, colors.mutedText, kIdeaTimeIconSize));
        // Taken from buttonRects so that the bin is painted exactly where the button is.
        const QRect remove = buttonRects(row, index).front();
        // Trimming 7 pixels from each side of the 34 pixel button leaves 20, the size of the icon.
        painter->drawPixmap(remove.adjusted(7, 7, -7, -7),
                            orvelIconPixmap(OrvelIcon::deleteBin, option.palette.color(QPalette::ButtonText), kIdeaTimeIconSize));
        const QFont durationFont = smallTitleFont(option.font);
        const QString duration = formatCreatorTaskSeconds(int(shown.entry.durationSeconds()));
        // The row is laid out from the right: the duration takes the width it needs beside the
        // button, and the title gets what remains.
        const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
        const QRect durationRect(remove.left() - 8 - durationWidth, row.top(), durationWidth, row.height());
        painter->setFont(durationFont);
        painter->setPen(colors.text);
        painter->drawText(durationRect, Qt::AlignRight | Qt::AlignVCenter, duration);
        // The text starts 14 pixels after the icon. Taking 26 from the gap leaves the other 12
        // free before the duration.
        const QRect text(icon.right() + 14, row.top(), durationRect.left() - icon.right() - 26, row.height());
        painter->setFont(option.font);
        // The title sits at the bottom of the upper half and the date at the top of the lower
        // half, so the two lines meet around the row's middle whatever the font heights.
        painter->drawText(text.adjusted(0, 0, 0, -row.height() / 2 + 1), Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(option.font).elidedText(shown.title, Qt::ElideRight, text.width()));
        painter->setFont(smallBodyFont(option.font));
        painter->setPen(colors.mutedText);
        painter->drawText(text.adjusted(0, row.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          formatBudgetDate(shown.entry.startedAt().toLocal()));
        painter->restore();
    }

private:
    CreatorIdeaTimeEntryModel *_model;
};

} // namespace

QString creatorTimeEntryTitle(const CreatorTimeEntry &entry, const QString &ideaTitle,
                              const std::map<qint64, CreatorIdeaTask> &tasksById)
{
    // An entry on the idea itself needs no lookup, and tasksById is not consulted.
    if (entry.targetKind() == CreatorTimeTarget::idea)
        return ideaTitle;
    // The live task comes before the snapshot, so an entry follows later renames of its task.
    if (const auto task = tasksById.find(entry.targetId()); task != tasksById.end())
        return task->second.title();
    // Trimming only decides whether the snapshot is blank; the text returned is the stored one,
    // outer spaces included.
    if (!trimUnicode(entry.targetTitleSnapshot()).isEmpty())
        return entry.targetTitleSnapshot();
    return u"Silinmiş madde"_s;
}

void CreatorIdeaTimeEntryModel::setRows(std::vector<CreatorIdeaTimeRow> rows)
{
    // The reset pair tells attached views that every row may have changed, so the vector must be
    // replaced between the two calls.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int CreatorIdeaTimeEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant CreatorIdeaTimeEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    const CreatorIdeaTimeRow &shown = _rows[std::size_t(index.row())];
    // Entries without an id share the key ending in 0.
    if (role == keyRole)
        return u"creator-time-entry-"_s + QString::number(shown.entry.id().value_or(0));
    // Repeats as one line the title, start day and duration that the delegate paints, using the
    // same formatters, so accessible text and picture agree.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return shown.title + u" · "_s + formatBudgetDate(shown.entry.startedAt().toLocal()) + u" · "_s
               + formatCreatorTaskSeconds(int(shown.entry.durationSeconds()));
    return {};
}

FittedListView *createCreatorIdeaTimeEntryList(CreatorIdeaTimeEntryModel *model,
                                               std::function<void(const CreatorTimeEntry &)> remove)
{
    // Button 0 is the single rectangle from buttonRects. A click reported with any other number,
    // such as one on the row itself, does nothing.
    auto *list = new FittedListView(new CreatorIdeaTimeEntryDelegate(model), [model, remove](int row, int button, QPoint) {
        if (button == 0)
            remove(model->row(row).entry);
    });
    list->setObjectName(u"creator-time-entries"_s);
    list->setModel(model);
    return list;
}

} // namespace orvel
