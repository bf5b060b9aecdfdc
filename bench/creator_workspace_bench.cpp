// The creator store on a file of 2,000 active ideas with 10 document blocks each (20,000,
// a third of them nested), 50 platforms, 20 devices, links from every idea to one or two
// platforms and two time entries per idea (one tracked without platform): loadWorkspace as
// the workspace page, the summary and the search statistics call it, and searchIdeas.
//
// The page loads 60 ideas with their blocks; the full load reads every idea and block, which
// bounds what a scoped load can cost.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "data/repositories/sqlite_creator_repository.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// The expected row counts further down rest on these sizes. The search benchmark's 40 hits assume
// 2,000 ideas, so changing kIdeas means working that number out again.
constexpr int kIdeas = 2000;
constexpr int kBlocksPerIdea = 10;
constexpr int kPlatforms = 50;
constexpr int kDevices = 20;

// Titles take one word by the last digit of the idea number and one by its tens digit, so a pair
// of words comes back every 100 ideas. Both the number of words and their order decide what the
// search finds.
const char *const kWords[] = {"video", "inceleme", "canlı", "yayın", "kamera", "ışık", "kurgu", "ses", "röportaj",
                              "tanıtım"};

struct WorkspaceFile {
    // Declared before the database so that it is destroyed after it: the handle goes first, then
    // the directory with the file in it is removed.
    QTemporaryDir directory;
    std::unique_ptr<AppDatabase> database;

    WorkspaceFile()
    {
        // Must be set before the handle is built, so that the file lands in the temporary
        // directory.
        qputenv("ORVEL_DATA_DIR", directory.path().toLocal8Bit());
        database = std::make_unique<AppDatabase>(DatabaseMigrations::schema());
        database->exclusive([](SqlConnection &db) {
            // One transaction holds the whole fill, which spares a commit for each of the tens of
            // thousands of inserts.
            SqlTransaction transaction(db);
            for (int p = 1; p <= kPlatforms; ++p)
                db.execute(QStringLiteral("INSERT INTO creator_platforms (id, name, priority, created_at) "
                                          "VALUES (?, ?, ?, '2024-01-01T00:00:00.000Z')"),
                           {p, QStringLiteral("Platform %1").arg(p), 1 + p % 5});
            for (int d = 1; d <= kDevices; ++d) {
                db.execute(QStringLiteral("INSERT INTO creator_devices (id, name, created_at) "
                                          "VALUES (?, ?, '2024-01-01T00:00:00.000Z')"),
                           {d, QStringLiteral("Cihaz %1").arg(d)});
                // Device d goes to platform d + 1, so platforms 2 to 21 have one device each and
                // the others none.
                db.execute(QStringLiteral("INSERT INTO creator_platform_devices (platform_id, device_id) VALUES (?, ?)"),
                           {1 + d % kPlatforms, d});
            }
            SqlStatement idea = db.prepare(QStringLiteral(
                "INSERT INTO creator_content_ideas (id, title, status, created_at) VALUES (?, ?, 'idea', ?)"));
            SqlStatement block = db.prepare(QStringLiteral(
                "INSERT INTO creator_idea_tasks (id, idea_id, parent_id, title, sort_order, created_at, block_type) "
                "VALUES (?, ?, ?, ?, ?, '2024-03-01T09:00:00.000Z', ?)"));
            SqlStatement entry = db.prepare(QStringLiteral(
                "INSERT INTO creator_time_entries (target_type, target_id, idea_id, started_at, ended_at, "
                "duration_seconds, platform_attributions) VALUES (?, ?, ?, '2024-03-01T09:00:00.000Z', "
                "'2024-03-01T10:00:00.000Z', ?, ?)"));
            // Runs a prepared insert to its end and resets it, because SQLite refuses new bindings
            // on a statement that has been stepped and not reset.
            const auto run = [](SqlStatement &statement, const std::vector<SqlValue> &values) {
                statement.bindAll(values);
                while (statement.step()) {
                }
                statement.reset();
            };
            // Block ids are counted here rather than left to the database, so parents and time
            // entries can name them. Idea 3 gets blocks 21 to 30.
            qint64 blockId = 1;
            for (qint64 i = 1; i <= kIdeas; ++i) {
                const QString title = QStringLiteral("%1 %2 bölüm %3")
                                          .arg(QString::fromUtf8(kWords[i % 10]), QString::fromUtf8(kWords[(i / 10) % 10]))
                                          .arg(i);
                // Each idea is created one minute after the one before, so no two share a creation
                // time.
                run(idea, {i, title, Instant::utc(2024, 1, 1).addSeconds(i * 60).toIsoString()});
                const qint64 firstBlock = blockId;
                for (int b = 0; b < kBlocksPerIdea; ++b, ++blockId) {
                    // Blocks 2, 5 and 8 hang under the block just before them. That parent is
                    // itself top-level and already inserted, so nesting stays one level deep and
                    // no row points to a missing parent.
                    const std::optional<qint64> parent =
                        b % 3 == 2 ? std::optional<qint64>(blockId - 1) : std::nullopt;
                    run(block, {blockId, i, parent, QStringLiteral("Madde %1").arg(b), double(b + 1),
                                b % 2 ? QStringLiteral("paragraph") : QStringLiteral("todo")});
                }
                const qint64 platform = 1 + i % kPlatforms;
                db.execute(QStringLiteral("INSERT INTO creator_platform_ideas (platform_id, idea_id) VALUES (?, ?)"),
                           {platform, i});
                // Odd ideas get a second platform seven places on, wrapping at 50: idea 45 is
                // linked to 46 and 3. Seven is no multiple of 50, so the two links never name the
                // same platform.
                if (i % 2)
                    db.execute(QStringLiteral("INSERT INTO creator_platform_ideas (platform_id, idea_id) VALUES (?, ?)"),
                               {1 + (i + 7) % kPlatforms, i});
                // Tracked on the idea's first block, with an empty attribution list.
                run(entry, {QStringLiteral("task"), firstBlock, i, 600, QStringLiteral("[]")});
                // Tracked on the idea itself, with all 900 seconds given to its first platform.
                // QString::arg replaces both %1 markers with the same number.
                run(entry, {QStringLiteral("idea"), i, i, 900,
                            QStringLiteral("[{\"platformId\":%1,\"name\":\"Platform %1\",\"priority\":2,\"seconds\":900}]")
                                .arg(platform)});
            }
            transaction.commit();
        });
    }
};

// Filled on the first call and shared by all benchmarks here. They must only read from it, since a
// changed row count would fail the checks of those that run later.
WorkspaceFile &workspaceFile()
{
    static WorkspaceFile file;
    return file;
}

void loadWith(benchmark::State &state, const CreatorWorkspaceRequest &request, std::size_t ideas)
{
    // Asking for the file before the loop keeps the cost of filling it out of the measured time.
    SqliteCreatorRepository creator(*workspaceFile().database);
    for (auto _ : state) {
        CreatorWorkspace workspace = creator.loadWorkspace(request);
        // `ideas` is the count the request should yield, while the platforms must come back in
        // full however far the request narrows the ideas.
        if (workspace.ideas().size() != ideas || workspace.platforms().size() != std::size_t(kPlatforms))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(workspace);
    }
}

void BM_LoadWorkspacePage(benchmark::State &state) { loadWith(state, {.includeTasks = true, .activeIdeaLimit = 60}, 60); }

void BM_LoadWorkspaceSummary(benchmark::State &state)
{
    loadWith(state, {.includeTodayEntries = true}, std::size_t(kIdeas));
}

void BM_LoadWorkspaceWithAllBlocks(benchmark::State &state)
{
    loadWith(state, {.includeTasks = true}, std::size_t(kIdeas));
}

// A two-word prefix query that 40 of the 2,000 titles match.
void BM_SearchIdeas(benchmark::State &state)
{
    SqliteCreatorRepository creator(*workspaceFile().database);
    for (auto _ : state) {
        std::vector<CreatorContentIdea> hits = creator.searchIdeas(QStringLiteral("kamer ışı"));
        // "kamer" begins word 4 and "ışı" word 5, so the matching titles are those of ideas ending
        // in 45 or 54: 20 of each among 2,000.
        if (hits.size() != 40)
            state.SkipWithError("wrong hit count");
        benchmark::DoNotOptimize(hits);
    }
}

// The search result's statistics: the hits loaded by id with their blocks.
void BM_LoadWorkspaceForSearchHits(benchmark::State &state)
{
    SqliteCreatorRepository creator(*workspaceFile().database);
    // The ids are collected before loadWith starts its loop, so the search is not part of the
    // measured time.
    std::set<qint64> ids;
    for (const CreatorContentIdea &hit : creator.searchIdeas(QStringLiteral("kamer ışı")))
        ids.insert(*hit.id());
    loadWith(state, {.includeTasks = true, .ideaIds = ids}, ids.size());
}

} // namespace

BENCHMARK(BM_LoadWorkspacePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspaceSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspaceWithAllBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIdeas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspaceForSearchHits)->Unit(benchmark::kMillisecond);
