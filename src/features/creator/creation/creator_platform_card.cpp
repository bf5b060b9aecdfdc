/*
 * Builds a platform's card once from a content snapshot and draws its frame. The constructor moves
 * the content and actions into the card, derives the overtime score from the total time, and wires
 * each button to one action. The score is kept because paintEvent() needs it again, so the frame
 * and the labels agree on whether to warn. No method updates the content afterwards; new figures
 * need a new card.
 */
#include "features/creator/creation/creator_platform_card.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "domain/services/overtime_penalty.h"
#include "features/creator/ideas/creator_idea_texts.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Highest first, with the same range of 1 to 5 that the constructor clamps to for the flag.
const std::vector<ChoiceMenuEntry> kPriorities = {
    {u"5 · En yüksek"_s, 5}, {u"4 · Yüksek"_s, 4}, {u"3 · Normal"_s, 3}, {u"2 · Düşük"_s, 2}, {u"1 · En düşük"_s, 1},
};

// The card only lends its palette for the icon colour here; the button has no parent until the
// card's layout takes it.
QPushButton *platformCardButton(OrvelIcon icon, const QString &label, const QString &key, QWidget *card)
{
    auto *button = new QPushButton(orvelIcon(icon, card->palette().color(QPalette::ButtonText)), label);
    button->setObjectName(key);
    button->setFlat(true);
    return button;
}

} // namespace

// Adds content and task time before formatting: with 3 records, 2 ideas, 3600 tracked and 1800
// task seconds, the line reads "3 kayıt · 2 içerik fikri · " followed by the text for 5400
// seconds.
QString CreatorPlatformCard::summaryLine(const Content &content)
{
    return QString::number(content.linkedDevices) + u" kayıt · "_s + QString::number(content.linkedIdeas)
           + u" içerik fikri · "_s + formatCreatorSeconds(content.stats.trackedSeconds + content.stats.taskSeconds);
}

// Apart from manualTime, the actions are called without a check, so the caller must set them:
// calling an empty std::function throws std::bad_function_call.
CreatorPlatformCard::CreatorPlatformCard(Content content, Actions actions, QWidget *parent)
    : DashboardCard(parent), _content(std::move(content)), _actions(std::move(actions))
{
    // Read from the member, since the parameter has been moved from.
    const CreatorPlatform &platform = _content.platform;
    // A platform without an id is named with 0, as in "creator-platform-0", and its timer button
    // below stays disabled.
    const QString id = QString::number(platform.id().value_or(0));
    const QString key = u"creator-platform-"_s + id;
    setObjectName(key);
    const qint64 total = _content.stats.trackedSeconds + _content.stats.taskSeconds;
    // The score uses the platform's priority as stored; the clamp further down only affects the
    // flag's icon and tooltip.
    _score = OvertimePenalty::forDuration(platform.priority(), OvertimeScope::platform, total).score();
    const bool warning = _score >= overtime::kWarningScore;
    const OrvelTheme &theme = OrvelTheme::of(palette());

    auto *globe = new OrvelIconLabel(OrvelIcon::globe, ThemeInk::accentText, 22);
    auto *name = new QLabel(platform.name());
    name->setObjectName(key + u"-name"_s);
    name->setFont(mediumTitleFont(name->font()));
    if (warning) {
        QPalette colours = name->palette();
        colours.setColor(QPalette::WindowText, overtimeTextColor(theme, _score));
        name->setPalette(colours);
    }
    auto *timer = new OrvelIconButton(_content.running ? OrvelIcon::stop : OrvelIcon::play,
                                      _content.running ? u"Kronometreyi durdur"_s : u"Platform için kronometre başlat"_s);
    timer->setObjectName(u"creator-platform-timer-"_s + id);
    timer->setEnabled(platform.id().has_value());
    connect(timer, &QToolButton::clicked, this, [this] { _actions.toggleTimer(); });
    // Keeps the flag within the menu's range: 0 shows as 1 and 9 as 5. The flag is filled from 4
    // upwards.
    const qint64 priority = std::clamp<qint64>(platform.priority(), 1, 5);
    auto *flag = new OrvelIconButton(priority >= 4 ? OrvelIcon::flagFilled : OrvelIcon::flag,
                                     u"Platform önceliği: "_s + QString::number(priority));
    flag->setObjectName(key + u"-priority"_s);
    // The handler keeps a plain pointer to the flag, which works because the card owns the flag
    // and is also the context of the connection.
    connect(flag, &QToolButton::clicked, this, [this, flag] {
        showChoiceMenu(flag, u"creator-platform-priority-menu"_s, kPriorities, flag->mapToGlobal(flag->rect().bottomLeft()),
                       [this](int value) { _actions.setPriority(value); });
    });
    auto *remove = new OrvelIconButton(OrvelIcon::deleteBin, u"Platformı sil"_s);
    remove->setObjectName(key + u"-delete"_s);
    connect(remove, &QToolButton::clicked, this, [this] { _actions.remove(); });

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(globe);
    header->addWidget(name, 1);
    if (warning)
        header->addWidget(new OvertimeWarning(OvertimeSignal(_score), true));
    header->addWidget(timer);
    header->addWidget(flag);
    header->addWidget(remove);

    // The widgets above were created without a parent; adding their layout to this one makes the
    // card their owner.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);
    column->addLayout(header);
    auto *summary = new QLabel(summaryLine(_content));
    summary->setObjectName(key + u"-summary"_s);
    summary->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(summary);
    // Without task time the split would only repeat the total in the summary line.
    if (_content.stats.taskSeconds > 0) {
        auto *split = new QLabel(u"İçerik: "_s + formatCreatorSeconds(_content.stats.trackedSeconds) + u" + normal görev: "_s
                                 + formatCreatorSeconds(_content.stats.taskSeconds));
        split->setObjectName(key + u"-split"_s);
        split->setFont(smallBodyFont(split->font()));
        split->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(split);
    }
    if (warning)
        column->addWidget(new OvertimeWarning(OvertimeSignal(_score), false), 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    QPushButton *devices = platformCardButton(OrvelIcon::inventory, u"Kayıt ekle"_s, key + u"-link-devices"_s, this);
    connect(devices, &QPushButton::clicked, this, [this] { _actions.linkDevices(); });
    QPushButton *ideas = platformCardButton(OrvelIcon::lightBulb, u"Fikir ekle"_s, key + u"-link-ideas"_s, this);
    connect(ideas, &QPushButton::clicked, this, [this] { _actions.linkIdeas(); });
    QPushButton *manual = platformCardButton(OrvelIcon::history, u"Manuel süre"_s, u"creator-platform-manual-"_s + id, this);
    manual->setEnabled(bool(_actions.manualTime));
    connect(manual, &QPushButton::clicked, this, [this] {
        // Repeats the test that disabled the button, so an empty action is never called.
        if (_actions.manualTime)
            _actions.manualTime();
    });
    buttons->addWidget(devices);
    buttons->addWidget(ideas);
    buttons->addWidget(manual);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// Draws the whole frame itself without calling the base class. Theme colours are looked up on
// every paint, so the frame follows a palette change at the next repaint.
void CreatorPlatformCard::paintEvent(QPaintEvent *)
{
    const OrvelTheme &theme = OrvelTheme::of(palette());
    const bool warning = _score >= overtime::kWarningScore;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = warning ? 1.4 : 1.0;
    painter.setPen(QPen(warning ? overtimeTextColor(theme, _score) : theme.colors().outline, width));
    painter.setBrush(theme.colors().surface);
    // A stroke is centred on its path, so the rectangle shrinks by half the pen width on each side
    // to keep the line inside the widget. With the 1.4 warning pen that is 0.7 per side, and a
    // card 300 wide gets a path 298.6 wide.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

} // namespace orvel
