/*
 * Checks how closePreparation joins an optional check and a list of editor flushes into one answer
 * on whether the window may close. The first test runs a table of cases whose flushes answer at
 * once. The second keeps the flushes' callbacks, so it decides when and how often each one
 * answers.
 */
#include "services/close/close_preparation.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvel {
namespace {

TEST(ClosePreparation, AllowsTheCloseOnlyWhenTheCheckAgreesAndEveryFlushWrote)
{
    struct Case {
        const char *name;
        CloseCheck check;
        std::vector<bool> flushWrites;
        bool answer;
        int flushed;
    };
    const Case cases[] = {
        {"nothing to check or flush", {}, {}, true, 0},
        {"check without an answer", [] { return std::optional<bool>(); }, {true, true}, true, 2},
        {"check allows", [] { return std::optional<bool>(true); }, {true}, true, 1},
        {"one flush fails, the others still run", {}, {false, true}, false, 2},
        {"check refuses, nothing is flushed", [] { return std::optional<bool>(false); }, {true}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int flushed = 0;
        std::vector<EditorFlush> flushes;
        for (const bool writes : c.flushWrites) {
            flushes.push_back([&flushed, writes](std::function<void(bool)> done) {
                ++flushed;
                done(writes);
            });
        }
        // Collected in a vector so that a second answer, or none, fails the comparison just as a
        // wrong one does.
        std::vector<bool> answers;
        closePreparation(c.check, flushes)([&](bool mayClose) { answers.push_back(mayClose); });
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        EXPECT_EQ(flushed, c.flushed);
    }
}

TEST(ClosePreparation, AnswersWhenTheLastFlushHasAnsweredCountingEachFlushOnce)
{
    std::vector<std::function<void(bool)>> pending;
    const EditorFlush held = [&](std::function<void(bool)> done) { pending.push_back(std::move(done)); };
    std::vector<bool> answers;
    closePreparation({}, {held, held})([&](bool mayClose) { answers.push_back(mayClose); });
    ASSERT_EQ(pending.size(), 2u);

    pending[0](true);
    // The repeat must not stand in for the second flush: a bare count of answers would reach two
    // here and reply too early.
    pending[0](true);
    EXPECT_TRUE(answers.empty());
    pending[1](true);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

} // namespace
} // namespace orvel
