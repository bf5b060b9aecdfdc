/*
 * Checks who owns a layout while it is being prepared in steps. The preparation holds the layout
 * in staging, ends staging when the step function reports the end, and then gives the layout away
 * once. A preparation cancelled or destroyed before that disposes the layout itself. The fakes
 * write to a log outside the layout, so it can still be read after the layout is gone.
 */
#include "core/errors/errors.h"
#include "editor/preparation/editor_layout_preparation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

struct FakeLayoutLog {
    bool staging = true;
    int disposals = 0;
};

struct FakeLayout {
    FakeLayoutLog *log;
    void endStaging() { log->staging = false; }
    void dispose() { ++log->disposals; }
};

using FakePreparation = EditorLayoutPreparation<FakeLayout>;

// The step function answers true only on call number steps, when the shared counter reaches 0; a
// further call would give -1 and false. A repeated true from step() therefore shows that a
// finished preparation no longer calls it.
std::unique_ptr<FakePreparation> preparationOf(FakeLayoutLog &log, int steps)
{
    auto remaining = std::make_shared<int>(steps);
    return std::make_unique<FakePreparation>(std::make_unique<FakeLayout>(FakeLayout{&log}),
                                             [remaining] { return --*remaining == 0; });
}

QString stateErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const StateError &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

TEST(EditorLayoutPreparation, HandsOverTheLayoutOnlyOnceItsStepsFinished)
{
    FakeLayoutLog log;
    const auto preparation = preparationOf(log, 3);
    EXPECT_FALSE(preparation->step());
    EXPECT_EQ(stateErrorOf([&] { preparation->takeResult(); }), u"A4 preparation is not complete."_s);
    EXPECT_FALSE(preparation->step());
    EXPECT_TRUE(log.staging);
    EXPECT_TRUE(preparation->step());
    EXPECT_FALSE(log.staging);
    EXPECT_TRUE(preparation->step()); // finished stays finished

    const std::unique_ptr<FakeLayout> layout = preparation->takeResult();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->log, &log);
    EXPECT_EQ(stateErrorOf([&] { preparation->takeResult(); }), u"A4 preparation is not complete."_s);
    EXPECT_EQ(stateErrorOf([&] { preparation->step(); }), u"Preparation cancelled or transferred."_s);
    preparation->cancel();
    EXPECT_EQ(log.disposals, 0); // the caller owns it now
}

TEST(EditorLayoutPreparation, DisposesTheStagingLayoutWhenCancelled)
{
    FakeLayoutLog log;
    auto preparation = preparationOf(log, 3);
    EXPECT_FALSE(preparation->step());
    preparation->cancel();
    // A second cancel must not dispose again.
    preparation->cancel();
    EXPECT_EQ(log.disposals, 1);
    EXPECT_EQ(stateErrorOf([&] { preparation->step(); }), u"Preparation cancelled or transferred."_s);
    EXPECT_EQ(stateErrorOf([&] { preparation->takeResult(); }), u"A4 preparation is not complete."_s);

    FakeLayoutLog dropped;
    // Destroying an unfinished preparation disposes its layout too, without a call to cancel().
    preparationOf(dropped, 2).reset();
    EXPECT_EQ(dropped.disposals, 1);
}
