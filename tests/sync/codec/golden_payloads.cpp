/*
 * Supplies sync codec tests with fixed sample records. A case pairs an entity type and a lookup
 * name with an optional local SQL row and two JSON texts: the payload, and the normalised form of
 * the same record. makeGoldenPayloads() builds the list, goldenPayloads() keeps it for the life of
 * the program, and goldenPayload() picks one case by name. Local integer ids in the rows turn into
 * sync ids through the table in goldenResolver(), so a row, its two texts and that table have to
 * be changed together.
 */
#include "golden_payloads.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::testing {
namespace {

// Builds the cases in a fixed order, first the ones written out here, then the link tables, then
// the groups added by the append functions. A case with std::nullopt in place of the row starts
// from a payload alone, which suits input that no local row would produce, such as a payload with
// keys left out. The first case pushed is also the one goldenPayload() falls back to, so the list
// must not become empty.
std::vector<GoldenPayload> makeGoldenPayloads()
{
    // The two texts differ in fixed ways. The payload pads times to milliseconds, while the
    // normalised text drops trailing zeros: 10:00:00+03:00 becomes 07:00:00.000Z in the first and
    // 07:00:00Z in the second, and .123456 keeps its six digits in both. An integer sort_order of
    // 3 stays 3 in the payload and reads 3.0 in the normalised text. Inside the raw strings \n is
    // a JSON escape of two characters, while in the row's ordinary literals it is a real newline.
    std::vector<GoldenPayload> cases;

    // An occurrence of a series: every optional column present, a zone offset, an integer sort order.
    cases.push_back({u"tasks"_s, "task occurrence",
                     SqlRow{{u"id"_s, 41},
                            {u"title"_s, u"Haftalık plan"_s},
                            {u"description"_s, u"Çarşamba \"notlar\"\n"_s},
                            {u"status"_s, u"planned"_s},
                            {u"priority"_s, 2},
                            {u"estimated_minutes"_s, 30},
                            {u"created_at"_s, u"2024-03-01T10:00:00+03:00"_s},
                            {u"updated_at"_s, u"2024-03-01T07:00:00.123456Z"_s},
                            {u"completed_at"_s, nullptr},
                            {u"planned_date"_s, u"2024-03-04"_s},
                            {u"is_meaningful"_s, 1},
                            {u"is_current_focus"_s, 0},
                            {u"is_prioritized"_s, 1},
                            {u"sort_order"_s, 3},
                            {u"parent_id"_s, 7},
                            {u"category_id"_s, 3},
                            {u"platform_id"_s, nullptr},
                            {u"routine_id"_s, 2},
                            {u"routine_date"_s, u"2024-03-04"_s},
                            {u"status_before_archive"_s, nullptr},
                            {u"due_date"_s, u" 2024-03-08 "_s},
                            {u"recurrence_series_id"_s, 9},
                            {u"recurrence_occurrence_date"_s, u"2024-03-04"_s},
                            {u"sync_id"_s, u"task-rec-task-v1:8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f:2024-03-04"_s}},
                     R"({"payload_version":1,"sync_id":"task-rec-task-v1:8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f:2024-03-04","title":"Haftalık plan","description":"Çarşamba \"notlar\"\n","status":"planned","priority":2,"estimated_minutes":30,"created_at":"2024-03-01T07:00:00.000Z","updated_at":"2024-03-01T07:00:00.123456Z","completed_at":null,"planned_date":"2024-03-04","is_meaningful":true,"is_current_focus":false,"is_prioritized":true,"sort_order":3,"routine_date":"2024-03-04","status_before_archive":null,"parent_sync_id":"task-parent","category_sync_id":"cat-3","platform_sync_id":null,"routine_sync_id":"routine-2","due_date":"2024-03-08","recurrence_series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","recurrence_occurrence_date":"2024-03-04"})",
                     R"({"payload_version":1,"sync_id":"task-rec-task-v1:8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f:2024-03-04","title":"Haftalık plan","description":"Çarşamba \"notlar\"\n","status":"planned","priority":2,"estimated_minutes":30,"created_at":"2024-03-01T07:00:00Z","updated_at":"2024-03-01T07:00:00.123456Z","completed_at":null,"planned_date":"2024-03-04","is_meaningful":true,"is_current_focus":false,"is_prioritized":true,"sort_order":3.0,"parent_sync_id":"task-parent","category_sync_id":"cat-3","platform_sync_id":null,"routine_sync_id":"routine-2","routine_date":"2024-03-04","status_before_archive":null,"due_date":"2024-03-08","recurrence_series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","recurrence_occurrence_date":"2024-03-04"})"});

    // A row without the optional columns still sends all three keys, as null.
    cases.push_back({u"tasks"_s, "task without optional columns",
                     SqlRow{{u"title"_s, u"Fatura öde"_s},
                            {u"description"_s, u""_s},
                            {u"status"_s, u"archived"_s},
                            {u"priority"_s, 0},
                            {u"estimated_minutes"_s, nullptr},
                            {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                            {u"updated_at"_s, u"2024-01-02T08:30:00.000Z"_s},
                            {u"completed_at"_s, u"2024-01-02 08:30Z"_s},
                            {u"planned_date"_s, nullptr},
                            {u"is_meaningful"_s, 0},
                            {u"is_current_focus"_s, 0},
                            {u"is_prioritized"_s, 0},
                            {u"sort_order"_s, 1.5},
                            {u"parent_id"_s, nullptr},
                            {u"category_id"_s, nullptr},
                            {u"platform_id"_s, 5},
                            {u"routine_id"_s, nullptr},
                            {u"routine_date"_s, nullptr},
                            {u"status_before_archive"_s, u"completed"_s},
                            {u"sync_id"_s, QString::fromLatin1(kGoldenTaskSyncId)}},
                     R"({"payload_version":1,"sync_id":"dev1:0123456789abcdef0123456789abcdef","title":"Fatura öde","description":"","status":"archived","priority":0,"estimated_minutes":null,"created_at":"2024-01-01T00:00:00.000Z","updated_at":"2024-01-02T08:30:00.000Z","completed_at":"2024-01-02T08:30:00.000Z","planned_date":null,"is_meaningful":false,"is_current_focus":false,"is_prioritized":false,"sort_order":1.5,"routine_date":null,"status_before_archive":"completed","parent_sync_id":null,"category_sync_id":null,"platform_sync_id":"plat-5","routine_sync_id":null,"due_date":null,"recurrence_series_sync_id":null,"recurrence_occurrence_date":null})",
                     R"({"payload_version":1,"sync_id":"dev1:0123456789abcdef0123456789abcdef","title":"Fatura öde","description":"","status":"archived","priority":0,"estimated_minutes":null,"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-02T08:30:00Z","completed_at":"2024-01-02T08:30:00Z","planned_date":null,"is_meaningful":false,"is_current_focus":false,"is_prioritized":false,"sort_order":1.5,"parent_sync_id":null,"category_sync_id":null,"platform_sync_id":"plat-5","routine_sync_id":null,"routine_date":null,"status_before_archive":"completed","due_date":null,"recurrence_series_sync_id":null,"recurrence_occurrence_date":null})"});

    // An older device sends none of the three optional keys; the map leaves them out too.
    cases.push_back({u"tasks"_s, "task payload without optional keys", std::nullopt,
                     R"({"payload_version":1,"sync_id":"t-9","title":"Eski","description":"","status":"active","priority":1,"estimated_minutes":0,"created_at":"2024-01-01T00:00:00.5+00:00","updated_at":"2023-12-31T23:00:00-02:00","completed_at":null,"planned_date":null,"is_meaningful":false,"is_current_focus":true,"is_prioritized":false,"sort_order":-2,"routine_date":null,"status_before_archive":null,"parent_sync_id":null,"category_sync_id":null,"platform_sync_id":null,"routine_sync_id":null})",
                     R"({"payload_version":1,"sync_id":"t-9","title":"Eski","description":"","status":"active","priority":1,"estimated_minutes":0,"created_at":"2024-01-01T00:00:00.5Z","updated_at":"2024-01-01T01:00:00Z","completed_at":null,"planned_date":null,"is_meaningful":false,"is_current_focus":true,"is_prioritized":false,"sort_order":-2.0,"parent_sync_id":null,"category_sync_id":null,"platform_sync_id":null,"routine_sync_id":null,"routine_date":null,"status_before_archive":null})"});

    // The row's parent_id 4 leaves as "cat-4" through goldenResolver(), while its own id 3 appears
    // in neither text because a local id means nothing on another device. The time shows an offset
    // and a fraction together: 09:15:30.5+01:00 is 08:15:30.500Z in the payload and 08:15:30.5Z in
    // the normalised text. Since sort_order is stored as 2.0 and not as an integer, it keeps its
    // decimal in both texts, and the flag 1 becomes true.
    cases.push_back({u"categories"_s, "category",
                     SqlRow{{u"id"_s, 3},
                            {u"name"_s, u"İş"_s},
                            {u"parent_id"_s, 4},
                            {u"created_at"_s, u"2024-02-10T09:15:30.5+01:00"_s},
                            {u"sort_order"_s, 2.0},
                            {u"priority"_s, 1},
                            {u"is_deleted"_s, 1},
                            {u"sync_id"_s, u"cat-3"_s}},
                     R"({"payload_version":1,"sync_id":"cat-3","name":"İş","created_at":"2024-02-10T08:15:30.500Z","sort_order":2.0,"priority":1,"is_deleted":true,"parent_sync_id":"cat-4"})",
                     R"({"payload_version":1,"sync_id":"cat-3","name":"İş","parent_sync_id":"cat-4","created_at":"2024-02-10T08:15:30.5Z","sort_order":2.0,"priority":1,"is_deleted":true})"});

    // The stored weekdays_json "[5,1,3]" is a string in the row but a sorted array, [1,3,5], under
    // the key "weekdays" in both texts. The row takes its sync id from kGoldenSeriesSyncId while
    // the texts spell the id out, so a new value for the constant means editing the texts here and
    // in the cases that refer to series 9. Null columns such as due_offset_days and end_date are
    // sent as null instead of being left out.
    cases.push_back({u"task_recurrence_series"_s, "recurrence series",
                     SqlRow{{u"id"_s, 9},
                            {u"title"_s, u"Sabah koşusu"_s},
                            {u"description"_s, u""_s},
                            {u"task_status"_s, u"active"_s},
                            {u"priority"_s, 3},
                            {u"estimated_minutes"_s, 45},
                            {u"due_offset_days"_s, nullptr},
                            {u"is_meaningful"_s, 1},
                            {u"sort_order"_s, 1024.5},
                            {u"category_id"_s, nullptr},
                            {u"platform_id"_s, 5},
                            {u"frequency"_s, u"selected_weekdays"_s},
                            {u"interval"_s, 1},
                            {u"weekdays_json"_s, u"[5,1,3]"_s},
                            {u"start_date"_s, u"2024-03-04"_s},
                            {u"end_date"_s, nullptr},
                            {u"current_occurrence_date"_s, u"2024-03-06"_s},
                            {u"is_archived"_s, 0},
                            {u"created_at"_s, u"2024-03-01T08:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-01T08:00:00Z"_s},
                            {u"sync_id"_s, QString::fromLatin1(kGoldenSeriesSyncId)}},
                     R"({"payload_version":1,"sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","title":"Sabah koşusu","description":"","task_status":"active","priority":3,"estimated_minutes":45,"due_offset_days":null,"is_meaningful":true,"sort_order":1024.5,"category_sync_id":null,"platform_sync_id":"plat-5","frequency":"selected_weekdays","interval":1,"weekdays":[1,3,5],"start_date":"2024-03-04","end_date":null,"current_occurrence_date":"2024-03-06","is_archived":false,"created_at":"2024-03-01T08:00:00.000Z","updated_at":"2024-03-01T08:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","title":"Sabah koşusu","description":"","task_status":"active","priority":3,"estimated_minutes":45,"due_offset_days":null,"is_meaningful":true,"sort_order":1024.5,"category_sync_id":null,"platform_sync_id":"plat-5","frequency":"selected_weekdays","interval":1,"weekdays":[1,3,5],"start_date":"2024-03-04","end_date":null,"current_occurrence_date":"2024-03-06","is_archived":false,"created_at":"2024-03-01T08:00:00Z","updated_at":"2024-03-01T08:00:00Z"})"});

    // An occurrence edit: the stored snapshot (keys sorted) travels as the object itself.
    cases.push_back({u"task_recurrence_overrides"_s, "recurrence override",
                     SqlRow{{u"id"_s, 12},
                            {u"series_id"_s, 9},
                            {u"occurrence_date"_s, u"2024-03-06"_s},
                            {u"scope"_s, u"single"_s},
                            {u"operation"_s, u"update"_s},
                            {u"snapshot_json"_s,
                             uR"({"category_sync_id":null,"description":"","due_offset_days":null,"estimated_minutes":30,"is_meaningful":true,"platform_sync_id":"plat-5","priority":4,"sort_order":1024.5,"task_status":"planned","title":"Akşam koşusu"})"_s},
                            {u"created_at"_s, u"2024-03-05T20:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-05T21:00:00.250Z"_s},
                            {u"sync_id"_s,
                             u"task-rec-override-v1:c61a1a4bdf185e4f62c8c7bbce82ca6756a264aef85bc0321dad3933464f23cd"_s}},
                     R"({"payload_version":1,"sync_id":"task-rec-override-v1:c61a1a4bdf185e4f62c8c7bbce82ca6756a264aef85bc0321dad3933464f23cd","series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","occurrence_date":"2024-03-06","scope":"single","operation":"update","snapshot":{"category_sync_id":null,"description":"","due_offset_days":null,"estimated_minutes":30,"is_meaningful":true,"platform_sync_id":"plat-5","priority":4,"sort_order":1024.5,"task_status":"planned","title":"Akşam koşusu"},"created_at":"2024-03-05T20:00:00.000Z","updated_at":"2024-03-05T21:00:00.250Z"})",
                     R"({"payload_version":1,"sync_id":"task-rec-override-v1:c61a1a4bdf185e4f62c8c7bbce82ca6756a264aef85bc0321dad3933464f23cd","series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","occurrence_date":"2024-03-06","scope":"single","operation":"update","snapshot":{"category_sync_id":null,"description":"","due_offset_days":null,"estimated_minutes":30,"is_meaningful":true,"platform_sync_id":"plat-5","priority":4,"sort_order":1024.5,"task_status":"planned","title":"Akşam koşusu"},"created_at":"2024-03-05T20:00:00Z","updated_at":"2024-03-05T21:00:00.25Z"})"});

    // Series 9 resolves to the same sync id that the recurrence series case carries, so the two
    // cases describe related records. The stored time already has milliseconds, so the payload
    // repeats 18:45:00.000Z unchanged and just the normalised text shortens it to 18:45:00Z. The
    // occurrence date is a plain day and passes through without any zone handling.
    cases.push_back({u"task_recurrence_completion_tokens"_s, "recurrence completion token",
                     SqlRow{{u"id"_s, 1},
                            {u"series_id"_s, 9},
                            {u"occurrence_date"_s, u"2024-03-04"_s},
                            {u"completed_at"_s, u"2024-03-04T18:45:00.000Z"_s},
                            {u"sync_id"_s, u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"_s}},
                     R"({"payload_version":1,"sync_id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","occurrence_date":"2024-03-04","completed_at":"2024-03-04T18:45:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","series_sync_id":"8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f","occurrence_date":"2024-03-04","completed_at":"2024-03-04T18:45:00Z"})"});

    // The name keeps its outer blanks, "  Derin İş ", and the stored normalized_name travels
    // beside it as its own key. Budget categories behave differently: there the name is trimmed
    // and the normal name is not sent. Keep the two cases apart when changing how names are
    // handled, because a shared rule would break one of them. The integer sort_order 2 again
    // becomes 2.0 in the normalised text.
    cases.push_back({u"tags"_s, "tag",
                     SqlRow{{u"id"_s, 11},
                            {u"name"_s, u"  Derin İş "_s},
                            {u"normalized_name"_s, u"derin iş"_s},
                            {u"sort_order"_s, 2},
                            {u"created_at"_s, u"2024-03-01T09:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-02T09:00:00Z"_s},
                            {u"sync_id"_s, u"tag-11"_s}},
                     R"({"payload_version":1,"sync_id":"tag-11","name":"  Derin İş ","normalized_name":"derin iş","sort_order":2,"created_at":"2024-03-01T09:00:00.000Z","updated_at":"2024-03-02T09:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"tag-11","name":"  Derin İş ","normalized_name":"derin iş","sort_order":2.0,"created_at":"2024-03-01T09:00:00Z","updated_at":"2024-03-02T09:00:00Z"})"});

    // Both ends of the link are local ids that need the resolver: task 8 gives kGoldenTaskSyncId,
    // which is also the sync id of the task row without optional columns, and tag 11 gives
    // "tag-11", the id of the tag case. The link's own sync id is a long fixed text that occurs
    // three times, in the row and in both JSON texts, and the three copies have to stay equal.
    cases.push_back({u"task_tag_links"_s, "task tag link",
                     SqlRow{{u"id"_s, 1},
                            {u"task_id"_s, 8},
                            {u"tag_id"_s, 11},
                            {u"created_at"_s, u"2024-03-02T09:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-02T09:00:00Z"_s},
                            {u"sync_id"_s, u"task-tag-link-v1:75e24c36112e2c54eb3f49c20f60ca8e5a6c64ef593a46718653e43e2067a118"_s}},
                     R"({"payload_version":1,"sync_id":"task-tag-link-v1:75e24c36112e2c54eb3f49c20f60ca8e5a6c64ef593a46718653e43e2067a118","task_sync_id":"dev1:0123456789abcdef0123456789abcdef","tag_sync_id":"tag-11","created_at":"2024-03-02T09:00:00.000Z","updated_at":"2024-03-02T09:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"task-tag-link-v1:75e24c36112e2c54eb3f49c20f60ca8e5a6c64ef593a46718653e43e2067a118","task_sync_id":"dev1:0123456789abcdef0123456789abcdef","tag_sync_id":"tag-11","created_at":"2024-03-02T09:00:00Z","updated_at":"2024-03-02T09:00:00Z"})"});

    // The criteria_json column holds JSON as text, and it leaves as a nested object under
    // "criteria", not as a quoted string. Its keys keep their stored order here, tag_any before
    // priority before planned_date, which is not alphabetical. The tag inside is already a sync
    // id, so no local id has to be resolved. An updated_at of .001 has no trailing zero to drop
    // and is the same in both texts.
    cases.push_back({u"task_saved_filters"_s, "saved filter",
                     SqlRow{{u"id"_s, 1},
                            {u"name"_s, u"Bu hafta"_s},
                            {u"criteria_json"_s, uR"({"tag_any":["tag-11"],"priority":[1,2],"planned_date":"this_week"})"_s},
                            {u"sort_order"_s, 0.5},
                            {u"created_at"_s, u"2024-03-01T09:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-01T09:00:00.001Z"_s},
                            {u"sync_id"_s, u"filter-1"_s}},
                     R"({"payload_version":1,"sync_id":"filter-1","name":"Bu hafta","criteria":{"tag_any":["tag-11"],"priority":[1,2],"planned_date":"this_week"},"sort_order":0.5,"created_at":"2024-03-01T09:00:00.000Z","updated_at":"2024-03-01T09:00:00.001Z"})",
                     R"({"payload_version":1,"sync_id":"filter-1","name":"Bu hafta","criteria":{"tag_any":["tag-11"],"priority":[1,2],"planned_date":"this_week"},"sort_order":0.5,"created_at":"2024-03-01T09:00:00Z","updated_at":"2024-03-01T09:00:00.001Z"})"});

    // The filter is referenced by a column that already holds a sync id, "filter-1", the id of the
    // saved filter case. It is copied across as it stands, which is why goldenResolver() needs no
    // entry for saved filters. The row's local id 2 is not sent, and sort_order 1 reads 1.0 in the
    // normalised text.
    cases.push_back({u"task_saved_searches"_s, "saved search",
                     SqlRow{{u"id"_s, 2},
                            {u"name"_s, u"Faturalar"_s},
                            {u"query"_s, u"fatura"_s},
                            {u"filter_sync_id"_s, u"filter-1"_s},
                            {u"sort_order"_s, 1},
                            {u"created_at"_s, u"2024-03-01T09:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-01T09:00:00Z"_s},
                            {u"sync_id"_s, u"search-2"_s}},
                     R"({"payload_version":1,"sync_id":"search-2","name":"Faturalar","query":"fatura","filter_sync_id":"filter-1","sort_order":1,"created_at":"2024-03-01T09:00:00.000Z","updated_at":"2024-03-01T09:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"search-2","name":"Faturalar","query":"fatura","filter_sync_id":"filter-1","sort_order":1.0,"created_at":"2024-03-01T09:00:00Z","updated_at":"2024-03-01T09:00:00Z"})"});

    // The title keeps its blanks, the category is trimmed, the day drops its time.
    cases.push_back({u"budget_entries"_s, "budget entry",
                     SqlRow{{u"id"_s, 5},
                            {u"entry_type"_s, u"expense"_s},
                            {u"title"_s, u" Market "_s},
                            {u"amount_minor"_s, 12550},
                            {u"category"_s, u"  Gıda "_s},
                            {u"entry_date"_s, u"2025-03-03T10:00:00"_s},
                            {u"note"_s, u""_s},
                            {u"created_at"_s, u"2025-03-03T10:05:00+03:00"_s},
                            {u"sync_id"_s, u"entry-5"_s}},
                     R"({"payload_version":1,"sync_id":"entry-5","entry_type":"expense","title":" Market ","amount_minor":12550,"category":"Gıda","entry_date":"2025-03-03","note":"","created_at":"2025-03-03T07:05:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"entry-5","entry_type":"expense","title":" Market ","amount_minor":12550,"category":"Gıda","entry_date":"2025-03-03","note":"","created_at":"2025-03-03T07:05:00Z"})"});

    // The stored normal name is accepted and stays on the device.
    cases.push_back({u"budget_categories"_s, "budget category",
                     SqlRow{{u"id"_s, 1},
                            {u"name"_s, u" Gıda "_s},
                            {u"normalized_name"_s, u"gıda"_s},
                            {u"sort_order"_s, 1.0},
                            {u"created_at"_s, u"2025-03-01T00:00:00Z"_s},
                            {u"updated_at"_s, u"2025-03-02T00:00:00Z"_s},
                            {u"sync_id"_s, u"bcat-1"_s}},
                     R"({"payload_version":1,"sync_id":"bcat-1","name":"Gıda","sort_order":1.0,"created_at":"2025-03-01T00:00:00.000Z","updated_at":"2025-03-02T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"bcat-1","name":"Gıda","sort_order":1.0,"created_at":"2025-03-01T00:00:00Z","updated_at":"2025-03-02T00:00:00Z"})"});

    // The name loses its outer blanks, so " Müzik " is sent as "Müzik", as with budget categories
    // and unlike the title of a budget entry. The amount is an integer and stays one in both
    // texts: 5999 does not become 5999.0, in contrast to sort_order. The record has a created_at
    // but no updated_at, so neither text has a key for it.
    cases.push_back({u"budget_subscriptions"_s, "budget subscription",
                     SqlRow{{u"id"_s, 1},
                            {u"name"_s, u" Müzik "_s},
                            {u"amount_minor"_s, 5999},
                            {u"billing_cycle"_s, u"monthly"_s},
                            {u"next_billing_date"_s, u"2025-04-01"_s},
                            {u"category"_s, u"Eğlence"_s},
                            {u"note"_s, u"Aile planı"_s},
                            {u"is_active"_s, 1},
                            {u"created_at"_s, u"2025-03-01T00:00:00Z"_s},
                            {u"sync_id"_s, u"sub-1"_s}},
                     R"({"payload_version":1,"sync_id":"sub-1","name":"Müzik","amount_minor":5999,"billing_cycle":"monthly","next_billing_date":"2025-04-01","category":"Eğlence","note":"Aile planı","is_active":true,"created_at":"2025-03-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"sub-1","name":"Müzik","amount_minor":5999,"billing_cycle":"monthly","next_billing_date":"2025-04-01","category":"Eğlence","note":"Aile planı","is_active":true,"created_at":"2025-03-01T00:00:00Z"})"});

    // Each of the four id lists is a JSON array stored as text, and the key changes with the
    // content: category_ids becomes category_sync_ids. For "[4,3]" the resolver gives "cat-4" and
    // "cat-3", and the result leaves sorted as ["cat-3","cat-4"]. An empty list stays [] and does
    // not turn into null. The blank before the day in week_start is removed, so the day matches
    // the one at the end of the sync id.
    cases.push_back({u"focus_weekly_goals"_s, "weekly goal",
                     SqlRow{{u"id"_s, 1},
                            {u"sync_id"_s, u"focus-week:2025-03-03"_s},
                            {u"week_start"_s, u" 2025-03-03"_s},
                            {u"target_seconds"_s, 36000},
                            {u"limit_seconds"_s, 72000},
                            {u"category_ids"_s, u"[4,3]"_s},
                            {u"platform_ids"_s, u"[]"_s},
                            {u"limit_category_ids"_s, u"[3]"_s},
                            {u"limit_platform_ids"_s, u"[5]"_s},
                            {u"created_at"_s, u"2025-03-01T00:00:00Z"_s},
                            {u"updated_at"_s, u"2025-03-01T00:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"focus-week:2025-03-03","week_start":"2025-03-03","target_seconds":36000,"limit_seconds":72000,"category_sync_ids":["cat-3","cat-4"],"platform_sync_ids":[],"limit_category_sync_ids":["cat-3"],"limit_platform_sync_ids":["plat-5"],"created_at":"2025-03-01T00:00:00.000Z","updated_at":"2025-03-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"focus-week:2025-03-03","week_start":"2025-03-03","target_seconds":36000,"limit_seconds":72000,"category_sync_ids":["cat-3","cat-4"],"platform_sync_ids":[],"limit_category_sync_ids":["cat-3"],"limit_platform_sync_ids":["plat-5"],"created_at":"2025-03-01T00:00:00Z","updated_at":"2025-03-01T00:00:00Z"})"});

    // Days, history and platforms leave sorted whatever their stored order.
    cases.push_back({u"routines"_s, "routine",
                     SqlRow{{u"id"_s, 2},
                            {u"title"_s, u"Kitap oku"_s},
                            {u"created_at"_s, u"2024-01-15T06:30:00Z"_s},
                            {u"is_archived"_s, 0},
                            {u"scheduled_weekdays"_s, u"[7,1,3]"_s},
                            {u"completion_mode"_s, u"duration"_s},
                            {u"completion_target"_s, 1800},
                            {u"completion_target_history"_s,
                             uR"([{"effective_date":"2024-02-01","mode":"duration","target":1800},{"target":1,"mode":"repetitions","effective_date":"2024-01-15"}])"_s},
                            {u"category_id"_s, 3},
                            {u"platform_ids"_s, u"[6,5]"_s},
                            {u"sync_id"_s, u"routine-2"_s}},
                     R"({"payload_version":1,"sync_id":"routine-2","title":"Kitap oku","created_at":"2024-01-15T06:30:00.000Z","is_archived":false,"scheduled_weekdays":[1,3,7],"completion_mode":"duration","completion_target":1800,"completion_target_history":[{"effective_date":"2024-01-15","mode":"repetitions","target":1},{"effective_date":"2024-02-01","mode":"duration","target":1800}],"category_sync_id":"cat-3","platform_sync_ids":["a:b","plat-5"]})",
                     R"({"payload_version":1,"sync_id":"routine-2","title":"Kitap oku","created_at":"2024-01-15T06:30:00Z","is_archived":false,"scheduled_weekdays":[1,3,7],"completion_mode":"duration","completion_target":1800,"completion_target_history":[{"effective_date":"2024-01-15","mode":"repetitions","target":1},{"effective_date":"2024-02-01","mode":"duration","target":1800}],"category_sync_id":"cat-3","platform_sync_ids":["a:b","plat-5"]})"});

    // Without a history the decoder builds one entry on the UTC day of created_at.
    cases.push_back({u"routines"_s, "routine payload without history", std::nullopt,
                     R"({"payload_version":1,"sync_id":"routine-3","title":"Yürüyüş","created_at":"2024-01-15T23:30:00-02:00","is_archived":true,"scheduled_weekdays":[],"completion_mode":"repetitions","completion_target":2,"category_sync_id":null,"platform_sync_ids":[]})",
                     R"({"payload_version":1,"sync_id":"routine-3","title":"Yürüyüş","created_at":"2024-01-16T01:30:00Z","is_archived":true,"scheduled_weekdays":[],"completion_mode":"repetitions","completion_target":2,"completion_target_history":[{"effective_date":"2024-01-16","mode":"repetitions","target":2}],"category_sync_id":null,"platform_sync_ids":[]})"});

    // The row points at routine 2, which the resolver turns into "routine-2", the id of the
    // routine case above. The column "date" keeps its name and its plain day value, while
    // completed_at is a moment in time and follows the usual rule: 07:10:00Z gains .000 in the
    // payload and stays short in the normalised text.
    cases.push_back({u"routine_completion_tokens"_s, "routine completion token",
                     SqlRow{{u"id"_s, 1},
                            {u"routine_id"_s, 2},
                            {u"date"_s, u"2024-03-04"_s},
                            {u"completed_at"_s, u"2024-03-04T07:10:00Z"_s},
                            {u"sync_id"_s, u"rtoken-1"_s}},
                     R"({"payload_version":1,"sync_id":"rtoken-1","routine_sync_id":"routine-2","date":"2024-03-04","completed_at":"2024-03-04T07:10:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"rtoken-1","routine_sync_id":"routine-2","date":"2024-03-04","completed_at":"2024-03-04T07:10:00Z"})"});

    // The span from 09:00 to 09:25 is 25 minutes, which agrees with the 1500 seconds stored beside
    // it. Category 3 resolves to "cat-3", while the null platform_id gives a platform_sync_id that
    // is present and null. With note and source in the row, their values are sent as stored; the
    // payload case that follows covers what happens when those two keys are absent.
    cases.push_back({u"time_entries"_s, "task time entry",
                     SqlRow{{u"id"_s, 1},
                            {u"task_id"_s, 8},
                            {u"started_at"_s, u"2024-03-04T09:00:00Z"_s},
                            {u"ended_at"_s, u"2024-03-04T09:25:00Z"_s},
                            {u"duration_seconds"_s, 1500},
                            {u"category_id"_s, 3},
                            {u"platform_id"_s, nullptr},
                            {u"note"_s, u"Odak"_s},
                            {u"source"_s, u"manual"_s},
                            {u"sync_id"_s, u"te-1"_s}},
                     R"({"payload_version":1,"sync_id":"te-1","task_sync_id":"dev1:0123456789abcdef0123456789abcdef","started_at":"2024-03-04T09:00:00.000Z","ended_at":"2024-03-04T09:25:00.000Z","duration_seconds":1500,"category_sync_id":"cat-3","platform_sync_id":null,"note":"Odak","source":"manual"})",
                     R"({"payload_version":1,"sync_id":"te-1","task_sync_id":"dev1:0123456789abcdef0123456789abcdef","started_at":"2024-03-04T09:00:00Z","ended_at":"2024-03-04T09:25:00Z","duration_seconds":1500,"category_sync_id":"cat-3","platform_sync_id":null,"note":"Odak","source":"manual"})"});

    // A payload without note and source reads as the empty note from the timer.
    cases.push_back({u"time_entries"_s, "task time entry payload without note and source", std::nullopt,
                     R"({"payload_version":1,"sync_id":"te-2","task_sync_id":"t-9","started_at":"2024-03-04T09:00:00Z","ended_at":"2024-03-04T09:00:00Z","duration_seconds":0,"category_sync_id":null,"platform_sync_id":"plat-5"})",
                     R"({"payload_version":1,"sync_id":"te-2","task_sync_id":"t-9","started_at":"2024-03-04T09:00:00Z","ended_at":"2024-03-04T09:00:00Z","duration_seconds":0,"category_sync_id":null,"platform_sync_id":"plat-5","note":"","source":"timer"})"});

    // A row without note and source columns; the shares leave sorted by platform sync id.
    cases.push_back({u"routine_time_entries"_s, "routine time entry",
                     SqlRow{{u"id"_s, 2},
                            {u"routine_id"_s, 2},
                            {u"started_at"_s, u"2024-03-04T06:00:00Z"_s},
                            {u"ended_at"_s, u"2024-03-04T06:30:00Z"_s},
                            {u"duration_seconds"_s, 1800},
                            {u"category_id"_s, nullptr},
                            {u"platform_attributions"_s,
                             uR"([{"platformId":5,"name":" Blog ","priority":5,"seconds":1200},{"platformId":6,"name":"YouTube","priority":2,"seconds":600}])"_s},
                            {u"sync_id"_s, u"rte-2"_s}},
                     R"({"payload_version":1,"sync_id":"rte-2","routine_sync_id":"routine-2","started_at":"2024-03-04T06:00:00.000Z","ended_at":"2024-03-04T06:30:00.000Z","duration_seconds":1800,"category_sync_id":null,"platform_attributions":[{"platform_sync_id":"a:b","name":"YouTube","priority":2,"seconds":600},{"platform_sync_id":"plat-5","name":" Blog ","priority":5,"seconds":1200}],"note":"","source":"timer"})",
                     R"({"payload_version":1,"sync_id":"rte-2","routine_sync_id":"routine-2","started_at":"2024-03-04T06:00:00Z","ended_at":"2024-03-04T06:30:00Z","duration_seconds":1800,"category_sync_id":null,"platform_attributions":[{"platform_sync_id":"a:b","name":"YouTube","priority":2,"seconds":600},{"platform_sync_id":"plat-5","name":" Blog ","priority":5,"seconds":1200}],"note":"","source":"timer"})"});

    // Start and end are the same moment and the duration is 0, so this case holds an entry of zero
    // length to be accepted and not dropped or rejected. The category is the thing being timed
    // here, and category_id 4 becomes "cat-4". An empty note is sent as "" and not as null, and
    // the source "edited" passes through unchanged.
    cases.push_back({u"category_time_entries"_s, "category time entry",
                     SqlRow{{u"id"_s, 3},
                            {u"category_id"_s, 4},
                            {u"started_at"_s, u"2024-03-04T12:00:00.000Z"_s},
                            {u"ended_at"_s, u"2024-03-04T12:00:00.000Z"_s},
                            {u"duration_seconds"_s, 0},
                            {u"note"_s, u""_s},
                            {u"source"_s, u"edited"_s},
                            {u"sync_id"_s, u"cte-3"_s}},
                     R"({"payload_version":1,"sync_id":"cte-3","category_sync_id":"cat-4","started_at":"2024-03-04T12:00:00.000Z","ended_at":"2024-03-04T12:00:00.000Z","duration_seconds":0,"note":"","source":"edited"})",
                     R"({"payload_version":1,"sync_id":"cte-3","category_sync_id":"cat-4","started_at":"2024-03-04T12:00:00Z","ended_at":"2024-03-04T12:00:00Z","duration_seconds":0,"note":"","source":"edited"})"});

    // The duration is not held to the span.
    cases.push_back({u"platform_time_entries"_s, "platform time entry",
                     SqlRow{{u"id"_s, 4},
                            {u"sync_id"_s, u"pte-4"_s},
                            {u"platform_id"_s, 5},
                            {u"started_at"_s, u"2024-03-04T12:00:00+01:00"_s},
                            {u"ended_at"_s, u"2024-03-04T13:00:00+01:00"_s},
                            {u"duration_seconds"_s, 300},
                            {u"note"_s, u"Kurgu"_s},
                            {u"source"_s, u"restored"_s}},
                     R"({"payload_version":1,"sync_id":"pte-4","platform_sync_id":"plat-5","started_at":"2024-03-04T11:00:00.000Z","ended_at":"2024-03-04T12:00:00.000Z","duration_seconds":300,"note":"Kurgu","source":"restored"})",
                     R"({"payload_version":1,"sync_id":"pte-4","platform_sync_id":"plat-5","started_at":"2024-03-04T11:00:00Z","ended_at":"2024-03-04T12:00:00Z","duration_seconds":300,"note":"Kurgu","source":"restored"})"});

    // The meaning of target_id depends on target_type. With "task" the id 22 is looked up in
    // creator_idea_tasks, giving "block-22", and not in the tasks table, for which the resolver
    // has no id 22. The idea is resolved separately, from 21 to "idea-21". An attribution list of
    // "[]" remains an empty array, and the empty target title snapshot is kept as "" next to a
    // filled idea title.
    cases.push_back({u"creator_time_entries"_s, "creator time entry",
                     SqlRow{{u"id"_s, 5},
                            {u"sync_id"_s, u"cre-5"_s},
                            {u"target_type"_s, u"task"_s},
                            {u"target_id"_s, 22},
                            {u"idea_id"_s, 21},
                            {u"started_at"_s, u"2024-03-04T14:00:00Z"_s},
                            {u"ended_at"_s, u"2024-03-04T14:15:00Z"_s},
                            {u"duration_seconds"_s, 900},
                            {u"category_id"_s, nullptr},
                            {u"platform_attributions"_s, u"[]"_s},
                            {u"idea_title_snapshot"_s, u"Video fikri"_s},
                            {u"target_title_snapshot"_s, u""_s},
                            {u"note"_s, u""_s},
                            {u"source"_s, u"timer"_s}},
                     R"({"payload_version":1,"sync_id":"cre-5","target_type":"task","target_sync_id":"block-22","idea_sync_id":"idea-21","started_at":"2024-03-04T14:00:00.000Z","ended_at":"2024-03-04T14:15:00.000Z","duration_seconds":900,"category_sync_id":null,"platform_attributions":[],"idea_title_snapshot":"Video fikri","target_title_snapshot":"","note":"","source":"timer"})",
                     R"({"payload_version":1,"sync_id":"cre-5","target_type":"task","target_sync_id":"block-22","idea_sync_id":"idea-21","started_at":"2024-03-04T14:00:00Z","ended_at":"2024-03-04T14:15:00Z","duration_seconds":900,"category_sync_id":null,"platform_attributions":[],"idea_title_snapshot":"Video fikri","target_title_snapshot":"","note":"","source":"timer"})"});

    // The five link tables, their sync ids the canonical relation ids of their parents.
    const struct {
        // Serves as the lookup name for goldenPayload(). It has to differ from the names of the
        // other cases, since a search stops at the first match and a later duplicate could not be
        // reached by name.
        const char *name;
        // A UTF-16 literal ending in a zero, which is what lets QString::fromUtf16 find its length
        // in the loop below.
        const char16_t *entityType;
        // The column names decide which table an id is looked up in: platform_id leads to
        // creator_platforms and device_id to creator_devices.
        const char16_t *firstColumn;
        // Needs an entry in goldenResolver() for the matching table. In the first row, 6 is the
        // platform with sync id "a:b".
        qint64 firstId;
        const char16_t *secondColumn;
        // Follows the same rule as the first id: 23 is the device with sync id "c:d". The order of
        // the two parents matters, because the sync id and the payload list them in this order
        // too.
        qint64 secondId;
        // Made of "rel", a short tag for the pair, and then each parent's sync id with its length
        // in front. Platform "a:b" and device "c:d" are three characters each, giving
        // rel:pd:3:a:b:3:c:d. The length is what makes a parent id that contains a colon readable
        // again; without it the end of the first id could not be told from the start of the
        // second. Changing a parent's sync id in goldenResolver() means changing both its text and
        // its length here.
        const char16_t *syncId;
        // One text serves as both payload and normalised form. That works because a link has no
        // times and no sort_order, the values whose spelling differs between the two, and because
        // its keys come in the same order in both.
        const char *payload;
    } links[] = {
        {"platform device link", u"creator_platform_devices", u"platform_id", 6, u"device_id", 23, u"rel:pd:3:a:b:3:c:d",
         R"({"payload_version":1,"sync_id":"rel:pd:3:a:b:3:c:d","platform_sync_id":"a:b","device_sync_id":"c:d"})"},
        {"platform idea link", u"creator_platform_ideas", u"platform_id", 5, u"idea_id", 21, u"rel:pi:6:plat-5:7:idea-21",
         R"({"payload_version":1,"sync_id":"rel:pi:6:plat-5:7:idea-21","platform_sync_id":"plat-5","idea_sync_id":"idea-21"})"},
        {"device idea link", u"creator_device_ideas", u"device_id", 23, u"idea_id", 21, u"rel:di:3:c:d:7:idea-21",
         R"({"payload_version":1,"sync_id":"rel:di:3:c:d:7:idea-21","device_sync_id":"c:d","idea_sync_id":"idea-21"})"},
        {"collaboration idea link", u"creator_collaboration_ideas", u"collaboration_id", 24, u"idea_id", 21, u"rel:ci:9:collab-24:7:idea-21",
         R"({"payload_version":1,"sync_id":"rel:ci:9:collab-24:7:idea-21","collaboration_sync_id":"collab-24","idea_sync_id":"idea-21"})"},
        {"collaboration device link", u"creator_collaboration_devices", u"collaboration_id", 24, u"device_id", 23, u"rel:cd:9:collab-24:3:c:d",
         R"({"payload_version":1,"sync_id":"rel:cd:9:collab-24:3:c:d","collaboration_sync_id":"collab-24","device_sync_id":"c:d"})"},
    };
    // Expands each table row into a full case. The SQL row gets three columns, the two parent ids
    // and the sync id; no local id and no timestamps are part of it.
    for (const auto &link : links) {
        const QString entityType = QString::fromUtf16(link.entityType);
        // The entity type and column names become QString here because SqlRow is keyed by QString,
        // while the table above holds plain literals. Passing link.payload twice fills both JSON
        // slots with the same text, so a field that is spelled differently in the two forms cannot
        // be added to a link without giving the table a second text.
        cases.push_back({entityType, link.name,
                         SqlRow{{QString::fromUtf16(link.firstColumn), link.firstId},
                                {QString::fromUtf16(link.secondColumn), link.secondId},
                                {u"sync_id"_s, QString::fromUtf16(link.syncId)}},
                         link.payload, link.payload});
    }
    // These calls add to the same vector, after the cases above. Names are therefore shared across
    // the groups: if one of them reuses a name from above, goldenPayload() returns the earlier
    // case. Placing a group before the first push_back would also change which case is returned
    // when a name is not found.
    appendCreatorContentGoldenPayloads(cases);
    appendCreatorPlatformGoldenPayloads(cases);
    appendCreatorCustomFieldGoldenPayloads(cases);
    appendCreatorWorkflowGoldenPayloads(cases);
    appendCreatorWorkspaceGoldenPayloads(cases);
    appendNoteGoldenPayloads(cases);
    return cases;
}

} // namespace

// Returns the shared list by const reference, so a test can loop over the cases but cannot alter
// them for the tests that run after it.
const std::vector<GoldenPayload> &goldenPayloads()
{
    // A function-local static is built on the first call, and the language makes that safe even if
    // two threads arrive together. Building on demand also avoids relying on the order in which
    // globals of different source files are initialised. The vector is not changed afterwards, so
    // references to its elements stay valid until the program shuts down.
    static const std::vector<GoldenPayload> cases = makeGoldenPayloads();
    return cases;
}

// Finds a case by its exact name with a linear search, which is enough for a short list in tests.
// The name must be a valid zero-terminated string and not null. The returned reference points into
// the static list, so the caller may hold on to it without a copy.
const GoldenPayload &goldenPayload(const char *name)
{
    for (const GoldenPayload &golden : goldenPayloads()) {
        // Wrapping one side in std::string_view makes this compare the characters. Two plain char
        // pointers would be compared by address, and equal literals from different source files
        // need not share one.
        if (std::string_view(golden.name) == name)
            return golden;
    }
    // ADD_FAILURE marks the running test as failed but lets it go on. The fatal macros of
    // GoogleTest return from the function without a value, so they can be used only where the
    // return type is void, and this function has to return a reference.
    ADD_FAILURE() << "no golden payload named " << name;
    // Some valid reference is needed after the failure, and the first case, "task occurrence",
    // always exists because makeGoldenPayloads() pushes it unconditionally. Later messages from
    // the same test may then speak of that task, so the missing name reported above is the one to
    // look at first.
    return goldenPayloads().front();
}

// Returns a new resolver by value on each call, so tests do not share one object. It covers the
// local ids that the rows above refer to; a new row that points at another parent needs its entry
// here as well.
MemorySyncIdResolver goldenResolver()
{
    // Each entry maps a table name and a local id to a sync id. For platforms the two orders
    // differ: 5 comes before 6, but "plat-5" sorts after "a:b". The routine and its time entry
    // rely on this, since sorting by local id would put "plat-5" first and no longer match their
    // texts. The ids "a:b" and "c:d" contain the separator used in link sync ids, which exercises
    // the length prefixes there.
    return MemorySyncIdResolver({
        {{u"tasks"_s, 7}, u"task-parent"_s},
        {{u"tasks"_s, 8}, QString::fromLatin1(kGoldenTaskSyncId)},
        {{u"categories"_s, 3}, u"cat-3"_s},
        {{u"categories"_s, 4}, u"cat-4"_s},
        {{u"creator_platforms"_s, 5}, u"plat-5"_s},
        {{u"creator_platforms"_s, 6}, u"a:b"_s},
        {{u"routines"_s, 2}, u"routine-2"_s},
        {{u"task_recurrence_series"_s, 9}, QString::fromLatin1(kGoldenSeriesSyncId)},
        {{u"tags"_s, 11}, u"tag-11"_s},
        {{u"creator_content_ideas"_s, 21}, u"idea-21"_s},
        {{u"creator_content_ideas"_s, 25}, u"idea-25"_s},
        {{u"creator_idea_tasks"_s, 22}, u"block-22"_s},
        {{u"creator_idea_tasks"_s, 30}, u"block-parent"_s},
        {{u"creator_device_categories"_s, 40}, u"devcat-40"_s},
        {{u"creator_platform_goals"_s, 41}, u"goal-41"_s},
        {{u"creator_devices"_s, 23}, u"c:d"_s},
        {{u"creator_collaborations"_s, 24}, u"collab-24"_s},
    });
}

} // namespace orvel::testing
