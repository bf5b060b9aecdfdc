/*
 * Drives the document save of the creator commands against a mocked store and compares what comes
 * out on four channels: the returned failure, the refresh list, the usage events and the telemetry
 * entries. One test feeds in bad outlines and expects the last three to stay empty. The other lets
 * one save through and then makes the store throw. Because the fixture is built afresh for each
 * test, the lists hold just what that test caused.
 */
#include "application/creator/creator_commands.h"

#include "application/creator/mock_creator_repository.h"
#include "application/creator/recording_creator_invalidators.h"
#include "application/recording_telemetry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ::testing::_;
using ::testing::StrictMock;

namespace orvel {
namespace {

// The defaults are valid values, so a case can spoil one property at a time. Priority 3 lies
// inside the accepted 1 to 5, and an absent id passes the positive-id check that an id of 0 fails.
CreatorIdeaDocumentBlock outlineBlock(qint64 depth, std::optional<qint64> id = std::nullopt, qint64 priority = 3)
{
    return {.id = id, .depth = depth, .title = u"Blok"_s, .priority = priority};
}

// Members are built in declaration order, so commands comes last: it is constructed from the
// repository, the invalidator and a callback that writes to usage.
class CreatorDocumentCommandsTest : public ::testing::Test {
protected:
    StrictMock<testing::MockCreatorRepository> repository;
    testing::RecordingCreatorInvalidator invalidator;
    testing::RecordingTelemetry telemetry;
    QStringList usage;
    CreatorCommands commands{repository, invalidator, [this](const QString &event) { usage << event; }};
};

// StrictMock turns a store call without an expectation into a test failure, so setting none here
// is what proves that refusal happens before the store.
TEST_F(CreatorDocumentCommandsTest, RefusesAnInvalidOutlineWithoutTouchingTheStore)
{
    const QString depthMessage = u"Creator belge girintisi geçersiz."_s;
    const QString priorityMessage = u"Madde önceliği 1 ile 5 arasında olmalıdır."_s;
    struct Case {
        const char *name;
        qint64 ideaId;
        QList<CreatorIdeaDocumentBlock> blocks;
        const char16_t *code;
        QString message;
    };
    // A block may be at most one level deeper than the one before it, and the first must be at 0.
    // Depths 0, 1 therefore pass, which lets "priority 6" reach its priority error, while 0, 2
    // fails on depth.
    const Case cases[] = {
        {"idea 0", 0, {}, u"invalid_creator_id", u"İçerik fikri kimliği pozitif olmalıdır."_s},
        {"block 0", 1, {outlineBlock(0, 0)}, u"invalid_creator_id", u"Belge bloğu kimliği pozitif olmalıdır."_s},
        {"one block twice", 1, {outlineBlock(0, 4), outlineBlock(0, 4)}, u"duplicate_creator_document_block_id",
         u"Aynı Creator bloğu belgede birden fazla bulunamaz."_s},
        {"priority 0", 1, {outlineBlock(0, std::nullopt, 0)}, u"invalid_creator_idea_task_priority", priorityMessage},
        {"priority 6", 1, {outlineBlock(0), outlineBlock(1, std::nullopt, 6)}, u"invalid_creator_idea_task_priority", priorityMessage},
        {"first block indented", 1, {outlineBlock(1)}, u"invalid_creator_document_depth", depthMessage},
        {"two levels down", 1, {outlineBlock(0), outlineBlock(2)}, u"invalid_creator_document_depth", depthMessage},
        {"negative depth", 1, {outlineBlock(0), outlineBlock(-1)}, u"invalid_creator_document_depth", depthMessage},
        // Block by block: the earlier block's depth fails before the later block's priority.
        {"depth before a later priority", 1, {outlineBlock(0), outlineBlock(2), outlineBlock(0, std::nullopt, 9)},
         u"invalid_creator_document_depth", depthMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = commands.replaceIdeaDocument(c.ideaId, c.blocks, {}).failure();
        // ASSERT leaves the test at once, so the optional is not dereferenced when a case is
        // wrongly accepted.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApplicationFailureKind::validation);
        EXPECT_EQ(failure->code, QString::fromUtf16(c.code));
        EXPECT_EQ(failure->message, c.message);
    }
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_TRUE(usage.isEmpty());
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

TEST_F(CreatorDocumentCommandsTest, SavesDatedBlocksThenRefreshesTheDocumentAndReportsUsage)
{
    CreatorIdeaDocumentBlock timed = outlineBlock(0, 3);
    // 21:30 is set on purpose: the store must receive the same local day at midnight, so the
    // command has to drop the time before it passes the block on.
    timed.plannedDate = Instant::local(2024, 3, 6, 21, 30);
    // The flag is matched by value, so this expectation and the later one with false can't take
    // each other's call.
    EXPECT_CALL(repository, replaceIdeaDocument(7, _, true, _))
        .WillOnce([](qint64, const QList<CreatorIdeaDocumentBlock> &sent, bool, const QList<CreatorIdeaTask> &) {
            EXPECT_EQ(sent.front().plannedDate, Instant::local(2024, 3, 6));
            return QList<CreatorIdeaTask>{};
        });
    EXPECT_TRUE(commands.replaceIdeaDocument(7, {timed}, {}, true).isSuccess());
    EXPECT_EQ(invalidator.calls, QStringList{u"document#7"_s});
    EXPECT_EQ(usage, (QStringList{u"creator_used"_s, u"first_editor_document"_s}));

    // The lambda needs its explicit return type: its body just throws, so the deduced type would
    // be void, which doesn't fit the mocked method.
    EXPECT_CALL(repository, replaceIdeaDocument(7, _, false, _))
        .WillOnce([](auto &&...) -> QList<CreatorIdeaTask> { throw StateError(u"stable-order-full-rebalance-synchronized"_s); });
    const auto failure = commands.replaceIdeaDocument(7, {outlineBlock(0)}, {}).failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, u"creator_document_save_failed"_s);
    // The store's text is an internal marker, so the user gets a readable explanation in its
    // place.
    EXPECT_EQ(failure->message, u"Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. Öğeyi farklı bir "
                                u"konuma taşıyıp yeniden deneyin."_s);
    EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
}

} // namespace
} // namespace orvel
