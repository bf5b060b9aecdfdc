#include "core/utils/json.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace orvel;

namespace {

// A change payload of the usual size: about ten fields, inserted out of key order.
Json smallPayload()
{
    Json row = Json::object();
    row["title"] = "Haftalık plan gözden geçirme";
    row["updated_at"] = "2024-03-05T06:07:02.123456Z";
    row["id"] = 4812;
    row["sync_id"] = "0f8e4a2c-1b3d-4e5f-9a7b-6c5d4e3f2a1b";
    row["category_id"] = nullptr;
    row["priority"] = 2;
    row["sort_order"] = 12.5;
    row["is_current_focus"] = false;
    row["description"] = "Çarşamba akşamı \"notlar\" ile";
    row["created_at"] = "2024-03-01T09:00:00.000";
    return row;
}

// About a thousand entries: a map of a hundred rows, each a small nested map with a list.
Json largePayload()
{
    Json rows = Json::object();
    for (int i = 99; i >= 0; --i) {
        Json row = Json::object();
        row["name"] = "Satır " + std::to_string(i);
        row["value"] = i * 1.25;
        row["count"] = i;
        row["flags"] = Json::array({true, false, nullptr, i});
        row["note"] = "ğüşıöç İ \\ / \t";
        row["id"] = i;
        rows["row_" + std::to_string(i)] = row;
    }
    return rows;
}

void digest(benchmark::State &state, const Json &value)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(canonicalJsonSha256(value));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(writeCanonicalJsonUtf8(value).size()));
}

void BM_CanonicalJsonSha256Small(benchmark::State &state)
{
    digest(state, smallPayload());
}

void BM_CanonicalJsonSha256Large(benchmark::State &state)
{
    digest(state, largePayload());
}

} // namespace

BENCHMARK(BM_CanonicalJsonSha256Small);
BENCHMARK(BM_CanonicalJsonSha256Large);
