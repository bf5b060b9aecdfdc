/*
 * Checks how a metadata save of a creator idea is refused, passed on and reported, with a mocked
 * store behind the commands. Each call takes the edited idea together with the one that was
 * opened. Bad input comes back as a validation failure and leaves no trace, whereas an exception
 * from the store comes back as a repository failure and adds a telemetry entry. A successful save
 * refreshes the idea and records usage.
 */
#include "application/creator/creator_production_stage_commands.h"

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

// The shared starting point: a valid idea from which cases derive their edits with copyWith. Its
// id 7 reappears in the expected "metadata#7".
const CreatorContentIdea kOpened({.id = 7, .title = u"Video"_s, .createdAt = Instant::utc(2024, 3, 1)});

class CreatorProductionStageCommandsTest : public ::testing::Test {
protected:
    StrictMock<testing::MockCreatorProductionStageRepository> repository;
    testing::RecordingCreatorInvalidator invalidator;
    testing::RecordingTelemetry telemetry;
    QStringList usage;
    // The commands read this through a lambda at call time, so a test can flip it after
    // construction.
    bool enabled = true;
    CreatorProductionStageCommands commands{repository, invalidator, [this] { return enabled; },
                                            [this](const QString &event) { usage << event; }};
};

// No store expectation is set, so with StrictMock a refusal that came too late would fail the
// test.
TEST_F(CreatorProductionStageCommandsTest, ChecksComeFirstAndTouchNothing)
{
    struct Case {
        const char *name;
        bool enabled;
        CreatorContentIdea edited;
        CreatorContentIdea opened;
        const char16_t *code;
        const char16_t *message;
    };
    const CreatorContentIdea withoutId({.title = u"Video"_s});
    // Each row breaks one rule and keeps the rest valid; "switch off", for example, passes the
    // same good idea twice. In "another idea" both ids are positive, but 8 against 7 is refused
    // because an edit must belong to the idea that was opened.
    const Case cases[] = {
        {"switch off", false, kOpened, kOpened, u"creator_production_stages_disabled", u"Orvel Creator kapalı."},
        {"opened without id", true, withoutId, withoutId, u"invalid_creator_id", u"İçerik fikri kimliği geçersiz."},
        {"another idea", true, CreatorContentIdea({.id = 8, .title = u"Video"_s}), kOpened, u"invalid_creator_id",
         u"İçerik fikri kimliği geçersiz."},
        {"blank title", true, kOpened.copyWith({.title = u"  "_s}), kOpened, u"creator_name_required",
         u"İçerik fikri adı boş olamaz."},
        {"empty stage", true, kOpened.copyWith({.productionStageSyncId = u""_s}), kOpened,
         u"invalid_creator_production_stage_id", u"Seçilen üretim aşaması kimliği geçersiz."},
        {"untrimmed stage", true, kOpened.copyWith({.productionStageSyncId = u" st-1"_s}), kOpened,
         u"invalid_creator_production_stage_id", u"Seçilen üretim aşaması kimliği geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enabled = c.enabled;
        const auto failure = commands.saveIdeaMetadata(c.edited, c.opened).failure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApplicationFailureKind::validation);
        EXPECT_EQ(failure->code, QString::fromUtf16(c.code));
        EXPECT_EQ(failure->message, QString::fromUtf16(c.message));
    }
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_TRUE(usage.isEmpty());
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

TEST_F(CreatorProductionStageCommandsTest, ASaveRefreshesTheIdeaAndAStoreErrorKeepsItsMessage)
{
    // The two actions are used up in order: the first save succeeds, the second throws. A third
    // call would fail the test.
    EXPECT_CALL(repository, saveIdeaMetadata(_, _, _))
        .WillOnce([](const auto &, const CreatorContentIdea &edited, const CreatorContentIdea &) {
            // Outer spaces in a title are removed, so " Yeni " arrives as "Yeni". A stage id with
            // a leading space is refused instead of trimmed, as the table above shows.
            EXPECT_EQ(edited.title(), u"Yeni"_s);
            return edited;
        })
        .WillOnce([](const auto &, const auto &, const auto &) -> CreatorContentIdea {
            throw StateError(u"İçerik başka yerde değişti. Güncel kaydı yeniden açın."_s);
        });
    EXPECT_TRUE(commands.saveIdeaMetadata(kOpened.copyWith({.title = u" Yeni "_s}), kOpened).isSuccess());
    EXPECT_EQ(invalidator.calls, QStringList{u"metadata#7"_s});
    EXPECT_EQ(usage, QStringList{u"creator_production_stage_used"_s});

    const auto failure = commands.saveIdeaMetadata(kOpened.copyWith({.title = u"Yeni"_s}), kOpened).failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(failure->code, u"creator_idea_metadata_save_failed"_s);
    // The store's sentence reaches the caller unchanged under the command's own failure code.
    EXPECT_EQ(failure->message, u"İçerik başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
    // Still the one refresh from the first save: a failed save must not trigger another.
    EXPECT_EQ(invalidator.calls.size(), 1);
}

} // namespace
} // namespace orvel
