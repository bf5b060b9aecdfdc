/*
 * Shows the creator's goals as cards, one per platform, with controls to step, edit and delete
 * each goal. The section watches three providers, for goal progress, platforms and routines; a
 * change in one of them schedules _rebuild, which replaces the content of _body with an error, a
 * loading bar, an empty card or the goal cards. The header with its add button stays across
 * rebuilds. Buttons call the functions of platform_goal_actions and do not alter the shown figures
 * themselves, so new values appear through the watched providers. GoalColumns arranges both the
 * cards and the goals inside a card, choosing one or two columns by its own width.
 */
#include "features/creator/goals/platform_goals_section.h"

#include "core/errors/errors.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/creator_empty_card.h"
#include "features/creator/creator_rebuilt_box.h"
#include "features/creator/goals/platform_goal_actions.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCardGap = 10;
// Stand in while a list has no value yet. At file scope they outlive the references _rebuild takes
// to them.
const std::vector<CreatorPlatform> kNoPlatforms;
const std::vector<Routine> kNoRoutines;

// Lays its children in as many equal columns as `columns` gives for its width, again on
// every resize that changes that number.
class GoalColumns : public QWidget {
public:
    // `columns` is called again on later resizes, so it must not refer to locals of the caller. It
    // has to give 1 or 2: _place divides by the number and sets the stretch of two columns.
    GoalColumns(const QString &key, std::function<int(int width)> columns, int columnGap, int lineGap)
        : _columns(std::move(columns)), _grid(new QGridLayout(this))
    {
        setObjectName(key);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setHorizontalSpacing(columnGap);
        _grid->setVerticalSpacing(lineGap);
    }
    void add(QWidget *child)
    {
        // The columns share the width they are given; a long name is cut rather than widening
        // the page.
        child->setSizePolicy(QSizePolicy::Ignored, child->sizePolicy().verticalPolicy());
        _children.push_back(child);
        // Places the children anew with the current number of columns, so that children can also
        // be added after the first resize.
        _place(std::max(1, _count));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int count = _columns(event->size().width());
        // The grid is laid out again only when a width limit is crossed; other resizes are left to
        // QGridLayout.
        if (count != _count)
            _place(count);
    }

private:
    void _place(int count)
    {
        // removeWidget takes a child out of the grid without hiding or deleting it, so the same
        // widgets are placed again below.
        _count = count;
        for (QWidget *child : _children)
            _grid->removeWidget(child);
        // A column no longer in use gets its stretch set back to 0; otherwise going from two
        // columns to one would leave an empty half.
        for (int column = 0; column < 2; ++column)
            _grid->setColumnStretch(column, column < count ? 1 : 0);
        // Fills line by line: three children in two columns go to (0, 0), (0, 1) and (1, 0).
        for (int at = 0; at < int(_children.size()); ++at)
            _grid->addWidget(_children[size_t(at)], at / count, at % count, Qt::AlignTop);
    }

    std::function<int(int)> _columns;
    QGridLayout *_grid;
    std::vector<QWidget *> _children;
    // Starts at 1, a usable divisor, until the first resize gives the real width.
    int _count = 1;
};

QLabel *goalIconLabel(OrvelIcon icon, int size)
{
    auto *label = new QLabel;
    label->setPixmap(orvelIcon(icon, OrvelTheme::primary()).pixmap(size, size));
    return label;
}

} // namespace

// `width` is that of the grid of cards, not of the window. Two groups stand side by side from 920
// px on; at 919 px, in compact form or with a single group there is one card per line.
int platformGoalCardsPerLine(bool compact, int groups, int width)
{
    return !compact && groups > 1 && width >= 920 ? 2 : 1;
}

// `width` is the space inside a card. Two cards sharing 920 px are 455 px each, 423 px inside the
// margins, so their goals stay one per line, while a single card of 920 px has 888 px inside and
// shows two.
int platformGoalRowsPerLine(bool compact, int goals, int width)
{
    return !compact && goals >= 2 && width >= 680 ? 2 : 1;
}

// _add and _body have to exist before the first _rebuild, which uses both.
PlatformGoalsSection::PlatformGoalsSection(const ProviderContainer &container, bool compact, QWidget *parent)
    : QWidget(parent), _container(container), _compact(compact)
{
    setObjectName(u"creator-goals"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(goalIconLabel(OrvelIcon::centreFocus, 22));
    QLabel *title = sectionHeading(u"Hedefler"_s, u"creator-goals-heading"_s);
    header->addWidget(title, 1);
    _add = new QPushButton(orvelIcon(OrvelIcon::add, palette().color(QPalette::ButtonText)), u"Hedef ekle"_s);
    _add->setObjectName(u"creator-goals-add"_s);
    connect(_add, &QPushButton::clicked, this, [this] {
        // The lists are read at the click, so the editor offers the platforms and routines known
        // then.
        openPlatformGoalEditor(this, _container, _platforms.valueOr(kNoPlatforms), _routines.valueOr(kNoRoutines), std::nullopt);
    });
    header->addWidget(_add);
    column->addLayout(header);
    _body = creatorRebuiltBox(u"creator-goals-body"_s);
    column->addWidget(_body);

    _goals.watch(container, creatorPlatformGoalProgressProvider, [this] { _rebuilds.schedule(); });
    _platforms.watch(container, creatorPlatformsProvider, [this] { _rebuilds.schedule(); });
    _routines.watch(container, routinesProvider, [this] { _rebuilds.schedule(); });
    // Called directly, so the body already has content when the constructor returns.
    _rebuild();
}

void PlatformGoalsSection::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    // The grids captured the old value when they were made, so they have to be built anew.
    _compact = compact;
    _rebuild();
}

// The checks run in a fixed order: refresh, error, first load, no goals, goals. The first that
// applies decides what the body shows.
void PlatformGoalsSection::_rebuild()
{
    // This run uses the latest values, so a rebuild still scheduled is not needed any more.
    _rebuilds.cancel();
    const std::vector<CreatorPlatform> &platforms = _platforms.valueOr(kNoPlatforms);
    // Done before the early return below, so the button follows the platforms even while the goals
    // are being refreshed.
    _add->setEnabled(!platforms.empty());
    // A refresh keeps what was shown until the new goals are there.
    if (_goals.isRefreshing())
        return;
    clearCreatorBox(_body);
    QLayout *column = _body->layout();
    if (_goals.error()) {
        auto *error = new QLabel(u"Hedefler yüklenemedi: "_s + describeError(_goals.error()));
        error->setObjectName(u"creator-goals-error"_s);
        error->setWordWrap(true);
        return column->addWidget(error);
    }
    if (!_goals.hasValue()) {
        auto *loading = new QProgressBar;
        loading->setObjectName(u"creator-goals-loading"_s);
        // An empty range makes QProgressBar show a moving busy bar instead of a percentage.
        loading->setRange(0, 0);
        loading->setFixedHeight(4);
        loading->setTextVisible(false);
        return column->addWidget(loading);
    }
    const std::vector<CreatorPlatformGoalProgress> &goals = *_goals.value();
    if (goals.empty()) {
        const bool hasPlatform = !platforms.empty();
        auto *empty = new CreatorEmptyCard(
            {.key = u"creator-goals-empty"_s,
             .icon = OrvelIcon::centreFocus,
             .title = {},
             .message = hasPlatform ? u"Video, Shorts, Canlı Yayın, Reels gibi hedeflerini ekle."_s
                                    : u"Hedef eklemek için önce bir platform oluştur."_s,
             .buttonLabel = u"İlk hedefi ekle"_s,
             .action = [this] {
                 openPlatformGoalEditor(this, _container, _platforms.valueOr(kNoPlatforms), _routines.valueOr(kNoRoutines), std::nullopt);
             }});
        // A goal needs a platform to belong to, so without one the card shows only its message,
        // just as the add button in the header is disabled.
        empty->button()->setVisible(hasPlatform);
        return column->addWidget(empty);
    }
    std::map<qint64, QString> names;
    for (const CreatorPlatform &platform : platforms)
        if (platform.id())
            names[*platform.id()] = platform.name();
    // A vector keeps the platforms in the order they first appear. Goals of platforms 7, 3 and 7
    // give a group for 7 with two goals, then one for 3 with one.
    std::vector<std::pair<qint64, std::vector<CreatorPlatformGoalProgress>>> groups;
    for (const CreatorPlatformGoalProgress &progress : goals) {
        const qint64 platform = progress.goal().platformId();
        auto found = std::ranges::find(groups, platform, &decltype(groups)::value_type::first);
        // The insertion may move the vector's memory, so `found` is set again to the iterator it
        // returns.
        if (found == groups.end())
            found = groups.insert(groups.end(), {platform, {}});
        found->second.push_back(progress);
    }
    // Uses find because operator[] would add an empty name for an unknown platform, and the title
    // below would then lose its "Platform" fallback.
    const auto nameOf = [&names](qint64 id) {
        const auto found = names.find(id);
        return found == names.end() ? QString() : found->second;
    };
    // Groups are sorted by name regardless of case. A platform without a known name sorts as empty
    // and so comes first, and equal names keep their order of appearance.
    std::ranges::stable_sort(groups, {}, [&](const auto &group) { return nameOf(group.first).toLower(); });
    // The pointers lead into the current routine list. They are used only while the rows are built
    // in this call and must not be stored in a widget.
    std::map<qint64, const Routine *> routines;
    for (const Routine &routine : _routines.valueOr(kNoRoutines))
        if (routine.id())
            routines[*routine.id()] = &routine;
    // Copied into locals for the lambda, which the grid calls on resizes long after this function
    // has returned.
    const bool compact = _compact;
    const int count = int(groups.size());
    auto *cards = new GoalColumns(
        u"creator-goal-cards"_s, [compact, count](int width) { return platformGoalCardsPerLine(compact, count, width); },
        kCardGap, kCardGap);
    // Goals whose platform is not in the list are still shown, under the general title "Platform".
    for (const auto &[platform, list] : groups)
        cards->add(_card(names.contains(platform) ? names[platform] : u"Platform"_s, list, routines));
    column->addWidget(cards);
}

QWidget *PlatformGoalsSection::_card(const QString &platformName, const std::vector<CreatorPlatformGoalProgress> &goals,
                                     const std::map<qint64, const Routine *> &routines)
{
    auto *card = new DashboardCard;
    card->setObjectName(u"creator-goal-card"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(goalIconLabel(OrvelIcon::globe, 18));
    auto *name = new QLabel(platformName);
    name->setObjectName(u"creator-goal-card-platform"_s);
    QFont bold = smallTitleFont(name->font());
    bold.setBold(true);
    name->setFont(bold);
    header->addWidget(name, 1);
    auto *count = new QLabel(QString::number(goals.size()) + u" hedef"_s);
    count->setFont(smallBodyFont(count->font()));
    header->addWidget(count);
    column->addLayout(header);
    const bool compact = _compact;
    const int many = int(goals.size());
    auto *rows = new GoalColumns(
        u"creator-goal-grid"_s, [compact, many](int width) { return platformGoalRowsPerLine(compact, many, width); }, 18, 12);
    for (const CreatorPlatformGoalProgress &progress : goals) {
        // A goal without a routine and one whose routine is not in the list both end up with a
        // null pointer, and the row then names no routine.
        const auto linked = progress.goal().routineId() ? routines.find(*progress.goal().routineId()) : routines.end();
        rows->add(_row(progress, linked == routines.end() ? nullptr : linked->second));
    }
    column->addWidget(rows);
    return card;
}

// `routine` may be null, which leaves only the period in the subtitle.
QWidget *PlatformGoalsSection::_row(const CreatorPlatformGoalProgress &progress, const Routine *routine)
{
    const CreatorPlatformGoal &goal = progress.goal();
    auto *row = new QWidget;
    row->setObjectName(u"creator-goal-"_s + QString::number(goal.id().value_or(0)));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(goal.name());
    name->setObjectName(u"creator-goal-name"_s);
    QFont medium = name->font();
    medium.setWeight(QFont::DemiBold);
    name->setFont(medium);
    texts->addWidget(name);
    QString period = goal.period() == CreatorPlatformGoalPeriod::weekly ? u"Haftalık"_s : u"Aylık"_s;
    if (routine)
        period += u" · "_s + routine->title() + u" rutini"_s;
    auto *subtitle = new QLabel(period);
    subtitle->setObjectName(u"creator-goal-period"_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto *minus = new OrvelIconButton(OrvelIcon::remove, u"Bir azalt"_s);
    minus->setObjectName(u"creator-goal-minus"_s);
    // Only manual steps made in the period on display can be taken back. A manual count of 3 that
    // belongs to last week leaves the button disabled, as does a count of 0 in this one.
    minus->setEnabled(goal.manualProgressPeriodStart() == progress.periodStart() && goal.manualProgress() >= 1);
    // The progress is captured by value, so the button does not depend on the list the row was
    // built from.
    connect(minus, &QToolButton::clicked, this,
            [this, progress] { changePlatformGoalManualProgress(this, _container, progress, -1); });
    line->addWidget(minus);
    auto *figure = new QLabel(QString::number(progress.progress()) + u"/"_s + QString::number(goal.targetCount()));
    figure->setObjectName(u"creator-goal-progress"_s);
    QFont label = smallLabelFont(figure->font());
    label.setBold(true);
    figure->setFont(label);
    line->addWidget(figure);
    auto *plus = new OrvelIconButton(OrvelIcon::add, u"Bir artır"_s);
    plus->setObjectName(u"creator-goal-plus"_s);
    connect(plus, &QToolButton::clicked, this,
            [this, progress] { changePlatformGoalManualProgress(this, _container, progress, 1); });
    line->addWidget(plus);
    auto *more = new OrvelIconButton(OrvelIcon::more, u"Hedef seçenekleri"_s);
    more->setObjectName(u"creator-goal-menu"_s);
    // Belongs to its button, so clearing the body on a rebuild takes the menu along.
    auto *menu = new QMenu(more);
    menu->setObjectName(u"creator-goal-options"_s);
    // `goal` is a reference, but the capture makes a copy that stays valid for as long as the menu
    // entry. The lists are again read only when the entry is chosen.
    connect(menu->addAction(u"Düzenle"_s), &QAction::triggered, this, [this, goal] {
        openPlatformGoalEditor(this, _container, _platforms.valueOr(kNoPlatforms), _routines.valueOr(kNoRoutines), goal);
    });
    connect(menu->addAction(u"Sil"_s), &QAction::triggered, this, [this, goal] { deletePlatformGoal(this, _container, goal); });
    connect(more, &QToolButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    line->addWidget(more);
    column->addLayout(line);
    auto *bar = new QProgressBar;
    bar->setObjectName(u"creator-goal-bar"_s);
    // The bar counts in thousandths, so a ratio of 0.375 is drawn as 375; with a range up to the
    // target count a small target would move in coarse steps. QProgressBar ignores values outside
    // its range, so the ratio has to lie between 0 and 1.
    bar->setRange(0, 1000);
    bar->setValue(int(progress.ratio() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(u"QProgressBar { border: none; border-radius: 4px; background: %1; }"
                       u" QProgressBar::chunk { border-radius: 4px; background: %2; }"_s.arg(
                           palette().color(QPalette::Mid).name(), OrvelTheme::primary().name()));
    column->addWidget(bar);
    return row;
}

} // namespace orvel
