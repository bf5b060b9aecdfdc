/*
 * Draws a page of timer records as cards and reports presses on their two buttons. The model holds
 * the cards and a flag for trash mode; the delegate reads both through its model pointer to size,
 * lay out and paint the rows. The flag and the cards change together in one reset, because row
 * height, icons and tooltips depend on the mode. The lines below the title come from one function,
 * used for painting and for the accessible text, so the two agree.
 */
#include "features/timer/timer_history_list.h"

#include "core/utils/enum_table.h"
#include "features/shared/document/text_styles.h"
#include "features/timer/timer_texts.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCardInset = 14;
constexpr int kRowIconSize = 22;
constexpr int kRowButtonSize = 34;
constexpr int kRowButtonGap = 4;
constexpr int kRowLineHeight = 19;
constexpr int kCardTitleHeight = 24;
// Room for the meta line, the span and the note; the trash adds the deletion time.
constexpr int kCardRecordLines = 3;

// Trimming serves the test alone; a note that passes is shown with its own blanks.
bool hasNoteText(const TimerHistoryEntry &entry) { return !entry.note().trimmed().isEmpty(); }

class TimerHistoryCardDelegate : public FittedListDelegate {
public:
    explicit TimerHistoryCardDelegate(TimerHistoryModel *model) : _model(model) {}

    // 20 for the margins, 24 for the title and 3 × 19 for the lines give 101 pixels, or 120 in the
    // trash with its fourth line. The height is the same for each row of a mode, so a card without
    // a note leaves a blank line.
    int rowHeight() const override
    {
        return 2 * 10 + kCardTitleHeight + kRowLineHeight * (kCardRecordLines + (_model->isTrash() ? 1 : 0));
    }

    // The position in the returned list is the button number that tooltips, keys and presses use,
    // so the order matters.
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        const int top = row.center().y() - kRowButtonSize / 2;
        // The + 1 makes up for QRect::right() being the last pixel inside. In a row from 0 to 499
        // this button starts at 499 - 14 - 34 + 1 = 452 and ends at 485, leaving 14 pixels; the
        // first starts 38 further left, at 414.
        const QRect second(row.right() - kCardInset - kRowButtonSize + 1, top, kRowButtonSize, kRowButtonSize);
        return {second.translated(-kRowButtonSize - kRowButtonGap, 0), second};
    }

    QString buttonToolTip(int button, const QModelIndex &) const override
    {
        if (_model->isTrash())
            return button == 0 ? u"Geri yükle"_s : u"Kalıcı sil"_s;
        return button == 0 ? u"Düzenle veya başka öğeye taşı"_s : u"Çöp kutusuna taşı"_s;
    }

    // Widths are settled from the right: the buttons fix the right edge, the duration takes what
    // it needs, and the title is shortened to the rest.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TimerHistoryCard &card = _model->card(index.row());
        const TimerHistoryEntry &entry = card.entry;
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QRect row = option.rect;
        painter->save();
        // The last row gets no line, as nothing follows it.
        if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kCardInset, row.bottom(), row.right() - kCardInset, row.bottom());
        }
        const int top = row.top() + 10;
        painter->drawPixmap(row.left() + kCardInset, top + 1,
                            orvelIconPixmap(iconOf(entry.recordType()), colors.mutedText, kRowIconSize));
        const std::vector<QRect> buttons = buttonRects(row, index);
        const QColor ink = option.palette.color(QPalette::ButtonText);
        const OrvelIcon first = _model->isTrash() ? OrvelIcon::restore : OrvelIcon::edit;
        const OrvelIcon second = _model->isTrash() ? OrvelIcon::deleteForever : OrvelIcon::deleteBin;
        // Taking 7 from each side of the 34-pixel button leaves 20 × 20, the size of the pixmap,
        // so the icon is not scaled.
        painter->drawPixmap(buttons[0].adjusted(7, 7, -7, -7), orvelIconPixmap(first, ink, 20));
        painter->drawPixmap(buttons[1].adjusted(7, 7, -7, -7), orvelIconPixmap(second, ink, 20));

        const int left = row.left() + kCardInset + kRowIconSize + 14;
        const int right = buttons[0].left() - 12;
        const QFont durationFont = smallTitleFont(option.font);
        const QString duration = formatTimerDuration(entry.durationSeconds());
        // Measured with the font it is drawn in; another font would give a box that cuts the
        // duration or pushes into the title.
        const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
        painter->setFont(durationFont);
        painter->setPen(colors.text);
        painter->drawText(QRect(right - durationWidth, top, durationWidth, kCardTitleHeight), Qt::AlignRight | Qt::AlignVCenter,
                          duration);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        // In a row 500 wide, left is 50 and right is 402; a duration 60 wide leaves 402 - 60 - 12
        // - 50 = 280 for the title.
        const int titleWidth = right - durationWidth - 12 - left;
        painter->drawText(QRect(left, top, titleWidth, kCardTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(entry.title(), Qt::ElideRight, titleWidth));
        const QFont small = smallBodyFont(option.font);
        const QFontMetrics smallMetrics(small);
        painter->setFont(small);
        painter->setPen(colors.mutedText);
        int line = top + kCardTitleHeight;
        // Each text gets one line of 19 pixels, so line breaks inside a note become spaces before
        // it is shortened.
        for (const QString &text : timerHistoryCardLines(card)) {
            painter->drawText(
                QRect(left, line, right - left, kRowLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                smallMetrics.elidedText(QString(text).replace(u'\n', u' '), Qt::ElideRight, right - left));
            line += kRowLineHeight;
        }
        painter->restore();
    }

private:
    // Read afresh at each call, so it must live as long as the delegate is in use.
    TimerHistoryModel *_model;
};

} // namespace

// Both members change between begin and end of the reset, so a view that asks again afterwards
// never pairs new cards with the old mode.
void TimerHistoryModel::setCards(std::vector<TimerHistoryCard> cards, bool trash)
{
    beginResetModel();
    _cards = std::move(cards);
    _trash = trash;
    endResetModel();
}

// In trash mode the key is made from trashId, so cards set with trash true must carry one. Trash
// id 7 gives timer-history-restore-7 for button 0.
QString TimerHistoryModel::buttonKey(int row, int button) const
{
    const TimerHistoryCard &shown = card(row);
    if (_trash)
        return (button == 0 ? u"timer-history-restore-"_s : u"timer-history-delete-"_s) + QString::number(*shown.trashId);
    return (button == 0 ? u"timer-history-edit-"_s : u"timer-history-trash-"_s) + shown.entry.identity();
}

// The list is flat: a valid parent is a row, and rows have no children.
int TimerHistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_cards.size()); }

QVariant TimerHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TimerHistoryCard &shown = card(index.row());
    if (role == keyRole)
        return u"timer-history-entry-"_s + shown.entry.identity();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QStringList{shown.entry.title(), formatTimerDuration(shown.entry.durationSeconds())}.join(u' ') + u'\n'
               + timerHistoryCardLines(shown).join(u'\n');
    return {};
}

// Gives two lines at least, three with a note, and one more with a deletion time. That is the most
// rowHeight leaves room for, so a further line here needs a change there too.
QStringList timerHistoryCardLines(const TimerHistoryCard &card)
{
    const TimerHistoryEntry &entry = card.entry;
    QStringList lines{label(entry.recordType()) + u" · "_s + entry.contextLabel() + u" · "_s + label(entry.source()),
                      formatTimerDateTime(entry.startedAt()) + u"  →  "_s + formatTimerDateTime(entry.endedAt())};
    if (hasNoteText(entry))
        lines << entry.note();
    if (card.deletedAt)
        lines << u"Silindi: "_s + formatTimerDateTime(*card.deletedAt);
    return lines;
}

// Presses with a negative button number are dropped, so the callback gets a real button. The model
// is shared by the delegate and the view and has to outlive both.
FittedListView *createTimerHistoryList(TimerHistoryModel *model, std::function<void(int row, int button)> pressed)
{
    auto *list = new FittedListView(new TimerHistoryCardDelegate(model), [pressed](int row, int button, QPoint) {
        if (button >= 0)
            pressed(row, button);
    });
    list->setModel(model);
    return list;
}

} // namespace orvel
