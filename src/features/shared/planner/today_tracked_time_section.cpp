/*
 * Shows tracked durations as rows of a card and builds those rows piece by piece. New entries
 * first try to change only the figures of the rows already there; failing that, the card is
 * cleared and refilled with a loading bar, an empty text or rows. New entries, the show event and
 * scrolling all lead to `_buildInReach`, which goes on after the last built row. It relies on
 * `_tiles`, `_builtBottom` and `_rest` describing the same card contents, so they are reset
 * together.
 */
#include "features/shared/planner/today_tracked_time_section.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/thin_progress_bar.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/widgets/scroll_band_watch.h"
#include "features/shared/document/text_styles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kIndentPerLevel = 18;
constexpr int kMaxIndent = 72;
constexpr int kInset = 16;
constexpr int kTrackedIconSize = 18;
// The bars' range, so that a share between 0 and 1 is shown to the nearest thousandth.
constexpr int kBarSteps = 1000;
constexpr int kBarHeight = 4;
constexpr int kTrackedTimeCardPadding = 4;

QProgressBar *thinBar(const QString &name, QWidget *parent)
{
    auto *bar = new ThinProgressBar(parent);
    bar->setObjectName(name);
    bar->setFixedHeight(kBarHeight);
    return bar;
}

// With 900 seconds against a scale of 3600 the share is 0.25 and the bar stands at 250 of 1000.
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
    auto *icon = new OrvelIconLabel(iconOf(entry.kind), ThemeInk::mutedText, kTrackedIconSize, tile);
    icon->setObjectName(u"today-tracked-time-icon"_s);
    icon->setFixedSize(kTrackedIconSize, kTrackedIconSize);
    auto *title = new ElidedLabel(entry.label, tile);
    title->setObjectName(u"today-tracked-time-title"_s);
    auto *subtitle = new ElidedLabel(entry.subtitle, tile);
    subtitle->setObjectName(u"today-tracked-time-subtitle"_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    // A hidden label drops out of the layout, so an entry without a subtitle leaves no blank
    // second line.
    if (entry.subtitle.isEmpty())
        subtitle->hide();
    auto *duration = new MeasuredLabel(formatRoutineDuration(entry.seconds), tile);
    duration->setObjectName(u"today-tracked-time-duration"_s);
    QFont figure = duration->font();
    figure.setWeight(QFont::DemiBold);
    duration->setFont(figure);
    auto *bar = thinBar(u"today-tracked-time-share"_s, tile);
    bar->setRange(0, kBarSteps);
    bar->setValue(trackedTimeBarValue(entry.seconds, scale));

    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(kInset + trackedTimeIndent(entry.depth), 10, kInset, 10);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    column->addWidget(bar);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    // The stretch gives the texts the spare width, which pushes the duration to the end of the
    // row.
    row->addLayout(texts, 1);
    row->addWidget(duration, 0, Qt::AlignVCenter);
    texts->setSpacing(1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    return tile;
}

QFrame *trackedTimeDivider(QWidget *card)
{
    auto *line = new QFrame(card);
    line->setObjectName(u"today-tracked-time-divider"_s);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

} // namespace

// Depth 2 gives 36 px; depth 5 would give 90 and stops at 72, and a negative depth gives 0. The
// clamp works on the 64-bit product, so the cast to int only sees values from 0 to 72.
int trackedTimeIndent(qint64 depth)
{
    return static_cast<int>(std::clamp<qint64>(depth * kIndentPerLevel, 0, kMaxIndent));
}

// `scale` must not be 0; `trackedTimeScale` provides a suitable one. The clamp keeps negative
// seconds, or more seconds than the scale, within the bar.
double trackedTimeShare(qint64 seconds, qint64 scale)
{
    return std::clamp(static_cast<double>(seconds) / static_cast<double>(scale), 0.0, 1.0);
}

// Starts at 1 so that an empty list, or one with only zero seconds, still yields a divisor for the
// share.
qint64 trackedTimeScale(const std::vector<TodayFocusTime> &entries)
{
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
    // No side margins here: the dividers run the card's full width and each kind of content brings
    // its own `kInset`.
    _cardLayout->setContentsMargins(0, kTrackedTimeCardPadding, 0, kTrackedTimeCardPadding);
    _cardLayout->setSpacing(0);
}

void TodayTrackedTimeSection::setEntries(std::vector<TodayFocusTime> entries, bool loading)
{
    // `_clear` leaves `_entries` empty, so the first filled list after the loading bar or the
    // empty text fails the comparison and is built anew.
    if (!loading && _updateInPlace(entries))
        return;
    _clear();
    if (loading) {
        auto *padded = new QWidget(_card);
        auto *bar = thinBar(u"today-tracked-time-loading"_s, padded);
        // A range from 0 to 0 is what makes a QProgressBar a busy indicator.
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
    _entries = std::move(entries);
    _scale = trackedTimeScale(_entries);
    // Looks for the scroll area before building: without `_band` the reach is unlimited and every
    // row would be built at once.
    _followScrolling();
    _buildInReach();
}

// The section may have come into a scroll area since its entries were set, so the search is
// repeated here. Repeating is harmless: an existing watch is kept and building resumes where it
// stopped.
void TodayTrackedTimeSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _followScrolling();
    _buildInReach();
}

bool TodayTrackedTimeSection::_updateInPlace(const std::vector<TodayFocusTime> &entries)
{
    const auto sameTile = [](const TodayFocusTime &shown, const TodayFocusTime &entry) {
        return shown.label == entry.label && shown.subtitle == entry.subtitle && shown.kind == entry.kind
               && shown.depth == entry.depth;
    };
    // This form of std::equal compares the lengths too, so an added or removed entry forces a
    // rebuild. The check for an empty list is needed because empty equals empty, which would keep
    // a loading bar where the empty text belongs.
    if (entries.empty() || !std::equal(_entries.begin(), _entries.end(), entries.begin(), entries.end(), sameTile))
        return false;
    _entries = entries;
    _scale = trackedTimeScale(_entries);
    // All built bars are set again, not only the changed entry's, since a new largest entry shifts
    // every share. Rows not built yet take their seconds from `_entries` and `_scale` when their
    // turn comes.
    for (std::size_t index = 0; index < _tiles.size(); ++index) {
        const Tile &tile = _tiles[index];
        tile.duration->setText(formatRoutineDuration(_entries[index].seconds));
        tile.share->setValue(trackedTimeBarValue(_entries[index].seconds, _scale));
    }
    return true;
}

// Drops the plain pointers in `_tiles` and `_rest` along with the widgets they point to. `_rest`
// sits in the layout, so the loop deletes it; left set, it would be deleted a second time by the
// next build.
void TodayTrackedTimeSection::_clear()
{
    _entries.clear();
    _tiles.clear();
    _builtBottom = kTrackedTimeCardPadding;
    _rest = nullptr;
    // A layout item does not own its widget, so both are deleted.
    while (QLayoutItem *item = _cardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void TodayTrackedTimeSection::_buildInReach()
{
    if (_tiles.size() >= _entries.size())
        return;
    // How far down the card the view and the screen below it reach; the whole card outside a
    // scroll area. The card's place may still be the one before this turn's layout, which
    // only moves where the building stops by a row or two.
    const int reach = _band ? _band->bandEnd(_card) : std::numeric_limits<int>::max();
    // The placeholder must stay last, so it goes before further rows are appended; a new one is
    // made below if rows are still left.
    delete _rest;
    _rest = nullptr;
    std::size_t index = _tiles.size();
    // The first row is built whatever the reach, which also keeps the division by `_tiles.size()`
    // below from dividing by zero.
    while (index < _entries.size() && (index == 0 || _builtBottom <= reach)) {
        if (index > 0) {
            _cardLayout->addWidget(trackedTimeDivider(_card));
            _builtBottom += 1;
        }
        QWidget *tile = trackedTimeTile(_entries[index], _scale, _card);
        _cardLayout->addWidget(tile);
        // The names must match those set in `trackedTimeTile`: a failed search gives null, which
        // `_updateInPlace` would dereference.
        _tiles.push_back({tile->findChild<QLabel *>(u"today-tracked-time-duration"_s),
                          tile->findChild<QProgressBar *>(u"today-tracked-time-share"_s)});
        // Uses the size the tile asks for, because the layout has not placed the new tile yet.
        _builtBottom += tile->sizeHint().height();
        ++index;
    }
    if (index == _entries.size())
        return;
    // The rows still to come hold about the room of the built ones, so the scroll range is
    // near its full length from the start.
    const int row = (_builtBottom - kTrackedTimeCardPadding) / int(_tiles.size()) + 1;
    _rest = new QWidget(_card);
    _rest->setObjectName(u"today-tracked-time-rest"_s);
    // If 3 built rows end at 166, a row counts as (166 - 4) / 3 + 1 = 55 px, and 7 rows still to
    // come reserve 385 px.
    _rest->setFixedHeight(row * int(_entries.size() - index));
    _cardLayout->addWidget(_rest);
}

// Makes one watch at most; its callback continues the building as the view moves.
void TodayTrackedTimeSection::_followScrolling()
{
    if (_band)
        return;
    if (QScrollArea *scroll = ScrollBandWatch::scrollAreaOf(this))
        _band = new ScrollBandWatch(scroll, Qt::Vertical, [this] { _buildInReach(); }, this);
}

} // namespace orvel
