#include "features/budget/budget_all_time_balance_card.h"
#include "features/creator/creator_empty_card.h"
#include "features/focus/focus_page_state_card.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"
#include "features/timer/timer_target_field.h"

#include "ui/theme/kept_through_theme_switch.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QColor errorOfTheThemeInPlace() { return OrvelTheme::of(QApplication::palette()).error(); }

// The icons that pages and dialogs keep in labels, in states and dialogs the whole window's
// switch does not show (a failed load, a recovery dialog, a timer's target field, a figure in
// the error colour), take the new theme's ink on a live switch, as the same widget built in
// that theme shows them.
TEST(KeptIconsThemeSwitch, EveryKeptIconTakesTheNewThemesInk)
{
    testing::expectEachFollowsAThemeSwitch({
        {"a summary figure in the error colour",
         [] { return new SummaryStripCell({OrvelIcon::arrowUp, u"Gider"_s, u"120 ₺"_s, errorOfTheThemeInPlace()}, false); }},
        {"a compact summary figure in the error colour",
         [] { return new SummaryStripCell({OrvelIcon::arrowUp, u"Gider"_s, u"120 ₺"_s, errorOfTheThemeInPlace()}, true); }},
        {"a recovery dialog's state", [] { return recoveryDialogState(u"state"_s, u"Kayıt yok."_s); }},
        {"a timer's target field, its target set",
         [] {
             auto *field = new TimerTargetField(u"target"_s);
             field->setTarget({.type = TimerRecordType::task, .id = 4, .title = u"Rapor"_s});
             return field;
         }},
        {"the all-time balance card", [] { return new BudgetAllTimeBalanceCard; }},
        {"a creator page's empty card in the accent",
         [] {
             return new CreatorEmptyCard({.key = u"empty"_s, .icon = OrvelIcon::globe, .title = u"Platform yok"_s,
                                          .message = u"İlk platformu ekleyin."_s, .buttonLabel = u"Platform ekle"_s, .action = [] {}});
         }},
        {"the focus page's error card", [] { return new FocusStateCard(FocusStateCard::Form::error, [] {}); }},
    });
}

} // namespace
} // namespace orvel
