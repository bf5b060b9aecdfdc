/*
 * Checks the collaboration commands over a mocked repository, with a fixed clock and a switch the
 * tests can turn off. A command first asks the switch, then checks its input, then builds a record
 * and hands it to the repository, and finally refreshes the views and reports usage. The refusal
 * tests prove that nothing past the checks runs. The last test follows two successful writes and
 * four store errors in one fixture, so its later counts build on the earlier ones.
 */
#include "application/creator/creator_collaboration_commands.h"

#include "application/creator/refused_input_cases.h"
#include "application/recording_telemetry.h"
#include "core/errors/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using ::testing::_;
using ::testing::StrictMock;

namespace orvel {
namespace {

// Used through StrictMock in the fixture, so a repository call without an expectation fails the
// test. That is how the refusal cases prove they never reach the store.
class MockCollaborationRepository : public CreatorCollaborationRepository {
public:
    MOCK_METHOD(CreatorCollaborationWorkspace, loadWorkspace, (), (override));
    MOCK_METHOD(CreatorCollaboration, saveDraft,
                (const CreatorCollaboration &, const std::optional<CreatorCustomFieldEdits> &,
                 const std::optional<CreatorCollaboration> &, const QList<CreatorCollaborationLinkDelta> &),
                (override));
    MOCK_METHOD(void, deleteCollaboration, (qint64), (override));
    MOCK_METHOD(CreatorCollaborationStatus, createStatus, (const CreatorCollaborationStatus &), (override));
    MOCK_METHOD(void, updateStatus, (const CreatorCollaborationStatus &), (override));
    MOCK_METHOD(void, reorderStatuses, (const std::vector<qint64> &), (override));
    MOCK_METHOD(void, deleteStatus, (qint64), (override));
};

class RecordingCollaborationInvalidator : public CreatorCollaborationCommandInvalidator {
public:
    void invalidateCreatorCollaborations() override { ++calls; }
    int calls = 0;
};

// The fixture's clock returns this fixed time, so a timestamp the commands set can be compared
// exactly.
const Instant kSavedAt = Instant::utc(2024, 5, 1, 10);

using testing::CheckCase;

class CreatorCollaborationCommandsTest : public ::testing::Test {
protected:
    // The counters run from the start of the test, so this has to come before any command that
    // succeeds or fails in the store.
    void expectRefused(const std::vector<CheckCase> &cases)
    {
        testing::expectValidationRefusals(cases);
        EXPECT_EQ(invalidator.calls, 0);
        EXPECT_TRUE(usage.isEmpty());
        EXPECT_TRUE(telemetry.entries.isEmpty());
    }
    // Shortens a save to the arguments the checks look at: no custom field edits and no link
    // changes are sent. The result is empty when the save succeeds.
    std::optional<ApplicationFailure> save(const QString &title, const std::optional<CreatorCollaboration> &base = {},
                                           const std::optional<QString> &status = {},
                                           const CreatorCollaborationDetails &details = {})
    {
        return commands.saveDraft(base, title, status, details, std::nullopt, {}).failure();
    }

    StrictMock<MockCollaborationRepository> repository;
    RecordingCollaborationInvalidator invalidator;
    testing::RecordingTelemetry telemetry;
    QStringList usage;
    bool enabled = true;
    // The commands ask for the switch through a callback that reads the member, so a test can turn
    // it off after the fixture is built. This member comes last because its callbacks use the ones
    // above.
    CreatorCollaborationCommands commands{repository, invalidator, [this] { return enabled; },
                                          [this](const QString &event) { usage << event; }, [] { return kSavedAt; }};
};

// The input in these cases is invalid too: a blank title, id 0 or a status without an id. Getting
// the disabled code regardless shows that the switch is asked before any input check.
TEST_F(CreatorCollaborationCommandsTest, RefusesEveryCommandWhileTheCreatorSwitchIsOff)
{
    enabled = false;
    const auto off = u"creator_collaborations_disabled";
    const QString message = u"Orvel Creator kapalı."_s;
    expectRefused({
        {"save", [&] { return save(u""_s); }, off, message},
        {"delete", [&] { return commands.deleteCollaboration(0).failure(); }, off, message},
        {"create status", [&] { return commands.createStatus(u""_s).failure(); }, off, message},
        {"rename status", [&] { return commands.updateStatus(CreatorCollaborationStatus({})).failure(); }, off, message},
        {"reorder", [&] { return commands.reorderStatuses({0}).failure(); }, off, message},
        {"delete status", [&] { return commands.deleteStatus(0).failure(); }, off, message},
    });
}

TEST_F(CreatorCollaborationCommandsTest, CollaborationChecks)
{
    // Has a valid title but no id, so the refusal can come from nothing but the missing id.
    const CreatorCollaboration unsaved({.title = u"A"_s});
    // The title limit is 500 UTF-16 units, so 501 is the first length refused. A title is trimmed,
    // but a status id is not: "dev:s " with its trailing space is refused instead of being
    // repaired. An amount without a currency is refused under the details code with the message of
    // that rule.
    expectRefused({
        {"blank title", [&] { return save(u"  "_s); }, u"creator_collaboration_name_required",
         u"İş birliği adı boş olamaz."_s},
        {"501 units", [&] { return save(QString(501, u'a')); }, u"creator_collaboration_name_too_long",
         u"İş birliği adı en fazla 500 karakter olabilir."_s},
        {"base without id", [&] { return save(u"A"_s, unsaved); }, u"invalid_creator_collaboration_id",
         u"İş birliği kimliği geçersiz."_s},
        {"blank status", [&] { return save(u"A"_s, std::nullopt, u" "_s); }, u"invalid_creator_collaboration_status_id",
         u"Seçilen durum kimliği geçersiz."_s},
        {"untrimmed status", [&] { return save(u"A"_s, std::nullopt, u"dev:s "_s); },
         u"invalid_creator_collaboration_status_id", u"Seçilen durum kimliği geçersiz."_s},
        {"details", [&] { return save(u"A"_s, std::nullopt, std::nullopt, {.amount = u"5"_s}); },
         u"invalid_creator_collaboration_details", u"currency_code is required when amount is provided"_s},
        {"delete 0", [&] { return commands.deleteCollaboration(0).failure(); }, u"invalid_creator_collaboration_id",
         u"İş birliği kimliği geçersiz."_s},
    });
}

TEST_F(CreatorCollaborationCommandsTest, StatusChecks)
{
    const auto id = u"invalid_creator_collaboration_id";
    const QString invalid = u"Durum kimliği geçersiz."_s;
    // Renaming checks the id and the name, so one case has a good name without an id and the other
    // an id with a blank name. In a reorder, {1, 0} fails on the id that is not positive and {1,
    // 1} on the repeat, each with its own code.
    expectRefused({
        {"blank name", [&] { return commands.createStatus(u"\t"_s).failure(); }, u"creator_collaboration_name_required",
         u"Durum adı boş olamaz."_s},
        {"long name", [&] { return commands.createStatus(QString(501, u'd')).failure(); },
         u"creator_collaboration_name_too_long", u"Durum adı en fazla 500 karakter olabilir."_s},
        {"rename without id", [&] { return commands.updateStatus(CreatorCollaborationStatus({.name = u"A"_s})).failure(); },
         id, invalid},
        {"rename to blank",
         [&] { return commands.updateStatus(CreatorCollaborationStatus({.id = 2, .name = u" "_s})).failure(); },
         u"creator_collaboration_name_required", u"Durum adı boş olamaz."_s},
        {"reorder id 0", [&] { return commands.reorderStatuses({1, 0}).failure(); }, id, invalid},
        {"reorder twice", [&] { return commands.reorderStatuses({1, 1}).failure(); },
         u"duplicate_creator_collaboration_status_id", u"Sıralama listesinde aynı durum birden fazla olamaz."_s},
        {"delete 0", [&] { return commands.deleteStatus(-1).failure(); }, id, invalid},
    });
}

TEST_F(CreatorCollaborationCommandsTest, BuildsTheRecordThenRefreshesAndReportsUsage)
{
    // Carries an id, a sync id and old timestamps, so the expectations below can tell values kept
    // from the base from values set anew.
    const CreatorCollaboration base({.id = 3, .syncId = u"dev:c"_s, .title = u"Eski"_s,
                                     .createdAt = Instant::utc(2024, 1, 1), .updatedAt = Instant::utc(2024, 1, 2)});
    // The generic parameters stand for the custom field edits and link changes, which this test
    // does not look at.
    EXPECT_CALL(repository, saveDraft(_, _, _, _))
        .WillOnce([&](const CreatorCollaboration &record, auto &&, const std::optional<CreatorCollaboration> &sentBase,
                      auto &&) {
            // Identity and creation time come from the base, the title and status from the call,
            // and the update time from the clock. Taking a new id or creation time here would turn
            // an edit into another record.
            EXPECT_EQ(record.id(), 3);
            EXPECT_EQ(record.syncId(), u"dev:c"_s);
            EXPECT_EQ(record.title(), u"Yeni"_s);
            EXPECT_EQ(record.statusSyncId(), u"dev:s"_s);
            EXPECT_EQ(record.createdAt(), base.createdAt());
            EXPECT_EQ(record.updatedAt(), kSavedAt);
            // The base also travels unchanged beside the new record, so the repository gets both
            // the state the user started from and the result.
            EXPECT_EQ(sentBase, base);
            return record;
        });
    EXPECT_TRUE(commands.saveDraft(base, u" Yeni "_s, u"dev:s"_s, {}, std::nullopt, {}).isSuccess());
    EXPECT_CALL(repository, createStatus(_)).WillOnce([](const CreatorCollaborationStatus &status) {
        EXPECT_EQ(status.name(), u"Teklif"_s);
        // A new status has no earlier record to copy from, so its creation time is the clock's.
        EXPECT_EQ(status.createdAt(), kSavedAt);
        return status;
    });
    EXPECT_TRUE(commands.createStatus(u" Teklif "_s).isSuccess());
    // One refresh for the saved draft and one for the new status; the failures further down must
    // leave this count at 2.
    EXPECT_EQ(invalidator.calls, 2);
    EXPECT_EQ(usage, QStringList(2, u"creator_collaboration_used"_s));

    // The code is a plain C string and is converted with fromLatin1 when compared.
    struct Case {
        const char *name;
        std::function<std::optional<ApplicationFailure>()> run;
        const char *code;
    };
    // These lambdas are only stored here and run in the loop, after the expectations are set.
    // Their ids and names pass the input checks, so the repository is reached.
    const Case failures[] = {
        {"delete", [&] { return commands.deleteCollaboration(4).failure(); }, "creator_collaboration_delete_failed"},
        {"rename", [&] { return commands.updateStatus(CreatorCollaborationStatus({.id = 2, .name = u"A"_s})).failure(); },
         "creator_collaboration_status_update_failed"},
        {"reorder", [&] { return commands.reorderStatuses({2}).failure(); }, "creator_collaboration_status_reorder_failed"},
        {"delete status", [&] { return commands.deleteStatus(2).failure(); }, "creator_collaboration_status_delete_failed"},
    };
    // One action serves four methods because gMock accepts a callable without parameters whatever
    // the mocked method takes.
    const auto refuse = [] { throw StateError(u"Durum sıralaması mevcut kayıtlarla eşleşmiyor."_s); };
    EXPECT_CALL(repository, deleteCollaboration(4)).WillOnce(refuse);
    EXPECT_CALL(repository, updateStatus(_)).WillOnce(refuse);
    EXPECT_CALL(repository, reorderStatuses(_)).WillOnce(refuse);
    EXPECT_CALL(repository, deleteStatus(2)).WillOnce(refuse);
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        const std::optional<ApplicationFailure> failure = c.run();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApplicationFailureKind::repository);
        // The store throws the same error four times, so the code is the one thing that tells
        // which command failed.
        EXPECT_EQ(failure->code, QString::fromLatin1(c.code));
        EXPECT_EQ(failure->message, u"Durum sıralaması mevcut kayıtlarla eşleşmiyor."_s);
    }
    // Still the two refreshes from the successful writes: a refused write must not refresh the
    // views.
    EXPECT_EQ(invalidator.calls, 2);
    // One entry for each of the four failures; the two successes added none.
    EXPECT_EQ(telemetry.entries, QStringList(4, u"error_shown=1"_s));
}

} // namespace
} // namespace orvel
