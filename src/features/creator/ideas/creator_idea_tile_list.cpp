/*
 * Shows creator ideas as painted tiles with four icon buttons each and turns clicks on them into
 * callbacks. The model holds the tiles and the id of the running idea; the delegate reads both
 * while painting and draws its icons in the same rectangles it reports as buttons.
 * createCreatorIdeaTileList joins model, delegate and click handler, and the handler looks the
 * clicked idea up in the model by row. Both delegate and handler keep a plain pointer to the
 * model. Whoever changes the ideas or the running timer must call setTiles or setRunningIdea for
 * the tiles to follow.
 */
#include "features/creator/ideas/creator_idea_tile_list.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/ideas/creator_idea_texts.h"
#include "features/creator/creator_tile_tint.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>
#include <QPointer>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIdeaTileRowHeight = 76;
// Leaves room for the buttons under the texts: the third text line covers pixels 50 to 65 of the
// row and the buttons start at pixel 67. Changing this height, the button size or the text offsets
// needs the others checked too.
constexpr int kIdeaTileCompactRowHeight = 108;
constexpr int kButton = 34;
constexpr int kButtonIcon = 19;
constexpr int kSideInset = 14;
constexpr int kGroupInset = 16; // a group card's tiles stand further in
constexpr int kLeadingIcon = 22;
constexpr int kButtonCount = 4;
constexpr qreal kHighlightFill = 0.09;
constexpr qreal kHighlightBorder = 0.45;

class CreatorIdeaTileDelegate : public FittedListDelegate {
public:
    CreatorIdeaTileDelegate(CreatorIdeaTileModel *model, bool inset, bool compact)
        : _model(model), _inset(inset), _compact(compact)
    {
    }

    int rowHeight() const override { return _compact ? kIdeaTileCompactRowHeight : kIdeaTileRowHeight; }

    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        std::vector<QRect> rects;
        // In a compact row at top 0, bottom is 107, so the buttons start at 107 - 34 - 6 = 67.
        // Otherwise they are centred on the row.
        const int top = _compact ? row.bottom() - kButton - 6 : row.center().y() - kButton / 2;
        // The position in the vector is the button's number, so it has to follow
        // CreatorIdeaTileButton. The + 1 makes up for QRect's inclusive right edge: button 3
        // starts at right - 47, is 34 wide and so ends exactly at right - 14.
        for (int button = 0; button < kButtonCount; ++button)
            rects.emplace_back(row.right() - kSideInset - (kButtonCount - button) * kButton + 1, top, kButton, kButton);
        return rects;
    }

    QString buttonToolTip(int button, const QModelIndex &index) const override
    {
        return creatorIdeaTileToolTip(CreatorIdeaTileButton(button), _model->tile(index.row()).idea,
                                      _model->isRunning(index.row()));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CreatorIdeaTile &tile = _model->tile(index.row());
        const CreatorContentIdea &idea = tile.idea;
        const OrvelTheme &theme = OrvelTheme::of(option.palette);
        const ThemeColors &colors = theme.colors();
        const QRect row = option.rect;
        const bool finished = isCreatorIdeaFinished(idea);
        const int score = tile.stats.overtime.score();
        const bool warning = score >= overtime::kWarningScore;
        // The pen, brush, font and render hint set below are undone by restore, so they do not
        // carry over into whatever is painted next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (tile.highlighted) {
            painter->setPen(QPen(creatorTileTint(OrvelTheme::primary(), kHighlightBorder), 1.2));
            painter->setBrush(creatorTileTint(OrvelTheme::primary(), kHighlightFill));
            // A highlighted tile has its own border and so gets no separator; the last row gets
            // none either, as nothing follows it.
            painter->drawRoundedRect(QRectF(row).adjusted(3, 2, -3, -2), 10, 10);
        } else if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kSideInset, row.bottom(), row.right() - kSideInset, row.bottom());
        }

        // The group inset moves the icon and the texts, while the buttons keep their distance from
        // the right edge.
        const int left = row.left() + kSideInset + (_inset ? kGroupInset : 0);
        const int iconTop = _compact ? row.top() + 10 : row.center().y() - kLeadingIcon / 2;
        painter->drawPixmap(QRect(left, iconTop, kLeadingIcon, kLeadingIcon),
                            orvelIconPixmap(finished ? OrvelIcon::taskAlt : OrvelIcon::lightBulb,
                                            finished ? theme.accentText() : colors.mutedText, kLeadingIcon));

        // Painting uses the rectangles that buttonRects reports, so an icon cannot drift away from
        // its button.
        const std::vector<QRect> buttons = buttonRects(row, index);
        const bool running = _model->isRunning(index.row());
        const QColor plain = option.palette.color(QPalette::ButtonText);
        const auto button = [&](CreatorIdeaTileButton which, OrvelIcon icon, const QColor &color) {
            const QRect place = buttons[std::size_t(which)];
            // (34 - 19) / 2 is 7 in whole numbers, the padding on each side of the icon.
            const int pad = (kButton - kButtonIcon) / 2;
            painter->drawPixmap(place.adjusted(pad, pad, -pad, -pad), orvelIconPixmap(icon, color, kButtonIcon));
        };
        // An idea without an id cannot be timed: its timer icon is tinted here, and the click
        // handler ignores that button under the same condition.
        const bool timerEnabled = idea.id().has_value();
        button(CreatorIdeaTileButton::timer, running ? OrvelIcon::stop : OrvelIcon::play,
               running ? theme.accentText() : (timerEnabled ? plain : creatorTileTint(plain, 0.38)));
        button(CreatorIdeaTileButton::critical, OrvelIcon::warning, idea.isCritical() ? theme.error() : colors.mutedText);
        button(CreatorIdeaTileButton::finish, finished ? OrvelIcon::restart : OrvelIcon::taskAlt, plain);
        button(CreatorIdeaTileButton::menu, OrvelIcon::more, plain);

        const int textLeft = left + kLeadingIcon + 14;
        // Compact texts may run to the right inset because the buttons are below them; otherwise
        // they stop 10 pixels before the first button.
        const int textRight = _compact ? row.right() - kSideInset : buttons.front().left() - 10;
        // A very narrow row would give a negative width, so it is held at zero.
        const int width = std::max(0, textRight - textLeft);
        QFont title = smallTitleFont(option.font);
        title.setPixelSize(_compact ? 14 : 15);
        painter->setFont(title);
        // From kWarningScore upwards the title takes the overtime colour, and the same flag adds
        // the badge on the third line.
        painter->setPen(warning ? overtimeTextColor(theme, score) : colors.text);
        const int top = row.top() + (_compact ? 8 : 10);
        painter->drawText(QRect(textLeft, top, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(title).elidedText(idea.title(), Qt::ElideRight, width));
        const QFont small = smallBodyFont(option.font);
        painter->setFont(small);
        painter->setPen(colors.mutedText);
        painter->drawText(QRect(textLeft, top + 22, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(creatorIdeaDetailLine(idea, tile.stats), Qt::ElideRight, width));

        // Moves right past the badge when there is one, so the progress bar starts after it;
        // without a badge the bar lines up with the texts.
        int extraLeft = textLeft;
        const QRect extra(textLeft, top + 42, width, 16);
        if (warning) {
            const QSize badge = overtime::compactBadgeSize(option.font, score);
            overtime::paintCompactBadge(*painter, QRect(QPoint(extraLeft, extra.center().y() - badge.height() / 2), badge),
                                        score, option.font, theme);
            extraLeft += badge.width() + 10;
        }
        if (tile.stats.todoCount > 0) {
            const QString percent = creatorTodoPercent(tile.stats);
            // Room for the widest usual text, "100%", is reserved whatever the real percentage, so
            // a bar's end does not move as the number gains digits.
            const int percentWidth = QFontMetrics(small).horizontalAdvance(u"100%"_s);
            const int barWidth = std::max(0, extra.right() - extraLeft - percentWidth - 8);
            const QRectF bar(extraLeft, extra.center().y() - 2, barWidth, 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.outline);
            painter->drawRoundedRect(bar, 2, 2);
            // Keeps the filled part inside its track: 6 done of 5 would give 1.2 and is held at
            // 1.0.
            const double share = std::clamp(tile.stats.completedTodos / double(tile.stats.todoCount), 0.0, 1.0);
            painter->setBrush(theme.accentText());
            painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), 2, 2);
            painter->setPen(colors.mutedText);
            painter->drawText(QRect(int(bar.right()) + 8, extra.top(), percentWidth, extra.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, percent);
        }
        painter->restore();
    }

private:
    CreatorIdeaTileModel *_model;
    bool _inset;
    bool _compact;
};

} // namespace

void CreatorIdeaTileModel::setTiles(std::vector<CreatorIdeaTile> tiles)
{
    // A model reset makes attached views drop their old rows and indexes, so the whole vector can
    // be swapped between the two calls.
    beginResetModel();
    _tiles = std::move(tiles);
    endResetModel();
}

void CreatorIdeaTileModel::setRunningIdea(std::optional<qint64> ideaId)
{
    // Setting the same id again, or none twice, causes no repaint.
    if (ideaId == _running)
        return;
    _running = ideaId;
    // One range over all rows covers both the tile that loses the stop icon and the one that gains
    // it. The check for an empty model avoids asking for row -1.
    if (!_tiles.empty())
        dataChanged(index(0), index(rowCount() - 1));
}

bool CreatorIdeaTileModel::isRunning(int row) const
{
    // The first test matters: with no timer running, an idea without an id would otherwise compare
    // equal, empty to empty, and show as running.
    return _running && _tiles[std::size_t(row)].idea.id() == _running;
}

std::optional<int> CreatorIdeaTileModel::highlightedRow() const
{
    // If several tiles are highlighted, the first one counts.
    for (std::size_t row = 0; row < _tiles.size(); ++row)
        if (_tiles[row].highlighted)
            return int(row);
    return std::nullopt;
}

// A valid parent has no children, as a flat list model requires.
int CreatorIdeaTileModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_tiles.size()); }

QVariant CreatorIdeaTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CreatorIdeaTile &tile = _tiles[std::size_t(index.row())];
    // An idea without an id leaves this empty, so its keys are just the prefix and are not unique
    // among such ideas.
    const QString id = tile.idea.id() ? QString::number(*tile.idea.id()) : QString();
    switch (role) {
    case keyRole:
        return u"creator-idea-title-"_s + id;
    case highlightRole:
        return tile.highlighted ? QVariant(u"calendar-highlight-idea-"_s + id) : QVariant();
    case detailRole:
        return creatorIdeaDetailLine(tile.idea, tile.stats);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Without to-dos the percentage is empty and is left out together with its separator, so
        // the text does not end in a stray dot.
        const QString percent = creatorTodoPercent(tile.stats);
        const QString text = tile.idea.title() + u" · "_s + creatorIdeaDetailLine(tile.idea, tile.stats);
        return percent.isEmpty() ? text : text + u" · "_s + percent;
    }
    default:
        return {};
    }
}

QString creatorIdeaTileToolTip(CreatorIdeaTileButton button, const CreatorContentIdea &idea, bool running)
{
    switch (button) {
    case CreatorIdeaTileButton::timer:
        return running ? u"Kronometreyi durdur"_s : u"Süre başlat"_s;
    case CreatorIdeaTileButton::critical:
        return idea.isCritical() ? u"Kritik işaretini kaldır"_s : u"Kritik olarak işaretle"_s;
    case CreatorIdeaTileButton::finish:
        return isCreatorIdeaFinished(idea) ? u"Yeniden aç"_s : u"Tamamlandı olarak işaretle"_s;
    case CreatorIdeaTileButton::menu:
        return u"Diğer işlemler"_s;
    }
    // Reached when the value is none of the enumerators, which is possible because the delegate
    // casts a plain int to the enum.
    return {};
}

FittedListView *createCreatorIdeaTileList(CreatorIdeaTileModel *model, CreatorIdeaTileActions actions, bool inset,
                                          bool compact)
{
    // The menu opens over the list, which exists only once its click handler is made.
    const auto view = std::make_shared<QPointer<FittedListView>>();
    const auto clicked = [model, view, actions = std::move(actions)](int row, int button, QPoint at) {
        // The row is checked against the model as it is now, since tile() does not check its
        // index.
        if (row < 0 || row >= model->rowCount())
            return;
        // Copied on purpose: an action may lead to setTiles, which would destroy the tile while a
        // reference to it was still in use.
        const CreatorContentIdea idea = model->tile(row).idea;
        // Actions left unset are skipped, since calling an empty std::function throws.
        const auto run = [&idea](const std::function<void(const CreatorContentIdea &)> &action) {
            if (action)
                action(idea);
        };
        switch (button) {
        case -1:
            return run(actions.open);
        case int(CreatorIdeaTileButton::timer):
            if (idea.id())
                run(actions.toggleTimer);
            return;
        case int(CreatorIdeaTileButton::critical):
            return run(actions.toggleCritical);
        case int(CreatorIdeaTileButton::finish):
            return run(actions.finishOrReopen);
        case int(CreatorIdeaTileButton::menu):
            // The QPointer turns null once the list is destroyed, and then no menu opens. The menu
            // callback captures its own copies of the idea and of both actions, so it does not
            // rely on this handler's locals.
            if (*view)
                showChoiceMenu(*view, u"creator-idea-menu"_s, {{u"Düzenle"_s, 0}, {u"Sil"_s, 1}}, at,
                               [idea, edit = actions.edit, remove = actions.remove](int value) {
                                   // The menu values are the numbers given above: 0 edits and 1
                                   // removes.
                                   const auto &action = value == 0 ? edit : remove;
                                   if (action)
                                       action(idea);
                               });
            return;
        default:
            return;
        }
    };
    // The handler shares the QPointer through the shared_ptr, so any copy of it sees the list
    // assigned two lines below, although the handler was made before the list.
    auto *list = new FittedListView(new CreatorIdeaTileDelegate(model, inset, compact), clicked);
    list->setModel(model);
    *view = list;
    return list;
}

} // namespace orvel
