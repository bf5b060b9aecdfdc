/*
 * Pins the text form of the domain enums from three sides. A template check runs over each enum's
 * table, a list of expected strings freezes the codes and some labels, and a last test shows which
 * texts fromCode turns down. The same 24 enums go through the first two tests, so a new enum needs
 * a line in both. The tests share no state and can run in any order.
 */
#include "core/utils/enum_table_test_support.h"
#include "domain/document/document_revision_block.h"
#include "domain/document/document_text_style.h"
#include "domain/document/text_document_block.h"
#include "domain/models/budget_entry_type.h"
#include "domain/models/creator/creator_content_status.h"
#include "domain/models/creator/creator_idea_block_type.h"
#include "domain/models/creator/creator_platform_goal_period.h"
#include "domain/models/creator/creator_time_target.h"
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"
#include "domain/models/filter_set_mode.h"
#include "domain/models/note_link.h"
#include "domain/models/notes/note_revision_reason.h"
#include "domain/models/focus/focus_candidate.h"
#include "domain/models/routine_completion_mode.h"
#include "domain/models/subscription_billing_cycle.h"
#include "domain/models/task_sort_mode.h"
#include "domain/models/task_status.h"
#include "domain/models/timer_record_source.h"
#include "domain/models/timer_target_type.h"
#include "domain/recurrence/recurrence_frequency.h"
#include "domain/recurrence/recurrence_override_operation.h"
#include "domain/recurrence/recurrence_override_scope.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::tableCodes;
using testing::tableLabels;

// The enum is a template argument, so this list can't be a loop over data: each type needs its own
// call. The string repeats the type's name because C++ offers no portable readable name for a
// template argument. Keep the two in step when copying a line, since the compiler won't notice a
// mismatch.
TEST(EnumTables, EveryEntryReadsBackThroughItsCode)
{
    testing::expectTableReadsBack<TaskStatus>("TaskStatus");
    testing::expectTableReadsBack<TaskSortMode>("TaskSortMode");
    testing::expectTableReadsBack<FilterSetMode>("FilterSetMode");
    testing::expectTableReadsBack<BudgetEntryType>("BudgetEntryType");
    testing::expectTableReadsBack<SubscriptionBillingCycle>("SubscriptionBillingCycle");
    testing::expectTableReadsBack<RoutineCompletionMode>("RoutineCompletionMode");
    testing::expectTableReadsBack<TimerTargetType>("TimerTargetType");
    testing::expectTableReadsBack<TimerRecordSource>("TimerRecordSource");
    testing::expectTableReadsBack<FocusCandidateKind>("FocusCandidateKind");
    testing::expectTableReadsBack<RecurrenceFrequency>("RecurrenceFrequency");
    testing::expectTableReadsBack<RecurrenceOverrideOperation>("RecurrenceOverrideOperation");
    testing::expectTableReadsBack<RecurrenceOverrideScope>("RecurrenceOverrideScope");
    testing::expectTableReadsBack<CreatorContentStatus>("CreatorContentStatus");
    testing::expectTableReadsBack<CreatorPlatformGoalPeriod>("CreatorPlatformGoalPeriod");
    testing::expectTableReadsBack<CreatorCustomFieldScope>("CreatorCustomFieldScope");
    testing::expectTableReadsBack<CreatorCustomFieldType>("CreatorCustomFieldType");
    testing::expectTableReadsBack<CreatorTimeTarget>("CreatorTimeTarget");
    testing::expectTableReadsBack<CreatorIdeaBlockType>("CreatorIdeaBlockType");
    testing::expectTableReadsBack<TextDocumentBlockType>("TextDocumentBlockType");
    testing::expectTableReadsBack<DocumentRevisionBlockType>("DocumentRevisionBlockType");
    testing::expectTableReadsBack<DocumentListStyle>("DocumentListStyle");
    testing::expectTableReadsBack<DocumentAlignment>("DocumentAlignment");
    testing::expectTableReadsBack<NoteRevisionReason>("NoteRevisionReason");
    testing::expectTableReadsBack<NoteLinkKind>("NoteLinkKind");
}

// Rows, documents, settings and peers hold these texts: a renamed code loses what they say.
TEST(EnumTables, StoredCodesAndShownLabelsStayAsWritten)
{
    // Each case joins a whole table into one string with | between entries, so the comparison
    // covers spelling, number of entries and their order. Adding, removing or moving an enum value
    // fails here until the expected text is changed too. Labels are pinned for five enums only;
    // the other cases cover codes alone.
    const struct {
        const char *table;
        // Holds the function rather than its result, so the table is read inside the loop, under
        // the trace that names the case. It also lets instantiations for different enums sit in
        // one array, since they all take nothing and give a QString.
        std::function<QString()> texts;
        // Where a text is split over two lines, adjacent literals merge into one before the u
        // prefix and _s suffix apply. The | at the end of the first piece is therefore needed to
        // keep two codes apart. Codes mix styles, such as plannedDate and creator_idea, and must
        // be copied exactly.
        QString expected;
    } cases[] = {
        {"TaskStatus", tableCodes<TaskStatus>, u"active|planned|completed|archived"_s},
        {"TaskStatus labels", tableLabels<TaskStatus>, u"Aktif|Planlanan|Tamamlanan|Arşiv"_s},
        {"TaskSortMode", tableCodes<TaskSortMode>, u"manual|plannedDate|createdAt"_s},
        {"TaskSortMode labels", tableLabels<TaskSortMode>, u"Manuel|Planlanan tarih|Eklenme tarihi"_s},
        {"FilterSetMode", tableCodes<FilterSetMode>, u"all|any|none"_s},
        {"FocusCandidateKind", tableCodes<FocusCandidateKind>, u"task|routine|idea"_s},
        {"BudgetEntryType", tableCodes<BudgetEntryType>, u"income|expense"_s},
        {"SubscriptionBillingCycle", tableCodes<SubscriptionBillingCycle>, u"monthly|yearly"_s},
        {"RoutineCompletionMode", tableCodes<RoutineCompletionMode>, u"repetitions|duration"_s},
        {"TimerTargetType", tableCodes<TimerTargetType>,
         u"task|routine|category|creator_idea|creator_task|creator_platform"_s},
        {"TimerTargetType labels", tableLabels<TimerTargetType>,
         u"Görev|Rutin|Kategori|İçerik fikri|Orvel Creator|Platform"_s},
        {"TimerRecordSource", tableCodes<TimerRecordSource>, u"timer|manual|edited|restored"_s},
        {"TimerRecordSource labels", tableLabels<TimerRecordSource>, u"Kronometre|Manuel|Düzenlendi|Geri yüklendi"_s},
        {"RecurrenceFrequency", tableCodes<RecurrenceFrequency>, u"daily|weekly|monthly|selected_weekdays"_s},
        {"RecurrenceOverrideOperation", tableCodes<RecurrenceOverrideOperation>, u"update|skip|stop"_s},
        {"RecurrenceOverrideScope", tableCodes<RecurrenceOverrideScope>, u"single|future"_s},
        {"CreatorContentStatus", tableCodes<CreatorContentStatus>, u"idea|planned|production|published|completed"_s},
        {"CreatorContentStatus labels", tableLabels<CreatorContentStatus>,
         u"Fikir|Planlanan|Üretimde|Yayında|Tamamlandı"_s},
        {"CreatorPlatformGoalPeriod", tableCodes<CreatorPlatformGoalPeriod>, u"weekly|monthly"_s},
        {"CreatorCustomFieldScope", tableCodes<CreatorCustomFieldScope>, u"inventory|idea|collaboration"_s},
        {"CreatorCustomFieldType", tableCodes<CreatorCustomFieldType>, u"text|number|date|singleSelect"_s},
        {"CreatorTimeTarget", tableCodes<CreatorTimeTarget>, u"idea|task"_s},
        {"CreatorIdeaBlockType", tableCodes<CreatorIdeaBlockType>, u"paragraph|todo"_s},
        {"TextDocumentBlockType", tableCodes<TextDocumentBlockType>, u"paragraph|todo"_s},
        {"DocumentRevisionBlockType", tableCodes<DocumentRevisionBlockType>, u"paragraph|todo"_s},
        {"DocumentListStyle", tableCodes<DocumentListStyle>, u"none|bullet|numbered"_s},
        {"DocumentAlignment", tableCodes<DocumentAlignment>, u"start|center|end|justify"_s},
        {"NoteRevisionReason", tableCodes<NoteRevisionReason>,
         u"beforeEdit|beforeTrash|beforeRestore|beforeHistoryRestore|beforeDraftRestore|beforeSync|"
         "beforeSyncDelete|syncIncomingNotApplied"_s},
        {"NoteLinkKind", tableCodes<NoteLinkKind>, u"category|creator_idea"_s},
    };
    for (const auto &c : cases) {
        // All cases fail at the same EXPECT_EQ, so the trace is what tells which table differs.
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.texts(), c.expected);
    }
}

// Where a value's name and its code differ, only the code reads.
TEST(EnumTables, ValueNamesThatAreNotCodesReadAsNothing)
{
    // The code for this value is creator_idea, so the camel case spelling gives an empty optional
    // rather than a near match or a default value.
    EXPECT_EQ(fromCode<TimerTargetType>(u"creatorIdea"_s), std::nullopt);
    // Matching is case sensitive: routine is a code, Routine isn't. The same holds for manual on
    // the next line.
    EXPECT_EQ(fromCode<TimerTargetType>(u"Routine"_s), std::nullopt);
    EXPECT_EQ(fromCode<TimerRecordSource>(u"Manual"_s), std::nullopt);
    // The stored code is selected_weekdays. Accepting this spelling as well would give one value
    // two readable texts.
    EXPECT_EQ(fromCode<RecurrenceFrequency>(u"selectedWeekdays"_s), std::nullopt);
    // This function gives the type name, a dot and the value name, which is a different text from
    // the code selected_weekdays. It can't stand in for the code when a value is stored, because
    // fromCode wouldn't read it back.
    EXPECT_EQ(recurrenceFrequencyText(RecurrenceFrequency::selectedWeekdays),
              u"RecurrenceFrequency.selectedWeekdays"_s);
}

} // namespace
} // namespace orvel
