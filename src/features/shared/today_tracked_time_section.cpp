/*
 * Shows today's tracked times as a card of tiles, each with a bar measured against the largest
 * entry. setEntries is the way in: it first tries to refresh the existing tiles, and otherwise
 * clears the card and builds a loading bar, an empty message or new tiles. Each built tile is
 * remembered with its entry, duration label and bar, which is what the refresh compares and writes
 * to. The scale is computed afresh from the whole list each time, because one changed entry can
 * shift the bars of the others.
 */
#include "features/shared/today_tracked_time_section.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/dashboard_card.h"
#include "features/shared/routine_duration_text.h"
#include "features/shared/text_styles.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIndentPerLevel = 18;
constexpr int kMaxIndent = 72;
constexpr int kInset = 16;
constexpr int kTrackedIconSize = 18;
// QProgressBar takes whole numbers, so a share from 0 to 1 is spread over this many steps.
constexpr int kBarSteps = 1000;
constexpr int kBarHeight = 4;

// A kind's icon in the muted text colour, drawn again when the theme changes.
class KindIcon : public QLabel {
public:
    // _icon must be set before _paint runs in the body, as the first pixmap is drawn from it.
    KindIcon(TodayFocusTimeKind kind, QWidget *parent) : QLabel(parent), _icon(iconOf(kind))
    {
        setObjectName(u"today-tracked-time-icon"_s);
        setFixedSize(kTrackedIconSize, kTrackedIconSize);
        _paint();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // The colour is baked into the pixmap, so a new palette has no effect on the icon until it
        // is drawn again.
        if (event->type() == QEvent::PaletteChange)
            _paint();
    }

private:
    void _paint() { setPixmap(orvelIconPixmap(_icon, palette().color(QPalette::PlaceholderText), kTrackedIconSize)); }

    OrvelIcon _icon;
};

QProgressBar *thinBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setTextVisible(false);
    bar->setFixedHeight(kBarHeight);
    return bar;
}

// 600 seconds on a scale of 1800 are a share of 0.333, which gives a bar value of 333.
int trackedTimeBarValue(qint64 seconds, qint64 scale)
{
    return static_cast<int>(std::lround(trackedTimeShare(seconds, scale) * kBarSteps));
}

// One entry, built under the card that holds it, so that each widget is styled once under the
// application's style sheet rather than again whenever the tile would be moved into the card:
// indented by its depth, its kind's icon, title over subtitle, the duration at the end, and
// under the row a bar of its share of the largest entry.
QWidget *trackedTimeTile(const TodayFocusTime &entry, qint64 scale, QWidget *card)
{
    auto *tile = new QWidget(card);
    tile->setObjectName(u"today-tracked-time-tile"_s);
    auto *icon = new KindIcon(entry.kind, tile);
    auto *title = new ElidedLabel(entry.label, tile);
    title->setObjectName(u"today-tracked-time-title"_s);
    auto *subtitle = new ElidedLabel(entry.subtitle, tile);
    subtitle->setObjectName(u"today-tracked-time-subtitle"_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    // A hidden widget takes no room in the layout, so the title is centred alone beside the icon.
    // The refresh in place need not undo this, since a changed subtitle leads to a rebuild.
    if (entry.subtitle.isEmpty())
        subtitle->hide();
    auto *duration = new QLabel(formatRoutineDuration(entry.seconds), tile);
    duration->setObjectName(u"today-tracked-time-duration"_s);
    QFont figure = duration->font();
    figure.setWeight(QFont::DemiBold);
    duration->setFont(figure);
    auto *bar = thinBar(u"today-tracked-time-share"_s, tile);
    bar->setRange(0, kBarSteps);
    bar->setValue(trackedTimeBarValue(entry.seconds, scale));

    auto *column = new QVBoxLayout(tile);
    // The indent applies to the whole column, so the bar moves in with the row and gets shorter
    // with depth.
    column->setContentsMargins(kInset + trackedTimeIndent(entry.depth), 10, kInset, 10);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    column->addWidget(bar);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    // The texts take the spare width, which pushes the duration to the end of the row.
    row->addLayout(texts, 1);
    row->addWidget(duration, 0, Qt::AlignVCenter);
    texts->setSpacing(1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    return tile;
}

QFrame *divider(QWidget *card)
{
    auto *line = new QFrame(card);
    line->setObjectName(u"today-tracked-time-divider"_s);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

} // namespace

// Depth 3 gives 54; depth 5 would give 90 and is held at 72, so from depth 4 on tiles line up. A
// negative depth gives 0. The clamp works on qint64, before the cast to int.
int trackedTimeIndent(qint64 depth)
{
    return static_cast<int>(std::clamp<qint64>(depth * kIndentPerLevel, 0, kMaxIndent));
}

// The scale must not be zero; trackedTimeScale ensures that by starting at 1. Negative seconds
// give an empty bar.
double trackedTimeShare(qint64 seconds, qint64 scale)
{
    return std::clamp(static_cast<double>(seconds) / static_cast<double>(scale), 0.0, 1.0);
}

qint64 trackedTimeScale(const std::vector<TodayFocusTime> &entries)
{
    // Starting at 1 keeps the division in trackedTimeShare defined when the list is empty or no
    // entry has any time yet.
    qint64 scale = 1;
    for (const TodayFocusTime &entry : entries)
        scale = std::max(scale, entry.seconds);
    return scale;
}

TodayTrackedTimeSection::TodayTrackedTimeSection(const QString &sectionKey, const QString &emptyText, QWidget *parent)
    : QWidget(parent), _emptyText(emptyText)
{
    setObjectName(sectionKey);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionHeading(u"Bugün tutulan süreler"_s, u"today-tracked-time-heading"_s));
    _card = new DashboardCard(this);
    column->addWidget(_card);
    _cardLayout = new QVBoxLayout(_card);
    _cardLayout->setContentsMargins(0, 4, 0, 4);
    _cardLayout->setSpacing(0);
}

// Takes the whole new list, not a change to the old one. While loading is true the entries are
// ignored and the bar replaces whatever the card held.
void TodayTrackedTimeSection::setEntries(std::vector<TodayFocusTime> entries, bool loading)
{
    if (!loading && _updateInPlace(entries))
        return;
    // The tiles hold plain pointers to widgets that the loop below deletes, so they go first.
    // Leaving them empty also makes the next filled list rebuild after a loading or empty state.
    _tiles.clear();
    // takeAt hands the item to the caller, and deleting a layout item does not delete its widget,
    // so both are deleted here.
    while (QLayoutItem *item = _cardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (loading) {
        auto *padded = new QWidget(_card);
        auto *bar = thinBar(u"today-tracked-time-loading"_s, padded);
        // Equal minimum and maximum of 0 turn a QProgressBar into a busy indicator without a
        // value.
        bar->setRange(0, 0);
        auto *layout = new QVBoxLayout(padded);
        layout->setContentsMargins(kInset, 14, kInset, 14);
        layout->addWidget(bar);
        _cardLayout->addWidget(padded);
        return;
    }
    if (entries.empty()) {
        auto *empty = new QLabel(_emptyText, _card);
        empty->setObjectName(u"today-tracked-time-empty"_s);
        empty->setWordWrap(true);
        empty->setForegroundRole(QPalette::PlaceholderText);
        empty->setContentsMargins(kInset, 14, kInset, 14);
        _cardLayout->addWidget(empty);
        return;
    }
    const qint64 scale = trackedTimeScale(entries);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (index > 0)
            _cardLayout->addWidget(divider(_card));
        QWidget *tile = trackedTimeTile(entries[index], scale, _card);
        _cardLayout->addWidget(tile);
        // The lookups rely on the object names set in trackedTimeTile; if a name changes on one
        // side, findChild returns null and the next refresh in place dereferences it.
        _tiles.push_back({entries[index], tile->findChild<QLabel *>(u"today-tracked-time-duration"_s),
                          tile->findChild<QProgressBar *>(u"today-tracked-time-share"_s)});
    }
}

// Writes new durations and shares into the existing tiles and returns true, or returns false with
// nothing changed when the card has to be rebuilt.
bool TodayTrackedTimeSection::_updateInPlace(const std::vector<TodayFocusTime> &entries)
{
    // Seconds are left out of the comparison because they are what the refresh can write; the
    // other fields are fixed when a tile is built.
    const auto sameTile = [](const Tile &tile, const TodayFocusTime &entry) {
        return tile.entry.label == entry.label && tile.entry.subtitle == entry.subtitle && tile.entry.kind == entry.kind
               && tile.entry.depth == entry.depth;
    };
    // The four-iterator std::equal also compares lengths, so an added or removed entry causes a
    // rebuild. An empty list is turned away first: it would equal an empty _tiles and leave the
    // loading bar standing in place of the empty message.
    if (entries.empty() || !std::equal(_tiles.begin(), _tiles.end(), entries.begin(), entries.end(), sameTile))
        return false;
    // With entries of 600 and 1200 seconds the bars stand at 500 and 1000; when the second grows
    // to 2400, the first drops to 250 though its own time is unchanged.
    const qint64 scale = trackedTimeScale(entries);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        Tile &tile = _tiles[index];
        tile.entry = entries[index];
        tile.duration->setText(formatRoutineDuration(tile.entry.seconds));
        tile.share->setValue(trackedTimeBarValue(tile.entry.seconds, scale));
    }
    return true;
}

} // namespace orvel
