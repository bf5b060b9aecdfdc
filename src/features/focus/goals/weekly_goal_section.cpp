/*
 * Shows the week's goal as two cards and connects them to the providers and commands behind them.
 * Changes to the plan, categories, creator platforms, creator switch or timer all end in render(),
 * which reads the state held in Impl and fills the cards again. The cards report clicks through
 * callbacks; these open an editor or a confirmation, whose answer runs a command. Such answers may
 * arrive after the section is gone, so they hold a QPointer to it and check it before touching
 * anything else.
 */
#include "features/focus/goals/weekly_goal_section.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/measured_label.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/focus/focus_weekly_goal_commands.h"
#include "domain/services/focus_weekly_live_seconds.h"
#include "features/focus/goals/weekly_goal_card_texts.h"
#include "features/focus/goals/weekly_goal_editor.h"
#include "features/focus/goals/weekly_goal_section_cards.h"
#include "features/focus/goals/weekly_goal_section_parts.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/widgets/busy_circle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr int kWeeklySectionColumnsWidth = 900;
constexpr int kWeeklySectionSpacing = 16;
constexpr auto kWeeklySectionMessageDuration = 4s;

// With two widgets the first keeps its own width and the second takes the rest, as for a spinner
// and its text; a single widget fills the row.
DashboardCard *weeklySectionStateCard(const QString &key, QWidget *first, QWidget *second = nullptr)
{
    auto *card = new DashboardCard;
    card->setObjectName(key);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(first, second ? 0 : 1);
    if (second)
        row->addWidget(second, 1);
    return card;
}

} // namespace

// Holds the section's widgets, watched values and callbacks. It is owned by the section, so both
// references below must stay valid as long as the section exists; the container is read again each
// time a command is run.
class WeeklyGoalSection::Impl {
public:
    Impl(WeeklyGoalSection &section, const ProviderContainer &container);

    void render();
    void placeCards(int width);
    void paintColours();

private:
    const std::vector<Category> &_categories() const;
    std::vector<CreatorPlatform> _platforms() const;
    void _followCreator(bool enabled);
    void _editGoal(bool target);
    void _clearDebt(bool target);
    void _show(const QString &message);

    WeeklyGoalSection &_section;
    const ProviderContainer &_container;
    DashboardCard *_loading;
    QLabel *_errorText;
    DashboardCard *_error;
    // Must stay declared before its layout: members are initialised in declaration order, and the
    // layout is constructed on this widget.
    QWidget *_columns;
    QBoxLayout *_columnsLayout;
    WeeklyGoalTargetCard *_target;
    WeeklyGoalLimitCard *_limit;

    WatchedValue<FocusWeeklyPlan> _plan;
    WatchedValue<std::vector<Category>> _allCategories;
    // Watched only while the creator workspace is on.
    std::optional<WatchedValue<std::vector<CreatorPlatform>>> _creatorPlatforms;
    bool _creatorEnabled = false;
    // A copy of the last timer state, so a render caused by another provider can still add the
    // running seconds.
    FocusTimerState _timer;
    // The timer's own wall clock, which bounds its running session.
    Clock _clock;
    // The subscriptions come last and are therefore destroyed first, before the state their
    // callbacks write to.
    ProviderSubscription _creatorSubscription;
    ProviderSubscription _timerSubscription;
};

WeeklyGoalSection::Impl::Impl(WeeklyGoalSection &section, const ProviderContainer &container)
    : _section(section), _container(container), _errorText(new MeasuredLabel), _columns(new QWidget),
      _columnsLayout(new QBoxLayout(QBoxLayout::TopToBottom, _columns)),
      _target(new WeeklyGoalTargetCard([this] { _editGoal(true); }, [this] { _clearDebt(true); })),
      _limit(new WeeklyGoalLimitCard([this] { _editGoal(false); }, [this] { _clearDebt(false); }))
{
    auto *loadingText = new MeasuredLabel(u"Haftalık hedef yükleniyor…"_s);
    loadingText->setObjectName(u"focus-weekly-loading-text"_s);
    _loading = weeklySectionStateCard(u"focus-weekly-loading"_s, new BusyCircle(18), loadingText);
    _errorText->setObjectName(u"focus-weekly-error-text"_s);
    _errorText->setWordWrap(true);
    _errorText->setText(u"Haftalık çalışma hedefi yüklenemedi. Yerel veriler korunuyor."_s);
    _error = weeklySectionStateCard(u"focus-weekly-error"_s, _errorText);

    // Equal columns whatever their contents want.
    for (QWidget *card : {static_cast<QWidget *>(_target), static_cast<QWidget *>(_limit)}) {
        // Ignored takes the width hint out of the calculation, so the equal stretch of 1 decides
        // the widths when the cards stand side by side.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _columnsLayout->addWidget(card, 1, Qt::AlignTop);
    }
    _columnsLayout->setContentsMargins(0, 0, 0, 0);
    _columnsLayout->setSpacing(kWeeklySectionSpacing);

    auto *column = new QVBoxLayout(&section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_loading);
    column->addWidget(_error);
    column->addWidget(_columns);
    // Gives the columns a direction and an object name before the first resize event arrives.
    placeCards(section.width());
    paintColours();

    const auto changed = [this] { render(); };
    _plan.watch(container, focusWeeklyPlanProvider, changed);
    _allCategories.watch(container, allCategoriesProvider, changed);
    // The switch is read once for the starting state; the listener below handles later changes and
    // renders itself, because _followCreator() does not.
    _followCreator(container.read(creatorFeatureProvider));
    _creatorSubscription = container.listen(creatorFeatureProvider, [this](bool enabled) {
        _followCreator(enabled);
        render();
    });
    // render() calls the clock as soon as a plan is loaded, so the clock and the timer state are
    // set before the first render at the end.
    _clock = container.read(focusTimerEnvironmentProvider).clock;
    _timer = container.read(focusTimerDisplayProvider);
    _timerSubscription = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &state) {
        _timer = state;
        render();
    });
    render();
}

const std::vector<Category> &WeeklyGoalSection::Impl::_categories() const
{
    // Static because the method returns a reference, and a local fallback would be gone by the
    // time the caller used it.
    static const std::vector<Category> none;
    return _allCategories.valueOr(none);
}

std::vector<CreatorPlatform> WeeklyGoalSection::Impl::_platforms() const
{
    // Returned by value, so the empty fallback may be a temporary.
    return _creatorPlatforms ? _creatorPlatforms->valueOr({}) : std::vector<CreatorPlatform>{};
}

void WeeklyGoalSection::Impl::_followCreator(bool enabled)
{
    _creatorEnabled = enabled;
    // Switching off drops the watch together with its value, so _platforms() is empty from then
    // on. Switching on while a watch exists keeps that watch instead of starting a second one.
    if (!enabled)
        _creatorPlatforms.reset();
    else if (!_creatorPlatforms)
        _creatorPlatforms.emplace().watch(_container, creatorPlatformsProvider, [this] { render(); });
}

void WeeklyGoalSection::Impl::render()
{
    // One of the three blocks is visible at a time. A plan that has a value wins over an error, so
    // the cards stay up whenever there is something to show.
    const bool loaded = _plan.hasValue();
    _loading->setVisible(!loaded && !_plan.error());
    _error->setVisible(!loaded && _plan.error());
    _columns->setVisible(loaded);
    if (!loaded)
        return;
    const FocusWeeklyPlan &plan = *_plan.value();
    const std::vector<Category> &categories = _categories();
    // The stored plan lacks the running session, so its seconds are worked out here for the target
    // and the limit separately, since the two can have different scopes.
    const auto [targetLive, limitLive] = focusWeeklyLiveSecondsForPlan(
        plan.goal(), _timer, categories, _creatorEnabled,
        {.limitRangeStart = plan.limitRangeStart(), .now = _clock().toLocal()});
    // Live seconds are added to a copy and the watched plan stays as it is; adding to the plan
    // itself would count the same seconds again on the next render. With 7200 stored and 600 live,
    // the target card shows 7800, and the next tick starts from 7200 again.
    const FocusWeeklyPlan shown =
        targetLive != 0 || limitLive != 0
            ? plan.withCurrentWeekSeconds(plan.weekSeconds() + targetLive, plan.limitWeekSeconds() + limitLive)
            : plan;
    // The live note sits on the target card but also appears when the running session counts
    // towards the limit alone.
    _target->setPlan(shown, targetLive >= 1 || limitLive >= 1, _creatorEnabled);
    _limit->setPlan(shown, limitScopeLabel(plan.goal(), categories, _platforms(), _creatorEnabled));
}

void WeeklyGoalSection::Impl::placeCards(int width)
{
    const bool sideBySide = width >= kWeeklySectionColumnsWidth;
    // The object name follows the arrangement: at 899 px it is the stack, at 900 px the columns.
    _columns->setObjectName(sideBySide ? u"focus-weekly-columns"_s : u"focus-weekly-stack"_s);
    _columnsLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void WeeklyGoalSection::Impl::paintColours()
{
    // The colour comes from the section's current palette, so it has to be applied again when that
    // palette changes.
    setWeeklyGoalTextColor(*_errorText, OrvelTheme::of(_section.palette()).error());
}

void WeeklyGoalSection::Impl::_editGoal(bool target)
{
    if (!_plan.hasValue())
        return;
    // Fixed at opening, so the save uses the setting the editor was shown with even if the switch
    // changes meanwhile.
    const bool creatorEnabled = _creatorEnabled;
    // A copy, because the plan may be replaced while the editor is open. The save receives this
    // goal next to the edited one.
    const FocusWeeklyGoal opened = _plan.value()->goal();
    showWeeklyGoalEditor(&_section,
                         {.goal = opened,
                          .categories = _categories(),
                          .platforms = _platforms(),
                          .creatorEnabled = creatorEnabled,
                          .editingTarget = target},
                         [this, section = QPointer(&_section), creatorEnabled,
                          opened](std::optional<FocusWeeklyGoal> edited) {
                             // An empty result means the editor was cancelled. A null section
                             // means that this Impl was destroyed with it, so no member may be
                             // used past this point.
                             if (!edited || !section)
                                 return;
                             const auto result = _container.read(focusWeeklyGoalCommandsProvider)
                                                     ->saveCurrent(*edited, opened, creatorEnabled);
                             // Checked again because the command has run in between, and _show()
                             // needs the section.
                             if (!section)
                                 return;
                             // A success shows nothing: the command has invalidated the plan.
                             if (const auto message = commandFailureMessage(result))
                                 _show(u"Haftalık ayar kaydedilemedi: "_s + *message);
                         });
}

void WeeklyGoalSection::Impl::_clearDebt(bool target)
{
    // Both debts take the same path; the flag picks the wording here and the command after the
    // confirmation.
    const TaskConfirmation question =
        target ? TaskConfirmation{.name = u"focus-weekly-target-debt-confirm"_s,
                                  .title = u"Çalışma borcunu temizle?"_s,
                                  .text = u"Geçmiş haftalardan devreden çalışma borcu bu cihazda sıfırlanır. Zaman "
                                          "kayıtları ve geçmiş haftalar silinmez."_s,
                                  .confirmText = u"Borcu temizle"_s}
               : TaskConfirmation{.name = u"focus-weekly-limit-debt-confirm"_s,
                                  .title = u"Sınır borcunu temizle?"_s,
                                  .text = u"Geçmiş haftalardan devreden sınır borcu bu cihazda sıfırlanır. Zaman "
                                          "kayıtları ve geçmiş haftalar silinmez."_s,
                                  .confirmText = u"Borcu temizle"_s};
    showTaskConfirmation(&_section, question, [this, section = QPointer(&_section), target](bool confirmed) {
        // The same guard as in the editor's callback: it must come before _container, which is
        // reached through this Impl.
        if (!confirmed || !section)
            return;
        FocusWeeklyGoalCommands &commands = *_container.read(focusWeeklyGoalCommandsProvider);
        const CommandResult<void> result = target ? commands.clearTargetDebt() : commands.clearLimitDebt();
        if (!section)
            return;
        if (const auto message = commandFailureMessage(result))
            _show(u"Borç temizlenemedi: "_s + *message);
    });
}

void WeeklyGoalSection::Impl::_show(const QString &message)
{
    SnackBarOverlay::of(&_section).showMessage(message, kWeeklySectionMessageDuration);
}

WeeklyGoalSection::WeeklyGoalSection(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(*this, container))
{
    setObjectName(u"focus-weekly-goal-section"_s);
}

// Defaulted here rather than in the header, because unique_ptr needs the complete Impl type to
// delete it.
WeeklyGoalSection::~WeeklyGoalSection() = default;

void WeeklyGoalSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The widget already has its new size when this event arrives, so width() is the current one.
    _impl->placeCards(width());
}

void WeeklyGoalSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while Impl is still being constructed and _impl is null; the
    // constructor paints the colours itself.
    if (event->type() == QEvent::PaletteChange && _impl)
        _impl->paintColours();
}

} // namespace orvel
