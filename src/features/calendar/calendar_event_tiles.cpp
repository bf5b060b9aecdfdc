/*
 * Builds the clickable pieces of the calendar: full and compact event tiles, the note for an empty
 * day, and the day header. The tiles and the header are push buttons with labels laid out inside
 * them, so the labels are made transparent to the mouse and the whole surface acts as one button.
 * A tile click hands its event to the opener, and a header click calls its callback. The functions
 * return widgets without a parent, which the caller has to place.
 */
#include "features/calendar/calendar_event_tiles.h"

#include "features/calendar/calendar_dates.h"
#include "features/calendar/calendar_event_look.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/meaning_text_color.h"
#include "ui/widgets/orvel_icons.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The header width in pixels from which the today badge is shown beside a weekday name.
constexpr int kBadgeRoom = 160;

// The radius is half the box, so a 36 pixel box gets 18 and becomes a circle. HexArgb is needed
// because the plain colour name drops the alpha, which would make the tint solid.
QLabel *iconMark(const CalendarEvent &event, const QPalette &palette, int box, int icon, bool circle)
{
    const QColor color = calendarEventColor(event.type, palette);
    auto *mark = new OrvelIconLabel(calendarEventIcon(event.type), color, icon);
    mark->setFixedSize(box, box);
    mark->setAlignment(Qt::AlignCenter);
    if (circle) {
        QColor tint = color;
        tint.setAlphaF(0.16);
        mark->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(tint.name(QColor::HexArgb)).arg(box / 2));
    }
    return mark;
}

// The title in at most two lines, cut with an ellipsis.
QLabel *titleLabel(const CalendarEvent &event, const QFont &font)
{
    auto *title = new QLabel(event.title);
    title->setObjectName(u"calendar-event-title"_s);
    title->setFont(calendarEventTitleFont(font, event));
    title->setWordWrap(true);
    // Measured on the label's own font, so it has to come after setFont.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    return title;
}

// Without this the labels would receive the mouse events meant for the button under them. It
// reaches only labels that already have `owner` above them, so it must be called after the layouts
// are filled and attached.
void holdLabelsStill(QWidget *owner)
{
    for (QLabel *part : owner->findChildren<QLabel *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

QPushButton *calendarEventTile(const CalendarEvent &event, const CalendarEventOpener &open)
{
    auto *tile = new QPushButton;
    tile->setObjectName(u"calendar-event-"_s + event.identity);
    tile->setStyleSheet(u"QPushButton { text-align: left; border: 1px solid palette(mid); border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconMark(event, tile->palette(), 36, 20, true));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel(event, tile->font()));
    auto *detail = new QLabel(event.label);
    detail->setObjectName(u"calendar-event-detail"_s);
    detail->setFont(smallBodyFont(detail->font()));
    detail->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(detail);
    // The title and detail labels become children of the tile here, when their column joins its
    // layout, and not when they were added to the column.
    row->addLayout(texts, 1);
    // A push button's size hint comes from its own text and icon, both empty here, and not from
    // the layout inside it, so the height is set by hand.
    tile->setMinimumHeight(56);
    holdLabelsStill(tile);
    // Opener and event are captured by value, since the references passed in may be gone by the
    // time of the click.
    QObject::connect(tile, &QPushButton::clicked, tile, [open, event] { open(event); });
    return tile;
}

// The event's colour fills the background instead of a circle behind the icon, and there is no
// detail line.
QPushButton *calendarCompactTile(const CalendarEvent &event, const CalendarEventOpener &open)
{
    auto *tile = new QPushButton;
    tile->setObjectName(u"calendar-compact-"_s + event.identity);
    QColor tint = calendarEventColor(event.type, tile->palette());
    tint.setAlphaF(0.14);
    tile->setStyleSheet(u"QPushButton { text-align: left; border: none; border-radius: 8px; background: %1; }"_s.arg(
        tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    // Aligned to the top, so the icon stays beside the first line when the title takes two.
    row->addWidget(iconMark(event, tile->palette(), 16, 16, false), 0, Qt::AlignTop);
    row->addWidget(titleLabel(event, smallLabelFont(tile->font())), 1);
    holdLabelsStill(tile);
    QObject::connect(tile, &QPushButton::clicked, tile, [open, event] { open(event); });
    return tile;
}

QWidget *calendarEmptyDay()
{
    auto *card = new QLabel(u"Bu gün için planlanmış kayıt yok."_s);
    card->setObjectName(u"calendar-empty-day"_s);
    card->setAlignment(Qt::AlignCenter);
    card->setMinimumHeight(64);
    card->setStyleSheet(u"QLabel { border: 1px solid palette(mid); border-radius: 10px; }"_s);
    return card;
}

// Today and an emphasised day both get the primary border and heavy primary text; only today also
// gets the thicker border, the tinted background and the badge. With no `weekday` the header shows
// just the day number.
CalendarDayHeader::CalendarDayHeader(const Instant &day, const Instant &today, std::optional<QString> weekday,
                                     bool emphasised, std::function<void()> selected)
    : _hasWeekday(weekday.has_value())
{
    setObjectName(u"calendar-day-"_s + calendarDayKey(day));
    const bool isToday = sameCalendarDay(day, today);
    const bool strong = isToday || emphasised;
    const QColor primary = OrvelTheme::primary();
    QColor tint = primary;
    tint.setAlphaF(0.14);
    setStyleSheet(u"QPushButton { text-align: left; border: %1px solid %2; border-radius: 10px; background: %3; }"_s
                      .arg(isToday ? 2 : 1)
                      .arg(strong ? primary.name() : u"palette(mid)"_s)
                      .arg(isToday ? tint.name(QColor::HexArgb) : u"transparent"_s));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    QFont font = this->font();
    if (strong)
        font.setWeight(QFont::Black);
    // Adds one label to the row, so the order of the calls is the order on screen. It captures
    // locals by reference and must not outlive the constructor.
    const auto text = [&](const QString &value, const QString &key) {
        auto *label = new QLabel(value);
        label->setObjectName(key);
        label->setFont(font);
        if (strong)
            setMeaningTextColor(*label, primary);
        row->addWidget(label);
    };
    if (weekday)
        text(*weekday, u"calendar-day-weekday"_s);
    text(QString::number(day.toLocal().day()), u"calendar-day-number"_s);
    // The badge exists only on today's header, which is why resizeEvent checks for it first.
    if (isToday) {
        _badge = new QLabel(u"Bugün"_s);
        _badge->setObjectName(u"calendar-today-badge"_s);
        _badge->setFont(smallLabelFont(this->font()));
        // The text the accent carries everywhere: white on the amber reads at barely 2:1.
        _badge->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 6px; padding: 1px 6px; }"_s.arg(
            OrvelTheme::onPrimary().name(), primary.name()));
        row->addWidget(_badge);
    }
    row->addStretch(1);
    setMinimumHeight(40);
    // Has to follow the last label added, the badge included.
    holdLabelsStill(this);
    connect(this, &QPushButton::clicked, this, [selected = std::move(selected)] { selected(); });
}

// Beside a weekday the badge needs room: at 159 pixels it is hidden, at 160 it is shown. Without a
// weekday it stays visible at any width. Qt sends a resize event before a widget is first shown,
// so the rule also holds for the first display.
void CalendarDayHeader::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    if (_badge)
        _badge->setVisible(!_hasWeekday || width() >= kBadgeRoom);
}

} // namespace orvel
