/*
 * Checks how the commands turn what a timer operation throws into a result the caller can read.
 * The commands get their timer from a callable, so a failure can come from the timer itself or
 * from fetching it, and both must end as a failure with a message.
 */
#include "services/focus_timer/focus_timer_commands.h"

#include "core/errors/errors.h"
#include "services/focus_timer/focus_timer_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class FocusTimerCommandsTest : public testing::FocusTimerFixture {};

// A press answers a result, never an exception: the timer's refusal arrives as the message a
// command gives for a state error, without its "Bad state: " prefix.
TEST_F(FocusTimerCommandsTest, APressAnswersTheTimersRefusalAsAFailureWithItsMessage)
{
    const std::shared_ptr<FocusTimerController> timer = makeTimer();
    const FocusTimerCommands commands([&] { return timer; });
    const Task task = insertTask(u"Rapor"_s);

    EXPECT_TRUE(commands.toggleTask(task).isSuccess());
    EXPECT_EQ(timer->state().targetId(), task.id());

    // Another writer changes the stored start, so the row is no longer the one the timer wrote and
    // the stop has to refuse it.
    db.execute(u"UPDATE active_timer SET started_at = '2000-01-01T00:00:00.000Z'"_s);
    const std::optional<ApplicationFailure> refused = commands.stop().failure();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(refused->code, u"focus_timer_error"_s);
    EXPECT_EQ(refused->message, u"Kronometrenin aktif kaydı başka bir işlemde değişti; ilerleme kaydedilemedi."_s);
    EXPECT_TRUE(timer->state().isRunning());
}

TEST_F(FocusTimerCommandsTest, ATimerThatCannotBeReachedFailsThePress)
{
    // The return type is spelled out because a body that just throws would deduce void.
    const FocusTimerCommands commands([]() -> std::shared_ptr<FocusTimerController> {
        throw StateError(u"The provider container is disposed."_s);
    });
    EXPECT_EQ(commandFailureMessage(commands.toggleTask(insertTask(u"Rapor"_s))),
              u"The provider container is disposed."_s);
}

} // namespace
} // namespace orvel
