/*
 * Builds the two cards of the weekly goal and fills them from a plan. Each constructor creates its
 * widgets once, and setPlan() then changes texts, bars and visibility in place, so it can be
 * called as often as the timer ticks. The cards store no plan and change no goal: edit and
 * clear-debt clicks go to the callbacks passed in. The limit card also remembers its ratio and
 * whether the limit is exceeded, because its colours depend on the palette and must be redone
 * without a new plan.
 */
#include "features/focus/goals/weekly_goal_section_cards.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/goals/weekly_goal_card_texts.h"
#include "features/focus/goals/weekly_goal_section_parts.h"
#include "features/shared/document/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kWeeklyCardInset = 16;
constexpr int kWeeklyCardSpacing = 10;
constexpr int kWeeklyOptionsSize = 34;

QLabel *weeklyCardText(const QString &key, bool small = false)
{
    auto *label = new MeasuredLabel;
    label->setObjectName(key);
    // Texts are shown literally; without this, QLabel would guess the format and could treat a
    // text with tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (small)
        label->setFont(smallBodyFont(label->font()));
    return label;
}

// For text that should stay on one line and be shortened when the card is narrow, where
// weeklyCardText() would wrap.
ElidedLabel *weeklyCardLine(const QString &key)
{
    auto *line = new ElidedLabel;
    line->setObjectName(key);
    line->setFont(smallBodyFont(line->font()));
    line->setForegroundRole(QPalette::PlaceholderText);
    return line;
}

// A row of the figures with the share at its end, over its bar.
QWidget *weeklyProgress(QLabel *figures, QLabel *share, QProgressBar *bar)
{
    auto *progress = new QWidget;
    QFont figure = figures->font();
    figure.setWeight(QFont::DemiBold);
    figures->setFont(figure);
    share->setFont(smallBodyFont(share->font()));
    // weeklyCardText() turns wrapping on. The share sits at the end of the row without stretch, so
    // it is kept on one line while the figures take the remaining width.
    share->setWordWrap(false);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(figures, 1);
    row->addWidget(share, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto *column = new QVBoxLayout(progress);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(row);
    column->addWidget(bar);
    return progress;
}

QVBoxLayout *weeklyCardColumn(QWidget *card)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kWeeklyCardInset, kWeeklyCardInset, kWeeklyCardInset, kWeeklyCardInset);
    column->setSpacing(kWeeklyCardSpacing);
    return column;
}

// Both cards use this line but pass different second values: the target card the goal's target,
// the limit card the plan's effective limit.
QString weeklyFigures(qint64 seconds, qint64 of)
{
    return u"Bu hafta "_s + formatGoalSeconds(seconds) + u" / "_s + formatGoalSeconds(of);
}

} // namespace

WeeklyGoalTargetCard::WeeklyGoalTargetCard(std::function<void()> edit, std::function<void()> clearDebt,
                                           QWidget *parent)
    : DashboardCard(parent), _week(weeklyCardLine(u"focus-weekly-target-week"_s)),
      _live(weeklyCardLine(u"focus-weekly-target-live"_s)), _figures(weeklyCardText(u"focus-weekly-target-figures"_s)),
      _percent(weeklyCardText(u"focus-weekly-target-percent"_s)), _bar(weeklyGoalBar(u"focus-weekly-target-bar"_s)),
      _empty(weeklyCardText(u"focus-weekly-target-empty"_s)),
      _debt(new WeeklyGoalDebtNotice(u"focus-weekly-target-debt"_s, u"focus-weekly-target-debt-clear"_s,
                                     std::move(clearDebt)))
{
    setObjectName(u"focus-weekly-target-card"_s);
    _live->setText(u"Devam eden kronometre anlık yansıyor · durdurulunca kaydedilir"_s);
    setWeeklyGoalTextColor(*_live, OrvelTheme::primary());
    // weeklyCardLine() has set the placeholder role; it is put back to window text so the note
    // isn't drawn in the muted colour.
    _live->setForegroundRole(QPalette::WindowText);
    _empty->setText(u"Henüz haftalık hedef belirlenmedi. Kapsamı seçip hedef saatini ayarlayın."_s);
    _empty->setForegroundRole(QPalette::PlaceholderText);
    // Figures, share and bar live in one widget, so setPlan() can hide them together when there is
    // no target.
    _progress = weeklyProgress(_figures, _percent, _bar);

    auto *editButton = new OrvelIconButton(OrvelIcon::tune, u"Haftalık hedefi düzenle"_s);
    editButton->setObjectName(u"focus-weekly-target-edit"_s);
    editButton->setAutoRaise(false);
    // The callback is moved into the connection and lives as long as the button and the card do.
    connect(editButton, &QToolButton::clicked, this, std::move(edit));

    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(sectionHeading(u"Haftalık çalışma hedefi"_s, u"focus-weekly-target-title"_s));
    titles->addWidget(_week);
    titles->addWidget(_live);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addLayout(titles, 1);
    head->addWidget(editButton, 0, Qt::AlignTop);

    QVBoxLayout *column = weeklyCardColumn(this);
    column->addLayout(head);
    column->addWidget(_progress);
    column->addWidget(_empty);
    column->addWidget(_debt);
}

void WeeklyGoalTargetCard::setPlan(const FocusWeeklyPlan &plan, bool live, bool creatorEnabled)
{
    const FocusWeeklyGoal &goal = plan.goal();
    _week->setText(goalWeekLine(goal, creatorEnabled));
    _live->setVisible(live);
    // A target of 0 means none is set: the hint replaces the bar, and the hidden figures are left
    // as they were.
    const bool hasTarget = goal.targetSeconds() > 0;
    _progress->setVisible(hasTarget);
    _empty->setVisible(!hasTarget);
    if (hasTarget) {
        _figures->setText(weeklyFigures(plan.weekSeconds(), goal.targetSeconds()));
        const double ratio = goalTargetRatio(plan);
        _percent->setText(goalPercent(ratio));
        setWeeklyGoalBar(*_bar, ratio, OrvelTheme::primary());
    }
    // Independent of the target, so a debt carried from earlier weeks stays visible after the
    // target has been set to 0.
    _debt->setVisible(plan.carriedTargetDebtSeconds() > 0);
    _debt->setText(targetDebtText(plan));
}

WeeklyGoalLimitCard::WeeklyGoalLimitCard(std::function<void()> edit, std::function<void()> clearDebt, QWidget *parent)
    : DashboardCard(parent), _scope(new WeeklyGoalTwoLineLabel(u"focus-weekly-limit-scope"_s)),
      _options(new OrvelIconButton(OrvelIcon::tune, u"Haftalık sınır seçenekleri"_s)), _menu(new QMenu(this)),
      _figures(weeklyCardText(u"focus-weekly-limit-figures"_s)), _usage(weeklyCardText(u"focus-weekly-limit-usage"_s)),
      _bar(weeklyGoalBar(u"focus-weekly-limit-bar"_s)), _remaining(weeklyCardText(u"focus-weekly-limit-remaining"_s, true)),
      _exceeded(new WeeklyGoalDebtNotice(u"focus-weekly-limit-exceeded"_s)),
      _unlimited(weeklyCardText(u"focus-weekly-limit-unlimited"_s)), _debt(weeklyCardText(u"focus-weekly-limit-debt"_s, true))
{
    setObjectName(u"focus-weekly-limit-card"_s);
    _remaining->setForegroundRole(QPalette::PlaceholderText);
    _unlimited->setText(u"Sınırsız"_s);
    _scope->setFont(smallBodyFont(_scope->font()));
    // Built in the body because it arranges the labels and the bar created in the initialiser
    // list.
    _progress = weeklyProgress(_figures, _usage, _bar);

    _menu->setObjectName(u"focus-weekly-limit-menu"_s);
    // The button itself only opens the menu; the two callbacks hang on the menu's entries, so an
    // action always takes a second click.
    QAction *editEntry = _menu->addAction(u"Haftalık sınırı düzenle"_s);
    editEntry->setObjectName(u"focus-weekly-limit-menu-edit"_s);
    connect(editEntry, &QAction::triggered, this, std::move(edit));
    QAction *clearEntry = _menu->addAction(u"Borcu temizle"_s);
    clearEntry->setObjectName(u"focus-weekly-limit-menu-clear-debt"_s);
    connect(clearEntry, &QAction::triggered, this, std::move(clearDebt));
    _options->setObjectName(u"focus-weekly-limit-edit"_s);
    _options->setAutoRaise(false);
    _options->setFixedSize(kWeeklyOptionsSize, kWeeklyOptionsSize);
    // Popped up rather than run, so the card never waits inside the menu's own event loop.
    connect(_options, &QToolButton::clicked, this,
            [this] { _menu->popup(_options->mapToGlobal(QPoint(0, _options->height()))); });

    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(sectionHeading(u"Haftalık sınır"_s, u"focus-weekly-limit-title"_s));
    titles->addWidget(_scope);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addLayout(titles, 1);
    head->addWidget(_options, 0, Qt::AlignTop);

    QVBoxLayout *column = weeklyCardColumn(this);
    column->addLayout(head);
    column->addWidget(_progress);
    column->addWidget(_remaining);
    column->addWidget(_exceeded);
    column->addWidget(_unlimited);
    column->addWidget(_debt);
    // Gives the debt, usage and bar their colours before the first plan arrives; from then on
    // setPlan() and palette changes repaint them.
    _paintColours();
}

void WeeklyGoalLimitCard::setPlan(const FocusWeeklyPlan &plan, const QString &scopeLabel)
{
    // An empty label means there is no scope of its own to name, so the card says that the
    // target's scope applies.
    _scope->setText(scopeLabel.isEmpty() ? u"Hedef kapsamı"_s : scopeLabel);
    const bool limited = plan.goal().limitSeconds() > 0;
    // Kept in a member because _paintColours() needs it after this call. Exceeding starts at one
    // full second, so a limit met exactly still shows the remaining line.
    _over = plan.overLimitSeconds() >= 1;
    _progress->setVisible(limited);
    // With a limit, either the remaining line or the notice of exceeding is shown, not both;
    // without one, both give way to the unlimited text.
    _remaining->setVisible(limited && !_over);
    _exceeded->setVisible(limited && _over);
    _unlimited->setVisible(!limited);
    // Like the target card's debt, this doesn't depend on a limit being set now.
    _debt->setVisible(plan.carriedLimitDebtSeconds() > 0);
    _debt->setText(limitDebtText(plan));
    if (limited) {
        _figures->setText(weeklyFigures(plan.limitWeekSeconds(), plan.effectiveLimitSeconds()));
        // The share changes its meaning with the state: 1800 seconds over shows "+" and that
        // duration, while a week within the limit shows the percentage used.
        _usage->setText(_over ? u"+"_s + formatGoalSeconds(plan.overLimitSeconds()) : goalPercent(goalLimitRatio(plan)));
        _remaining->setText(u"Sınırdan kalan: "_s + formatGoalSeconds(plan.underLimitSeconds()));
        _exceeded->setText(limitExceededText(plan));
    }
    // Stored before painting, since _paintColours() sets the bar from _ratio and _over; in the
    // other order the bar would show the previous plan.
    _ratio = goalLimitRatio(plan);
    _paintColours();
}

void WeeklyGoalLimitCard::changeEvent(QEvent *event)
{
    DashboardCard::changeEvent(event);
    // The error and secondary colours are taken from the theme of the current palette, so a switch
    // of theme needs a repaint even though the plan is the same.
    if (event->type() == QEvent::PaletteChange)
        _paintColours();
}

void WeeklyGoalLimitCard::_paintColours()
{
    const OrvelTheme &theme = OrvelTheme::of(palette());
    setWeeklyGoalTextColor(*_debt, theme.error());
    // Both cases set a colour, so the usage text returns to normal when a raised limit or a new
    // week ends the excess.
    setWeeklyGoalTextColor(*_usage, _over ? theme.error() : palette().color(QPalette::WindowText));
    // Fill and colour are set by the same call, which is why the ratio has to be at hand when just
    // the palette has changed.
    setWeeklyGoalBar(*_bar, _ratio, _over ? theme.error() : weeklyGoalSecondaryColor(theme));
}

} // namespace orvel
