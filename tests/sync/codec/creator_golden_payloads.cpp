/*
 * Lists sample creator and note records together with the exact JSON expected for each. A case
 * holds the entity name, a label, the stored SQL row, the wire JSON written from that row and the
 * map JSON read back from the wire. Where the row is std::nullopt, only the step from wire to map
 * is described. The two texts can differ in key order, in the spelling of times and in whole
 * numbers such as 2 and 2.0. Cases refer to one another by id, for example row id 21 and
 * "idea-21", so an id has to change everywhere at once.
 */
#include "golden_payloads.h"

using namespace Qt::StringLiterals;

namespace orvel::testing {

// Covers ideas, their blocks, devices and collaborations. Integer flags become booleans, row ids
// become sync ids (idea_id 21 gives "idea-21"), and the local id column is not sent. A planned
// date is cut to its day, so " 2024-05-06T08:00:00Z" leaves as "2024-05-06". Created instants move
// to UTC with at least milliseconds on the wire, and the map drops trailing zeros:
// 10:00:00.5+03:00 is 07:00:00.500Z on the wire and 07:00:00.5Z in the map. A block's sort_order
// of 2 reads back as 2.0, while its priority of 3 stays an integer.
void appendCreatorContentGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // Surrounding blanks of the title go; the body keeps its own; a stage column is present.
    cases.push_back({u"creator_content_ideas"_s, "content idea",
                     SqlRow{{u"production_stage_sync_id"_s, u"stage-1"_s},
                            {u"id"_s, 21},
                            {u"sync_id"_s, u"idea-21"_s},
                            {u"title"_s, u"  Video fikri  "_s},
                            {u"markdown_body"_s, u"# Başlık\n"_s},
                            {u"status"_s, u"planned"_s},
                            {u"planned_date"_s, u" 2024-05-06T08:00:00Z"_s},
                            {u"is_completed"_s, 0},
                            {u"is_critical"_s, 1},
                            {u"is_deleted"_s, 0},
                            {u"created_at"_s, u"2024-05-01T10:00:00+03:00"_s}},
                     R"({"payload_version":1,"sync_id":"idea-21","title":"Video fikri","markdown_body":"# Başlık\n","production_stage_sync_id":"stage-1","status":"planned","planned_date":"2024-05-06","is_completed":false,"is_critical":true,"is_deleted":false,"created_at":"2024-05-01T07:00:00.000Z"})",
                     R"({"payload_version":1,"production_stage_sync_id":"stage-1","sync_id":"idea-21","title":"Video fikri","markdown_body":"# Başlık\n","status":"planned","planned_date":"2024-05-06","is_completed":false,"is_critical":true,"is_deleted":false,"created_at":"2024-05-01T07:00:00Z"})"});

    // Without the stage column the key is not sent and the map has none either.
    cases.push_back({u"creator_content_ideas"_s, "content idea without stage column",
                     SqlRow{{u"sync_id"_s, u"idea-25"_s},
                            {u"title"_s, u"Kısa"_s},
                            {u"markdown_body"_s, u""_s},
                            {u"status"_s, u"idea"_s},
                            {u"planned_date"_s, nullptr},
                            {u"is_completed"_s, 1},
                            {u"is_critical"_s, 0},
                            {u"is_deleted"_s, 1},
                            {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}},
                     R"({"payload_version":1,"sync_id":"idea-25","title":"Kısa","markdown_body":"","status":"idea","planned_date":null,"is_completed":true,"is_critical":false,"is_deleted":true,"created_at":"2024-01-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"idea-25","title":"Kısa","markdown_body":"","status":"idea","planned_date":null,"is_completed":true,"is_critical":false,"is_deleted":true,"created_at":"2024-01-01T00:00:00Z"})"});

    // A heading with a bold run, a quoted paragraph style and a table: the style leaves the
    // format's column for a key of its own.
    cases.push_back({u"creator_idea_tasks"_s, "idea block with style and table",
                     SqlRow{{u"id"_s, 22},
                            {u"sync_id"_s, u"block-22"_s},
                            {u"idea_id"_s, 21},
                            {u"parent_id"_s, 30},
                            {u"title"_s, u"Merhaba dünya"_s},
                            {u"text_format"_s, uR"({"version":1,"heading":2,"runs":[{"start":0,"end":7,"marks":1}]})"_s},
                            {u"text_style"_s,
                             uR"({"version":1,"block":{"quote":true,"list":"none","align":"start","line_height":null,"space_before":0,"space_after":0},"runs":[]})"_s},
                            {u"table_data"_s,
                             uR"({"version":1,"id":"t1","header_row":true,"columns":["c1"],"rows":[{"id":"r1","cells":[{"id":"x1","text":"a","format":null}]}]})"_s},
                            {u"is_completed"_s, 0},
                            {u"block_type"_s, u"paragraph"_s},
                            {u"priority"_s, 3},
                            {u"planned_date"_s, nullptr},
                            {u"sort_order"_s, 2},
                            {u"created_at"_s, u"2024-05-01T10:00:00.5+03:00"_s}},
                     R"({"payload_version":1,"sync_id":"block-22","idea_sync_id":"idea-21","parent_task_sync_id":"block-parent","title":"Merhaba dünya","text_format":{"version":1,"heading":2,"runs":[{"start":0,"end":7,"marks":1}]},"text_style":{"version":1,"block":{"quote":true,"list":"none","align":"start","line_height":null,"space_before":0.0,"space_after":0.0},"runs":[]},"table_data":{"version":1,"id":"t1","header_row":true,"columns":["c1"],"rows":[{"id":"r1","cells":[{"id":"x1","text":"a","format":null}]}]},"is_completed":false,"block_type":"paragraph","priority":3,"planned_date":null,"sort_order":2,"created_at":"2024-05-01T07:00:00.500Z"})",
                     R"({"payload_version":1,"sync_id":"block-22","idea_sync_id":"idea-21","parent_task_sync_id":"block-parent","title":"Merhaba dünya","text_format":{"version":1,"heading":2,"runs":[{"start":0,"end":7,"marks":1}]},"text_style":{"version":1,"block":{"quote":true,"list":"none","align":"start","line_height":null,"space_before":0.0,"space_after":0.0},"runs":[]},"table_data":{"version":1,"id":"t1","header_row":true,"columns":["c1"],"rows":[{"id":"r1","cells":[{"id":"x1","text":"a","format":null}]}]},"is_completed":false,"block_type":"paragraph","priority":3,"planned_date":null,"sort_order":2.0,"created_at":"2024-05-01T07:00:00.5Z"})"});

    // A plain completed to-do at the root: both format keys are sent as null.
    cases.push_back({u"creator_idea_tasks"_s, "plain root todo block",
                     SqlRow{{u"sync_id"_s, u"block-23"_s},
                            {u"idea_id"_s, 25},
                            {u"parent_id"_s, nullptr},
                            {u"title"_s, u""_s},
                            {u"is_completed"_s, 1},
                            {u"block_type"_s, u"todo"_s},
                            {u"priority"_s, 5},
                            {u"planned_date"_s, u"2024-06-01"_s},
                            {u"sort_order"_s, 0.25},
                            {u"created_at"_s, u"2024-06-01T00:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"block-23","idea_sync_id":"idea-25","parent_task_sync_id":null,"title":"","text_format":null,"text_style":null,"is_completed":true,"block_type":"todo","priority":5,"planned_date":"2024-06-01","sort_order":0.25,"created_at":"2024-06-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"block-23","idea_sync_id":"idea-25","parent_task_sync_id":null,"title":"","text_format":null,"text_style":null,"is_completed":true,"block_type":"todo","priority":5,"planned_date":"2024-06-01","sort_order":0.25,"created_at":"2024-06-01T00:00:00Z"})"});

    // An older device sends none of the five optional keys; the map leaves them out too.
    cases.push_back({u"creator_idea_tasks"_s, "idea block without optional keys", std::nullopt,
                     R"({"payload_version":1,"sync_id":"block-24","idea_sync_id":"idea-21","parent_task_sync_id":"block-22","title":"Eski","is_completed":false,"block_type":"paragraph","sort_order":1,"created_at":"2024-06-01T00:00:00+00:00"})",
                     R"({"payload_version":1,"sync_id":"block-24","idea_sync_id":"idea-21","parent_task_sync_id":"block-22","title":"Eski","is_completed":false,"block_type":"paragraph","sort_order":1.0,"created_at":"2024-06-01T00:00:00Z"})"});

    // The name loses its outer blanks, " Kamera " becoming "Kamera", and the empty received_date
    // is still sent, as null. Category row id 40 leaves as "devcat-40", the sync id of the device
    // category case further down, so those two cases have to agree. Row id 23 appears in neither
    // text, yet the custom field tests use it as a device_id when they give a value a second
    // owner. Wire and map differ here only in created_at, where the map has no ".000".
    cases.push_back({u"creator_devices"_s, "device",
                     SqlRow{{u"id"_s, 23},
                            {u"sync_id"_s, u"dev-23"_s},
                            {u"name"_s, u" Kamera "_s},
                            {u"due_date"_s, u"2024-07-01"_s},
                            {u"received_date"_s, nullptr},
                            {u"category_id"_s, 40},
                            {u"created_at"_s, u"2024-05-01T10:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"dev-23","name":"Kamera","due_date":"2024-07-01","received_date":null,"category_sync_id":"devcat-40","created_at":"2024-05-01T10:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"dev-23","name":"Kamera","due_date":"2024-07-01","received_date":null,"category_sync_id":"devcat-40","created_at":"2024-05-01T10:00:00Z"})"});

    // Details always leave with all seven keys in their canonical form.
    cases.push_back({u"creator_collaborations"_s, "collaboration",
                     SqlRow{{u"id"_s, 24},
                            {u"sync_id"_s, u"collab-24"_s},
                            {u"title"_s, u" Marka işbirliği "_s},
                            {u"status_sync_id"_s, u"cstatus-1"_s},
                            {u"details_json"_s,
                             uR"({"contact_name":"  Ayşe ","amount":"10.50","currency_code":" TRY ","notes":"  not  "})"_s},
                            {u"created_at"_s, u"2024-03-01T12:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-02T12:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"collab-24","title":"Marka işbirliği","details":{"contact_name":"Ayşe","organization":null,"notes":"  not  ","due_date":null,"amount":"10.50","currency_code":"TRY","payment_status":null},"status_sync_id":"cstatus-1","created_at":"2024-03-01T12:00:00.000Z","updated_at":"2024-03-02T12:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"collab-24","title":"Marka işbirliği","status_sync_id":"cstatus-1","details":{"contact_name":"Ayşe","organization":null,"notes":"  not  ","due_date":null,"amount":"10.50","currency_code":"TRY","payment_status":null},"created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-02T12:00:00Z"})"});

    // Read-only case for a sender that has no details key: the map leaves the key out instead of
    // filling in seven nulls. A null status_sync_id is different, because the key was sent and
    // therefore stays in the map as null. The times arrive without milliseconds and are accepted
    // as they are. In the case above, by contrast, a row with four details is written with all
    // seven, contact name and currency code lose their outer blanks, and the notes keep theirs.
    cases.push_back({u"creator_collaborations"_s, "collaboration without details", std::nullopt,
                     R"({"payload_version":1,"sync_id":"collab-25","title":"Eski","status_sync_id":null,"created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-01T12:00:00Z"})",
                     R"({"payload_version":1,"sync_id":"collab-25","title":"Eski","status_sync_id":null,"created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-01T12:00:00Z"})"});
}

// Covers platforms, goals, progress events, production stages, collaboration statuses and device
// categories. The seed mark is shown in each of its forms: a column of 1 is sent as true, while a
// column of 0 and an absent column both leave the key out. When the mark does arrive, the map
// places it after the timestamps, whatever its place on the wire. Whole sort_order values show the
// number rule, with 1 on the wire and 1.0 in the map, whereas priority, target_count and delta
// stay integers on both sides.
void appendCreatorPlatformGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // The smallest record of this group, and the one the goal below points at: that row stores
    // platform_id 5 and expects "plat-5", so the row id and sync id used here must stay in step
    // with it. Priority 1 is still 1 in the map, unlike a sort_order, which would read back as
    // 1.0. The created instant gains ".000" on its way to the wire and loses it again in the map,
    // although the stored text was already in UTC.
    cases.push_back({u"creator_platforms"_s, "platform",
                     SqlRow{{u"id"_s, 5},
                            {u"sync_id"_s, u"plat-5"_s},
                            {u"name"_s, u"YouTube"_s},
                            {u"priority"_s, 1},
                            {u"created_at"_s, u"2024-01-01T00:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"plat-5","name":"YouTube","priority":1,"created_at":"2024-01-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"plat-5","name":"YouTube","priority":1,"created_at":"2024-01-01T00:00:00Z"})"});

    // The device's own progress count stays on the device.
    cases.push_back({u"creator_platform_goals"_s, "platform goal",
                     SqlRow{{u"id"_s, 41},
                            {u"sync_id"_s, u"goal-41"_s},
                            {u"platform_id"_s, 5},
                            {u"name"_s, u"Haftalık video"_s},
                            {u"period"_s, u"weekly"_s},
                            {u"target_count"_s, 3},
                            {u"manual_progress"_s, 2},
                            {u"manual_progress_period_start"_s, u"2024-05-06"_s},
                            {u"routine_id"_s, 2},
                            {u"created_at"_s, u"2024-05-01T00:00:00Z"_s},
                            {u"updated_at"_s, u"2024-05-02T00:00:00.123456Z"_s}},
                     R"({"payload_version":1,"sync_id":"goal-41","platform_sync_id":"plat-5","name":"Haftalık video","period":"weekly","target_count":3,"routine_sync_id":"routine-2","created_at":"2024-05-01T00:00:00.000Z","updated_at":"2024-05-02T00:00:00.123456Z"})",
                     R"({"payload_version":1,"sync_id":"goal-41","platform_sync_id":"plat-5","name":"Haftalık video","period":"weekly","target_count":3,"routine_sync_id":"routine-2","created_at":"2024-05-01T00:00:00Z","updated_at":"2024-05-02T00:00:00.123456Z"})"});

    // A change of progress travels as its own record with a signed delta, and -2 shows that a step
    // backwards is accepted. The goal's row id 41 becomes "goal-41", matching the goal case above.
    // period_start is a plain day and passes through unchanged, with no time or zone added, while
    // created_at is an instant and is converted: 09:00 at +02:00 is 07:00 in UTC, written with
    // ".000" on the wire and without it in the map.
    cases.push_back({u"creator_platform_goal_progress_events"_s, "goal progress event",
                     SqlRow{{u"id"_s, 50},
                            {u"sync_id"_s, u"goal-event-50"_s},
                            {u"goal_id"_s, 41},
                            {u"period_start"_s, u"2024-05-06"_s},
                            {u"delta"_s, -2},
                            {u"created_at"_s, u"2024-05-07T09:00:00+02:00"_s}},
                     R"({"payload_version":1,"sync_id":"goal-event-50","goal_sync_id":"goal-41","period_start":"2024-05-06","delta":-2,"created_at":"2024-05-07T07:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"goal-event-50","goal_sync_id":"goal-41","period_start":"2024-05-06","delta":-2,"created_at":"2024-05-07T07:00:00Z"})"});

    // A seeded stage sends the mark after its base status; the map puts it last.
    cases.push_back({u"creator_production_stages"_s, "seeded production stage",
                     SqlRow{{u"id"_s, 60},
                            {u"sync_id"_s, u"stage-1"_s},
                            {u"name"_s, u" Kurgu "_s},
                            {u"sort_order"_s, 1},
                            {u"created_at"_s, u"2024-01-01T00:00:00Z"_s},
                            {u"updated_at"_s, u"2024-01-01T00:00:00Z"_s},
                            {u"base_status"_s, u"completed"_s},
                            {u"is_archived"_s, 0},
                            {u"package_seed"_s, 1}},
                     R"({"payload_version":1,"sync_id":"stage-1","name":"Kurgu","base_status":"completed","package_seed":true,"sort_order":1,"is_archived":false,"created_at":"2024-01-01T00:00:00.000Z","updated_at":"2024-01-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"stage-1","name":"Kurgu","base_status":"completed","sort_order":1.0,"is_archived":false,"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z","package_seed":true})"});

    // With no package_seed column the key is missing from both texts, so an absent column must not
    // be sent as false or null. The row also has no id column, which shows that encoding a stage
    // does not depend on it. Wire order is fixed by the record and not by the row: base_status is
    // stored after the timestamps here but is sent straight after the name. A sort_order of 2.5
    // reads the same on both sides, since only whole numbers change their spelling.
    cases.push_back({u"creator_production_stages"_s, "production stage without seed column",
                     SqlRow{{u"sync_id"_s, u"stage-2"_s},
                            {u"name"_s, u"Çekim"_s},
                            {u"sort_order"_s, 2.5},
                            {u"created_at"_s, u"2024-01-01T00:00:00Z"_s},
                            {u"updated_at"_s, u"2024-02-01T00:00:00Z"_s},
                            {u"base_status"_s, u"production"_s},
                            {u"is_archived"_s, 1}},
                     R"({"payload_version":1,"sync_id":"stage-2","name":"Çekim","base_status":"production","sort_order":2.5,"is_archived":true,"created_at":"2024-01-01T00:00:00.000Z","updated_at":"2024-02-01T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"stage-2","name":"Çekim","base_status":"production","sort_order":2.5,"is_archived":true,"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-02-01T00:00:00Z"})"});

    cases.push_back({u"creator_collaboration_statuses"_s, "collaboration status",
                     SqlRow{{u"id"_s, 70},
                            {u"sync_id"_s, u"cstatus-1"_s},
                            {u"name"_s, u"Görüşülüyor"_s},
                            {u"sort_order"_s, 0},
                            {u"created_at"_s, u"2024-03-01T12:00:00Z"_s},
                            {u"updated_at"_s, u"2024-03-01T12:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"cstatus-1","name":"Görüşülüyor","sort_order":0,"created_at":"2024-03-01T12:00:00.000Z","updated_at":"2024-03-01T12:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"cstatus-1","name":"Görüşülüyor","sort_order":0.0,"created_at":"2024-03-01T12:00:00Z","updated_at":"2024-03-01T12:00:00Z"})"});

    // A mark of 0 is not sent at all.
    cases.push_back({u"creator_device_categories"_s, "device category",
                     SqlRow{{u"package_seed"_s, 0},
                            {u"id"_s, 40},
                            {u"sync_id"_s, u"devcat-40"_s},
                            {u"name"_s, u"Işık"_s},
                            {u"created_at"_s, u"2024-03-01T12:00:00Z"_s},
                            {u"sort_order"_s, 3}},
                     R"({"payload_version":1,"sync_id":"devcat-40","name":"Işık","sort_order":3,"created_at":"2024-03-01T12:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"devcat-40","name":"Işık","sort_order":3.0,"created_at":"2024-03-01T12:00:00Z"})"});

    // Read-only counterpart of the category above, this time with the mark present. On the wire
    // package_seed stands between name and sort_order, and the map moves it behind created_at. The
    // instant arrives with an offset, so the reader has to convert it as well as the writer: 12:00
    // at +01:00 becomes 11:00Z. The sort_order of 1.5 keeps its spelling, which leaves the moved
    // key and the converted time as the only differences between the two texts.
    cases.push_back({u"creator_device_categories"_s, "seeded device category", std::nullopt,
                     R"({"payload_version":1,"sync_id":"devcat-41","name":"Ses","package_seed":true,"sort_order":1.5,"created_at":"2024-03-01T12:00:00+01:00"})",
                     R"({"payload_version":1,"sync_id":"devcat-41","name":"Ses","sort_order":1.5,"created_at":"2024-03-01T11:00:00Z","package_seed":true})"});
}

// The refusal tests for custom fields pick these two cases by label and edit single columns or
// keys, so a changed label, scope, owner or timestamp here can alter what those tests prove. Wire
// and map are the same text for both records: times keep ".000Z" in the map too, and the
// definition's sort_order is already 1.0 on the wire. Its updated_at is one microsecond after its
// created_at, which is 07:00 in UTC, and all six fraction digits must survive. The options column
// is text in the row but a real array under "options".
void appendCreatorCustomFieldGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // The record's own timestamps: always milliseconds, and "Z".
    cases.push_back({u"creator_custom_field_definitions"_s, "single select field definition",
                     SqlRow{{u"id"_s, 80},
                            {u"sync_id"_s, u"field-1"_s},
                            {u"scope"_s, u"idea"_s},
                            {u"field_type"_s, u"singleSelect"_s},
                            {u"name"_s, u"Öncelik"_s},
                            {u"options_json"_s, uR"([{"id":"high","label":"Yüksek","is_archived":false}])"_s},
                            {u"sort_order"_s, 1},
                            {u"is_archived"_s, 0},
                            {u"created_at"_s, u"2024-04-01T10:00:00+03:00"_s},
                            {u"updated_at"_s, u"2024-04-01T07:00:00.000001Z"_s}},
                     R"({"payload_version":1,"sync_id":"field-1","scope":"idea","field_type":"singleSelect","name":"Öncelik","options":[{"id":"high","label":"Yüksek","is_archived":false}],"sort_order":1.0,"is_archived":false,"created_at":"2024-04-01T07:00:00.000Z","updated_at":"2024-04-01T07:00:00.000001Z"})",
                     R"({"payload_version":1,"sync_id":"field-1","scope":"idea","field_type":"singleSelect","name":"Öncelik","options":[{"id":"high","label":"Yüksek","is_archived":false}],"sort_order":1.0,"is_archived":false,"created_at":"2024-04-01T07:00:00.000Z","updated_at":"2024-04-01T07:00:00.000001Z"})"});

    // The row has three owner columns, and just the one matching the scope is filled; on the wire
    // they shrink to a single target_sync_id, here "idea-21" for idea_id 21. The sync id depends
    // on the relation, and the refusal tests show that another idea or scope no longer fits it. A
    // new owner therefore needs a new id in the constant and in both JSON texts. The value "high"
    // is the id of an option of field-1, not its label "Yüksek".
    cases.push_back({u"creator_custom_field_values"_s, "idea field value",
                     SqlRow{{u"id"_s, 81},
                            {u"sync_id"_s, QString::fromLatin1(kGoldenFieldValueSyncId)},
                            {u"field_sync_id"_s, u"field-1"_s},
                            {u"scope"_s, u"idea"_s},
                            {u"device_id"_s, nullptr},
                            {u"idea_id"_s, 21},
                            {u"collaboration_id"_s, nullptr},
                            {u"value_text"_s, u"high"_s},
                            {u"created_at"_s, u"2024-04-02T00:00:00Z"_s},
                            {u"updated_at"_s, u"2024-04-02T00:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"creator-field-value:da875f9326d6c55584b405e34b3c0305472cc3e565ebe4a72a01af14ca774ac4","field_sync_id":"field-1","scope":"idea","target_sync_id":"idea-21","value":"high","created_at":"2024-04-02T00:00:00.000Z","updated_at":"2024-04-02T00:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"creator-field-value:da875f9326d6c55584b405e34b3c0305472cc3e565ebe4a72a01af14ca774ac4","field_sync_id":"field-1","scope":"idea","target_sync_id":"idea-21","value":"high","created_at":"2024-04-02T00:00:00.000Z","updated_at":"2024-04-02T00:00:00.000Z"})"});
}

// Covers packages and their applications, where the JSON column carries the record and the other
// columns repeat parts of it. The package row's name, its item_count of 3 and its two timestamps
// agree with package_json and are not sent beside it, so adding an item means changing the count,
// the column and both expected texts together. The application likewise sends no created_at of its
// own: the row's 07:00Z is the same moment as applied_at, 10:00 at +03:00. Its sync id is spelled
// out in the JSON and must stay equal to the constant in the row.
void appendCreatorWorkflowGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // One item of each kind; the summary columns agree with the package, the created instant
    // written with another offset.
    cases.push_back({u"creator_workflow_packages"_s, "workflow package",
                     SqlRow{{u"id"_s, 100},
                            {u"sync_id"_s, u"pkg-1"_s},
                            {u"name"_s, u"Video düzeni"_s},
                            {u"item_count"_s, 3},
                            {u"package_json"_s, uR"({"version":1,"sync_id":"pkg-1","name":"Video düzeni","items":[{"id":"item-1","kind":"inventoryCategory","name":"Kamera","base_status":null,"template":null,"source_sync_id":null},{"id":"item-2","kind":"productionStage","name":"Kurgu","base_status":"production","template":null,"source_sync_id":"stage-1"},{"id":"item-3","kind":"template","name":"Video şablonu","base_status":null,"template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01T07:00:00.000Z","updated_at":"2024-05-01T07:00:00.000Z","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"created_at":"2024-05-01T07:00:00.000Z","block_type":"paragraph","priority":3,"planned_date":null}]},"source_sync_id":"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b"}],"created_at":"2024-06-01T07:00:00.000Z","updated_at":"2024-06-02T07:00:00.000Z"})"_s},
                            {u"created_at"_s, u"2024-06-01T10:00:00+03:00"_s},
                            {u"updated_at"_s, u"2024-06-02T07:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"pkg-1","package":{"version":1,"sync_id":"pkg-1","name":"Video düzeni","items":[{"id":"item-1","kind":"inventoryCategory","name":"Kamera","base_status":null,"template":null,"source_sync_id":null},{"id":"item-2","kind":"productionStage","name":"Kurgu","base_status":"production","template":null,"source_sync_id":"stage-1"},{"id":"item-3","kind":"template","name":"Video şablonu","base_status":null,"template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01T07:00:00.000Z","updated_at":"2024-05-01T07:00:00.000Z","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"created_at":"2024-05-01T07:00:00.000Z","block_type":"paragraph","priority":3,"planned_date":null}]},"source_sync_id":"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b"}],"created_at":"2024-06-01T07:00:00.000Z","updated_at":"2024-06-02T07:00:00.000Z"}})",
                     R"({"payload_version":1,"sync_id":"pkg-1","package":{"version":1,"sync_id":"pkg-1","name":"Video düzeni","items":[{"id":"item-1","kind":"inventoryCategory","name":"Kamera","base_status":null,"template":null,"source_sync_id":null},{"id":"item-2","kind":"productionStage","name":"Kurgu","base_status":"production","template":null,"source_sync_id":"stage-1"},{"id":"item-3","kind":"template","name":"Video şablonu","base_status":null,"template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01T07:00:00.000Z","updated_at":"2024-05-01T07:00:00.000Z","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"created_at":"2024-05-01T07:00:00.000Z","block_type":"paragraph","priority":3,"planned_date":null}]},"source_sync_id":"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b"}],"created_at":"2024-06-01T07:00:00.000Z","updated_at":"2024-06-02T07:00:00.000Z"}})"});

    // The row's instant is the applied one under another offset; the wire writes it in UTC.
    cases.push_back({u"creator_workflow_applications"_s, "workflow application",
                     SqlRow{{u"id"_s, 110},
                            {u"sync_id"_s, QString::fromLatin1(kGoldenApplicationSyncId)},
                            {u"package_sync_id"_s, u"pkg-1"_s},
                            {u"item_id"_s, u"item-2"_s},
                            {u"target_sync_id"_s, u"stage-1"_s},
                            {u"application_json"_s, uR"({"package_sync_id":"pkg-1","item_id":"item-2","target_sync_id":"stage-1","kind":"productionStage","package_name":"Video düzeni","item_name":"Kurgu","applied_at":"2024-06-03T10:00:00+03:00","created_target":true})"_s},
                            {u"created_at"_s, u"2024-06-03T07:00:00Z"_s}},
                     R"({"payload_version":1,"sync_id":"creator-package-application:009846f13d110c66fb01cc2c00c8a94c33bb21c88e2f8916060b5a78be058741","application":{"package_sync_id":"pkg-1","item_id":"item-2","target_sync_id":"stage-1","kind":"productionStage","package_name":"Video düzeni","item_name":"Kurgu","applied_at":"2024-06-03T07:00:00.000Z","created_target":true}})",
                     R"({"payload_version":1,"sync_id":"creator-package-application:009846f13d110c66fb01cc2c00c8a94c33bb21c88e2f8916060b5a78be058741","application":{"package_sync_id":"pkg-1","item_id":"item-2","target_sync_id":"stage-1","kind":"productionStage","package_name":"Video düzeni","item_name":"Kurgu","applied_at":"2024-06-03T07:00:00.000Z","created_target":true}})"});
}

// Covers one layout and two templates, all stored as text in document_json and sent as a nested
// object. The sync id repeats an id from inside the document behind a prefix: "creator-layout:"
// with the idea's sync id, or "creator-template:" with the template's id, so the two must change
// together. A layout document has no template_layout key, whereas a template sends it even without
// a layout, as null. Only the record's own created_at is converted to UTC with milliseconds; times
// inside a template stay exactly as stored.
void appendCreatorWorkspaceGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // The document passes through unchanged: its count of 2 goes with two weights, and the
    // assignments use 0 and 1, one for each. Numbers in it keep their spelling, so the weight 1
    // stays 1 in the map and does not become 1.0 as a sort_order would. The seed mark of 0 is left
    // out of both texts. Outside the document, created_at moves from 10:00 at +03:00 to 07:00 in
    // UTC, with ".000" on the wire and without it in the map.
    cases.push_back({u"creator_workspace_documents"_s, "layout document",
                     SqlRow{{u"package_seed"_s, 0},
                            {u"id"_s, 90},
                            {u"sync_id"_s, u"creator-layout:idea-21"_s},
                            {u"document_json"_s,
                             uR"({"kind":"layout","idea_sync_id":"idea-21","count":2,"weights":[1,1.5],"assignments":{"block-22":0,"block-23":1}})"_s},
                            {u"created_at"_s, u"2024-05-01T10:00:00+03:00"_s}},
                     R"({"payload_version":1,"sync_id":"creator-layout:idea-21","document":{"kind":"layout","idea_sync_id":"idea-21","count":2,"weights":[1,1.5],"assignments":{"block-22":0,"block-23":1}},"created_at":"2024-05-01T07:00:00.000Z"})",
                     R"({"payload_version":1,"sync_id":"creator-layout:idea-21","document":{"kind":"layout","idea_sync_id":"idea-21","count":2,"weights":[1,1.5],"assignments":{"block-22":0,"block-23":1}},"created_at":"2024-05-01T07:00:00Z"})"});

    // The layout leaves the template for "template_layout" and comes back as its last key;
    // the template's instants travel as written.
    cases.push_back(
        {u"creator_workspace_documents"_s, "seeded template with layout",
         SqlRow{{u"package_seed"_s, 1},
                {u"sync_id"_s, u"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b"_s},
                {u"document_json"_s,
                 uR"({"kind":"template","template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01 07:00Z","layout":{"count":2,"weights":[1,1],"block_counts":[1,1]},"updated_at":"2024-05-01T10:00:00.123456789+03:00","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"block_type":"paragraph","priority":3,"created_at":"2024-05-01T07:00:00Z","planned_date":null},{"depth":1,"title":"Çekim","is_completed":true,"block_type":"todo","priority":1,"created_at":"2024-05-01T07:00:00Z","planned_date":"2024-05-03T09:00:00+03:00"}]}})"_s},
                {u"created_at"_s, u"2024-05-01T07:00:00Z"_s}},
         R"({"payload_version":1,"sync_id":"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","document":{"kind":"template","template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01 07:00Z","updated_at":"2024-05-01T10:00:00.123456789+03:00","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"block_type":"paragraph","priority":3,"created_at":"2024-05-01T07:00:00Z","planned_date":null},{"depth":1,"title":"Çekim","is_completed":true,"block_type":"todo","priority":1,"created_at":"2024-05-01T07:00:00Z","planned_date":"2024-05-03T09:00:00+03:00"}]}},"template_layout":{"count":2,"weights":[1,1],"block_counts":[1,1]},"created_at":"2024-05-01T07:00:00.000Z","package_seed":true})",
         R"({"payload_version":1,"sync_id":"creator-template:7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","document":{"kind":"template","template":{"id":"7f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b","name":"Video şablonu","created_at":"2024-05-01 07:00Z","updated_at":"2024-05-01T10:00:00.123456789+03:00","blocks":[{"depth":0,"title":"Giriş","is_completed":false,"block_type":"paragraph","priority":3,"created_at":"2024-05-01T07:00:00Z","planned_date":null},{"depth":1,"title":"Çekim","is_completed":true,"block_type":"todo","priority":1,"created_at":"2024-05-01T07:00:00Z","planned_date":"2024-05-03T09:00:00+03:00"}],"layout":{"count":2,"weights":[1,1],"block_counts":[1,1]}}},"created_at":"2024-05-01T07:00:00Z","package_seed":true})",
         MapForm::localDocument});

    // Without a layout the wire still names template_layout, as null, but the map drops the key
    // and adds no layout to the template. That separates it from the case above, where the layout
    // returns inside the document and the case asks for MapForm::localDocument. The id mixes upper
    // and lower case, and both the sync id and the document keep it as written, so neither may be
    // folded to one case. An empty block list is accepted. The template's times stay without
    // milliseconds although the record's created_at gains them.
    cases.push_back(
        {u"creator_workspace_documents"_s, "template without layout",
         SqlRow{{u"sync_id"_s, u"creator-template:ABCDEF01-2345-6789-abcd-ef0123456789"_s},
                {u"document_json"_s,
                 uR"({"kind":"template","template":{"id":"ABCDEF01-2345-6789-abcd-ef0123456789","name":"Boş","created_at":"2024-05-01T07:00:00Z","updated_at":"2024-05-01T07:00:00Z","blocks":[]}})"_s},
                {u"created_at"_s, u"2024-05-01T07:00:00Z"_s}},
         R"({"payload_version":1,"sync_id":"creator-template:ABCDEF01-2345-6789-abcd-ef0123456789","document":{"kind":"template","template":{"id":"ABCDEF01-2345-6789-abcd-ef0123456789","name":"Boş","created_at":"2024-05-01T07:00:00Z","updated_at":"2024-05-01T07:00:00Z","blocks":[]}},"template_layout":null,"created_at":"2024-05-01T07:00:00.000Z"})",
         R"({"payload_version":1,"sync_id":"creator-template:ABCDEF01-2345-6789-abcd-ef0123456789","document":{"kind":"template","template":{"id":"ABCDEF01-2345-6789-abcd-ef0123456789","name":"Boş","created_at":"2024-05-01T07:00:00Z","updated_at":"2024-05-01T07:00:00Z","blocks":[]}},"created_at":"2024-05-01T07:00:00Z"})"});
}

// Covers folders, documents and links. Note rows hold sync ids where creator rows mostly hold row
// numbers: parent_id "folder-0" leaves unchanged as parent_sync_id, with nothing to resolve. The
// id column repeats the sync_id, and neither id nor revision is sent as a key of its own. Wire and
// map are the same text in all three cases, so the times keep ".000Z" after reading. A folder that
// is not trashed still sends trashed_at, as null.
void appendNoteGoldenPayloads(std::vector<GoldenPayload> &cases)
{
    // A stored instant with an offset leaves in UTC with milliseconds.
    cases.push_back({u"note_folders"_s, "note folder",
                     SqlRow{{u"id"_s, u"folder-1"_s},
                            {u"sync_id"_s, u"folder-1"_s},
                            {u"revision"_s, 4},
                            {u"created_at"_s, u"2024-03-04T12:00:00+02:00"_s},
                            {u"updated_at"_s, u"2024-03-05T10:00:00.000Z"_s},
                            {u"trashed_at"_s, nullptr},
                            {u"name"_s, u"İş"_s},
                            {u"parent_id"_s, u"folder-0"_s}},
                     R"({"payload_version":1,"sync_id":"folder-1","name":"İş","parent_sync_id":"folder-0","created_at":"2024-03-04T10:00:00.000Z","updated_at":"2024-03-05T10:00:00.000Z","trashed_at":null})",
                     R"({"payload_version":1,"sync_id":"folder-1","name":"İş","parent_sync_id":"folder-0","created_at":"2024-03-04T10:00:00.000Z","updated_at":"2024-03-05T10:00:00.000Z","trashed_at":null})"});

    // The content key is taken from the content column and not from columns_json: the latter is
    // "[]" in this row, yet the wire shows a column with one block. title_search, revision and
    // columns_json are not sent. The content text becomes a nested object with its spelling kept,
    // so the weight stays 1.0, the block's created_at keeps its milliseconds and the null
    // table_data remains. folder_id is already the sync id "folder-1", the folder of the case
    // above, and only its key changes, to folder_sync_id.
    cases.push_back(
        {u"note_documents"_s, "note document",
         SqlRow{{u"id"_s, u"note-1"_s},
                {u"sync_id"_s, u"note-1"_s},
                {u"revision"_s, 7},
                {u"created_at"_s, u"2024-03-04T10:00:00.000Z"_s},
                {u"updated_at"_s, u"2024-03-05T10:00:00.000Z"_s},
                {u"trashed_at"_s, nullptr},
                {u"title"_s, u"Haftalık plan"_s},
                {u"title_search"_s, u"haftalık plan"_s},
                {u"folder_id"_s, u"folder-1"_s},
                {u"columns_json"_s, u"[]"_s},
                {u"content"_s,
                 uR"({"version":1,"columns":[{"id":"c1","weight":1.0,"blocks":[{"id":"b1","depth":0,"text":"Merhaba","type":"paragraph","completed":false,"created_at":"2024-03-04T10:00:00.000Z","format":{"version":1,"heading":0,"runs":[]},"table_data":null}]}]})"_s}},
         R"({"payload_version":1,"sync_id":"note-1","title":"Haftalık plan","folder_sync_id":"folder-1","created_at":"2024-03-04T10:00:00.000Z","updated_at":"2024-03-05T10:00:00.000Z","trashed_at":null,"content":{"version":1,"columns":[{"id":"c1","weight":1.0,"blocks":[{"id":"b1","depth":0,"text":"Merhaba","type":"paragraph","completed":false,"created_at":"2024-03-04T10:00:00.000Z","format":{"version":1,"heading":0,"runs":[]},"table_data":null}]}]}})",
         R"({"payload_version":1,"sync_id":"note-1","title":"Haftalık plan","folder_sync_id":"folder-1","created_at":"2024-03-04T10:00:00.000Z","updated_at":"2024-03-05T10:00:00.000Z","trashed_at":null,"content":{"version":1,"columns":[{"id":"c1","weight":1.0,"blocks":[{"id":"b1","depth":0,"text":"Merhaba","type":"paragraph","completed":false,"created_at":"2024-03-04T10:00:00.000Z","format":{"version":1,"heading":0,"runs":[]},"table_data":null}]}]}})"});

    // The row has one column for each kind of target, and the filled one decides target_type:
    // idea_sync_id is set and category_sync_id is null, which gives "creator_idea" and "idea-21".
    // The empty column is not sent in any form. This record has no timestamps, so nothing is
    // converted and both texts are equal. The row takes its id from a constant while the JSON
    // spells it out, so a change to the constant has to be repeated in both texts.
    cases.push_back({u"note_links"_s, "note link",
                     SqlRow{{u"id"_s, QString::fromLatin1(kGoldenNoteLinkSyncId)},
                            {u"sync_id"_s, QString::fromLatin1(kGoldenNoteLinkSyncId)},
                            {u"note_id"_s, u"note-1"_s},
                            {u"category_sync_id"_s, nullptr},
                            {u"idea_sync_id"_s, u"idea-21"_s}},
                     R"({"payload_version":1,"sync_id":"note-link:6e6e30da9b06a7688d79bd52402c20d583b2721d7d9a3a212a1a863eb3a4b37e","note_sync_id":"note-1","target_type":"creator_idea","target_sync_id":"idea-21"})",
                     R"({"payload_version":1,"sync_id":"note-link:6e6e30da9b06a7688d79bd52402c20d583b2721d7d9a3a212a1a863eb3a4b37e","note_sync_id":"note-1","target_type":"creator_idea","target_sync_id":"idea-21"})"});
}

} // namespace orvel::testing
