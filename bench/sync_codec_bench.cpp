/*
 * Measures the throughput of the sync payload codec over a fixed mix of 100,000 rows held in
 * memory. Row builders make one database row per entity type, and mixedRows interleaves them in a
 * repeating pattern of ten. The two encoding benchmarks share one loop that turns rows into JSON
 * text; the decoding one prepares such texts first and then times parsing and decoding them. All
 * three report items and bytes per second, with the bytes counted on the JSON text.
 */
#include "sync/codec/canonical_payload_codec.h"
#include "sync/codec/canonical_payload_decoder.h"
#include "sync/codec/local_sync_id_resolver.h"

#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPayloads = 100000;

// Every referenced row resolves to "<table>-<id>", as the outbox's prepared map would answer.
CallbackLocalSyncIdResolver benchResolver()
{
    // The answer is computed from the arguments alone, so no database lookup enters the timings;
    // table "categories" with id 3 gives "categories-3".
    return CallbackLocalSyncIdResolver([](const QString &table, qint64 id) -> std::optional<QString> {
        return table + u'-' + QString::number(id);
    });
}

SqlRow taskRow(int n)
{
    // The text holds non-ASCII letters and quotation marks, so writing it needs multi-byte UTF-8
    // and JSON escapes. The timestamps differ in precision, with three and six fractional digits,
    // and many columns are null.
    return {{u"id"_s, n},
            {u"title"_s, u"Haftalık plan gözden geçirme"_s},
            {u"description"_s, u"Çarşamba akşamı \"notlar\" ile"_s},
            {u"status"_s, u"active"_s},
            {u"priority"_s, 2},
            {u"estimated_minutes"_s, 30},
            {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s},
            {u"updated_at"_s, u"2024-03-05T06:07:02.123456Z"_s},
            {u"completed_at"_s, nullptr},
            {u"planned_date"_s, u"2024-03-06"_s},
            {u"is_meaningful"_s, 1},
            {u"is_current_focus"_s, 0},
            {u"is_prioritized"_s, 0},
            {u"sort_order"_s, 12.5},
            {u"parent_id"_s, nullptr},
            {u"category_id"_s, 3},
            {u"platform_id"_s, nullptr},
            {u"routine_id"_s, nullptr},
            {u"routine_date"_s, nullptr},
            {u"status_before_archive"_s, nullptr},
            {u"due_date"_s, nullptr},
            {u"recurrence_series_id"_s, nullptr},
            {u"recurrence_occurrence_date"_s, nullptr},
            {u"sync_id"_s, u"task-"_s + QString::number(n)}};
}

SqlRow timeEntryRow(int n)
{
    // The figures agree with each other: 06:00 to 06:30 is 1800 seconds, and the attributions
    // split it into 1200 and 600. Keep them consistent when changing one. The attributions are
    // JSON held as text inside a column.
    return {{u"id"_s, n},
            {u"routine_id"_s, 2},
            {u"started_at"_s, u"2024-03-04T06:00:00.000Z"_s},
            {u"ended_at"_s, u"2024-03-04T06:30:00.000Z"_s},
            {u"duration_seconds"_s, 1800},
            {u"category_id"_s, nullptr},
            {u"platform_attributions"_s,
             uR"([{"platformId":5,"name":"Blog","priority":5,"seconds":1200},{"platformId":6,"name":"YouTube","priority":2,"seconds":600}])"_s},
            {u"note"_s, u""_s},
            {u"source"_s, u"timer"_s},
            {u"sync_id"_s, u"rte-"_s + QString::number(n)}};
}

SqlRow routineRow(int n)
{
    // Weekdays, target history and platform ids are JSON stored as text. The single history entry
    // repeats the row's own mode and target, dated on its creation day.
    return {{u"id"_s, n},
            {u"title"_s, u"Kitap oku"_s},
            {u"created_at"_s, u"2024-01-15T06:30:00.000Z"_s},
            {u"is_archived"_s, 0},
            {u"scheduled_weekdays"_s, u"[1,3,5]"_s},
            {u"completion_mode"_s, u"duration"_s},
            {u"completion_target"_s, 1800},
            {u"completion_target_history"_s, uR"([{"effective_date":"2024-01-15","mode":"duration","target":1800}])"_s},
            {u"category_id"_s, 3},
            {u"platform_ids"_s, u"[5,6]"_s},
            {u"sync_id"_s, u"routine-"_s + QString::number(n)}};
}

SqlRow categoryRow(int n)
{
    return {{u"id"_s, n},          {u"name"_s, u"İş"_s},       {u"parent_id"_s, nullptr},
            {u"created_at"_s, u"2024-02-10T08:15:30.500Z"_s}, {u"sort_order"_s, 2.0},
            {u"priority"_s, 1},   {u"is_deleted"_s, 0},       {u"sync_id"_s, u"category-"_s + QString::number(n)}};
}

SqlRow relationRow(int n)
{
    // The link's identity joins the identities of its two ends, each preceded by its length:
    // "creator_platforms-5" has 19 characters, and for n = 11 "creator_content_ideas-11" has 24,
    // giving "rel:pi:19:creator_platforms-5:24:creator_content_ideas-11". The first length is
    // written out by hand, so it must change with the platform id if that gains a digit.
    const QString idea = u"creator_content_ideas-"_s + QString::number(n);
    return {{u"platform_id"_s, 5},
            {u"idea_id"_s, n},
            {u"sync_id"_s, u"rel:pi:19:creator_platforms-5:"_s + QString::number(idea.size()) + u':' + idea}};
}

// Tasks most, then time records, routines, categories and links, as a claim of local changes
// is mixed.
std::vector<std::pair<QString, SqlRow>> mixedRows()
{
    std::vector<std::pair<QString, SqlRow>> rows;
    rows.reserve(kPayloads);
    for (int n = 1; n <= kPayloads; ++n) {
        // The last digit of n picks the type: 20 is a category, 21 a link, 22 and 23 time records,
        // 24 a routine, and 25 to 29 tasks. As kPayloads is a multiple of ten, the shares are
        // exact: 50,000 tasks, 20,000 time records and 10,000 of each other type.
        switch (n % 10) {
        case 0: rows.emplace_back(u"categories"_s, categoryRow(n)); break;
        case 1: rows.emplace_back(u"creator_platform_ideas"_s, relationRow(n)); break;
        case 2:
        case 3: rows.emplace_back(u"routine_time_entries"_s, timeEntryRow(n)); break;
        case 4: rows.emplace_back(u"routines"_s, routineRow(n)); break;
        default: rows.emplace_back(u"tasks"_s, taskRow(n)); break;
        }
    }
    return rows;
}

// Each payload is encoded, by `encode`, and written as the outbox stores it.
template <class Encode>
void encodeMixedPayloads(benchmark::State &state, Encode encode)
{
    // The rows are built before the loop, so only encoding and writing are timed.
    const auto rows = mixedRows();
    CallbackLocalSyncIdResolver resolver = benchResolver();
    const CanonicalPayloadCodec codec(resolver);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so that after the loop it holds the size of one pass; the total
        // below multiplies it by the iterations.
        bytes = 0;
        for (const auto &[entityType, row] : rows)
            bytes += writeJsonUtf8(encode(codec, entityType, row)).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_EncodeMixedPayloads(benchmark::State &state)
{
    encodeMixedPayloads(state, [](const CanonicalPayloadCodec &codec, const QString &entityType, const SqlRow &row) {
        return codec.encode(entityType, row);
    });
}

// As a push encodes: each payload held to its decoder too; the difference is the check's cost.
void BM_EncodeReadableMixedPayloads(benchmark::State &state)
{
    encodeMixedPayloads(state, [](const CanonicalPayloadCodec &codec, const QString &entityType, const SqlRow &row) {
        return codec.encodeReadable(entityType, row);
    });
}

// Each payload is read from its text and decoded strictly, as a pulled page is.
void BM_DecodeMixedPayloads(benchmark::State &state)
{
    const auto rows = mixedRows();
    CallbackLocalSyncIdResolver resolver = benchResolver();
    const CanonicalPayloadCodec codec(resolver);
    // The texts are encoded once, ahead of the loop, which keeps the cost of encoding out of the
    // decoding figure.
    std::vector<std::pair<QString, std::string>> texts;
    std::size_t bytes = 0;
    for (const auto &[entityType, row] : rows) {
        texts.emplace_back(entityType, writeJsonUtf8(codec.encode(entityType, row)));
        bytes += texts.back().second.size();
    }
    const CanonicalPayloadDecoder decoder;
    for (auto _ : state) {
        // Parsing the text is part of the measured work, not only the decoding of the parsed
        // value.
        for (const auto &[entityType, text] : texts)
            benchmark::DoNotOptimize(decoder.decode(entityType, parseJsonUtf8(text)));
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_EncodeMixedPayloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeReadableMixedPayloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMixedPayloads)->Unit(benchmark::kMillisecond);

} // namespace
