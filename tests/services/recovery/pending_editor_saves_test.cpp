#include "services/recovery/pending_editor_saves.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace orvel {
namespace {

// Editors whose flushes answer when the test says so, and a log of what happened.
class PendingEditorSavesTest : public ::testing::Test {
protected:
    struct Editor {
        int id;
    };

    PendingEditorSaves::PendingFlush flushOf(const Editor &editor, std::optional<bool> answer = true)
    {
        return std::make_shared<const EditorFlush>([this, &editor, answer](std::function<void(bool)> done) {
            log += "flush" + std::to_string(editor.id) + " ";
            if (const auto hook = hooks.extract(editor.id))
                hook.mapped()();
            if (!answer)
                throw std::runtime_error("write failed");
            done(*answer);
        });
    }
    PendingEditorSaves::OnBlocked blockedOf(const Editor &editor)
    {
        return [this, &editor] { log += "blocked" + std::to_string(editor.id) + " "; };
    }
    std::optional<bool> flushAll()
    {
        std::optional<bool> result;
        saves.flushAll([&](bool saved) { result = saved; });
        return result;
    }

    PendingEditorSaves saves;
    std::string log;
    std::map<int, std::function<void()>> hooks; // runs inside an editor's next flush
    Editor one{1}, two{2}, three{3};
};

TEST_F(PendingEditorSavesTest, FlushesInOrderAndStopsAtTheFirstEditorThatDidNotSave)
{
    EXPECT_EQ(flushAll(), true) << "nothing registered";
    std::optional<bool> scoped;
    saves.flushScope(7, [&](bool saved) { scoped = saved; });
    EXPECT_EQ(scoped, true) << "a tab without editors";

    saves.registerEditor(&one, flushOf(one), blockedOf(one), 1);
    saves.registerEditor(&two, flushOf(two, false), blockedOf(two), 2);
    saves.registerEditor(&three, flushOf(three), blockedOf(three), 1);
    saves.flushScope(1, [&](bool saved) { scoped = saved; });
    EXPECT_EQ(scoped, true);
    EXPECT_EQ(log, "flush1 flush3 ");

    log.clear();
    EXPECT_EQ(flushAll(), false);
    EXPECT_EQ(log, "flush1 flush2 blocked2 ") << "editors after a failure are not flushed";

    log.clear();
    saves.registerEditor(&two, flushOf(two, std::nullopt));
    EXPECT_EQ(flushAll(), false);
    EXPECT_EQ(log, "flush1 flush2 blocked2 ") << "a throwing flush blocks too, with the callback kept";
}

TEST_F(PendingEditorSavesTest, DecidesAgainstTheEntryRegisteredAtEachStep)
{
    const auto first = flushOf(one);
    saves.registerEditor(&one, first, blockedOf(one), 1);
    saves.registerEditor(&one, first, [this] { log += "new-blocked "; });
    ASSERT_TRUE(saves.isRegistered(&one));
    const auto kept = saves.unregisterEditor(&one);
    EXPECT_EQ(kept->scope, 1) << "registered without a scope, the old scope stays";
    kept->onBlocked();
    EXPECT_EQ(log, "new-blocked ");
    log.clear();
    saves.registerEditor(&one, first, blockedOf(one), 1);
    saves.registerEditor(&two, flushOf(two), blockedOf(two), 1);

    // One registers again with a new callback while its old one runs: it is flushed again.
    const auto renewed = flushOf(one);
    hooks[1] = [&] { saves.registerEditor(&one, renewed, blockedOf(one)); };
    // Two goes away while its flush runs, and that flush saved: it counts as flushed.
    hooks[2] = [&] { saves.unregisterEditor(&two); };
    std::optional<bool> result;
    saves.flushScope(1, [&](bool saved) { result = saved; });
    EXPECT_EQ(result, true);
    EXPECT_EQ(log, "flush1 flush1 flush2 ");

    // The same callback and scope again keep the entry object: no second flush.
    log.clear();
    hooks[1] = [&] { saves.registerEditor(&one, renewed, blockedOf(one), 1); };
    saves.flushScope(1, [&](bool saved) { result = saved; });
    EXPECT_EQ(log, "flush1 ");

    // An editor that joins the tab during the flush is never flushed by it.
    log.clear();
    hooks[1] = [&] { saves.registerEditor(&three, flushOf(three), blockedOf(three), 1); };
    saves.flushScope(1, [&](bool saved) { result = saved; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(log, "flush1 blocked3 ");
}

} // namespace
} // namespace orvel
