/*
 * Checks that the full-text index over idea titles finds, updates and forgets words whichever
 * SQLite module it is built with. A small ideas table is created for each test; ideas are written
 * through it, the index is created or repaired with a chosen list of compile options, and MATCH
 * queries show what it holds. The parameterised tests run once per module, while the lifecycle
 * tests cover no module, failed creation, an unreadable index and a foreign table under the
 * index's name. "Nothing changed" is proved by comparing the schema list before and after.
 */
#include "bare_schema_database.h"

#include "core/database/schema/idea_search_index.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::names;

// Turns a fixed list into the callback the index code asks for its compile options, so a test can
// imitate a library built differently from the linked one. The list is captured by value and stays
// valid after the caller's temporary is gone.
SqliteCompileOptions reporting(const QStringList &options)
{
    return [options](SqlConnection &) { return options; };
}

struct ModuleCase {
    const char *name;
    SqliteCompileOptions compileOptions; // empty: the library's own list
    // Must be lower case, since it is searched for in the lowered SQL that declaration() returns.
    const char *declared;                // expected "using ..." of the index
};

class CreatorIdeaSearch : public ::testing::TestWithParam<ModuleCase> {
protected:
    // The id is an INTEGER PRIMARY KEY and therefore the rowid itself, which lets search() results
    // be compared directly with the ids from addIdea().
    void SetUp() override
    {
        db.run(QStringLiteral("CREATE TABLE creator_content_ideas (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "title TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'idea', "
                              "is_deleted INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT 't')"));
    }

    qint64 addIdea(const QString &title)
    {
        db.run(QStringLiteral("INSERT INTO creator_content_ideas(title) VALUES (?)"), {title});
        // Read directly after the insert, because a later insert on this connection would replace
        // the value.
        return db.db().lastInsertRowId();
    }

    std::vector<qint64> search(const QString &query)
    {
        std::vector<qint64> ids;
        // The order by rowid makes the result comparable as an exact vector, not just as a set.
        for (const SqlRow &row : db.db().query(QStringLiteral("SELECT rowid AS id FROM creator_content_ideas_fts "
                                                              "WHERE creator_content_ideas_fts MATCH ? ORDER BY rowid"),
                                               {query}))
            ids.push_back(row.integer(QStringLiteral("id")));
        return ids;
    }

    QString declaration()
    {
        return db.value(QStringLiteral("SELECT lower(sql) FROM sqlite_master WHERE name = 'creator_content_ideas_fts'"))
            .toText();
    }

    BareSchemaDatabase db;
};

TEST_P(CreatorIdeaSearch, FindsAPrefixAndForgetsARenamedWord)
{
    // No rebuild is requested and the table is still empty, so the ideas added below can reach the
    // index only as they are written.
    createCreatorIdeaSearchIndex(db.db(), {.compileOptions = GetParam().compileOptions});
    EXPECT_TRUE(declaration().contains(QString::fromUtf8(GetParam().declared))) << declaration().toStdString();

    const qint64 camera = addIdea(QStringLiteral("Kamera incelemesi"));
    const qint64 travel = addIdea(QStringLiteral("Seyahat vlogu"));
    EXPECT_EQ(search(QStringLiteral("kam*")), std::vector<qint64>{camera});
    EXPECT_EQ(search(QStringLiteral("vlog*")), std::vector<qint64>{travel});

    // The old word has to leave the index as well as the new one entering it: "kam*" must then
    // find nothing, while "incele*", common to both titles, still finds the idea.
    db.run(QStringLiteral("UPDATE creator_content_ideas SET title = 'Mikrofon incelemesi' WHERE id = ?"), {camera});
    EXPECT_TRUE(search(QStringLiteral("kam*")).empty());
    EXPECT_EQ(search(QStringLiteral("mikro*")), std::vector<qint64>{camera});

    // Status and archive changes leave the index alone; archived ideas stay indexed.
    db.run(QStringLiteral("UPDATE creator_content_ideas SET status = 'planned', is_deleted = 1 WHERE id = ?"), {travel});
    EXPECT_EQ(search(QStringLiteral("seyahat")), std::vector<qint64>{travel});
    EXPECT_EQ(search(QStringLiteral("incele*")), std::vector<qint64>{camera});

    db.run(QStringLiteral("DELETE FROM creator_content_ideas WHERE id = ?"), {travel});
    EXPECT_TRUE(search(QStringLiteral("seyahat")).empty());

    const QStringList master = db.master();
    // reporting({}) is a callback that returns an empty list, unlike the empty callback that
    // stands for the library's own list. Taken at its word it offers no module, yet the index made
    // above must stay.
    createCreatorIdeaSearchIndex(db.db(), {.compileOptions = reporting({})}); // the existing module decides
    EXPECT_EQ(db.master(), master);
}

TEST_P(CreatorIdeaSearch, RebuildIndexesIdeasWrittenBeforeTheIndex)
{
    const qint64 first = addIdea(QStringLiteral("Eski başlık"));
    const qint64 second = addIdea(QStringLiteral("Başka eski fikir"));
    // Both ideas are older than the index, so only the rebuild can bring them in. "esk*" also
    // matches in the middle of a title and regardless of case.
    createCreatorIdeaSearchIndex(db.db(), {.rebuild = true, .compileOptions = GetParam().compileOptions});
    EXPECT_EQ(search(QStringLiteral("esk*")), (std::vector<qint64>{first, second}));
    // A second rebuild over a filled index must give the same two ids, with nothing lost.
    createCreatorIdeaSearchIndex(db.db(), {.rebuild = true, .compileOptions = GetParam().compileOptions});
    EXPECT_EQ(search(QStringLiteral("esk*")), (std::vector<qint64>{first, second}));
}

// The library case holds only if the linked SQLite has FTS5. The fts3only case reports its option
// in lower case and must still end in an fts4 declaration. Case names become part of the test
// names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modules, CreatorIdeaSearch,
    ::testing::Values(ModuleCase{"library", {}, "using fts5"},
                      ModuleCase{"fts4", reporting(names({"COMPILER=gcc", "ENABLE_FTS4"})), "using fts4"},
                      ModuleCase{"fts3only", reporting(names({"enable_fts3"})), "using fts4"}),
    [](const ::testing::TestParamInfo<ModuleCase> &info) { return std::string(info.param.name); });

// Gives the tests without a parameter their own suite, as GoogleTest does not let TEST_F and
// TEST_P share one. GetParam() must not be called in them.
class CreatorIdeaSearchIndexLifecycle : public CreatorIdeaSearch {};

TEST_F(CreatorIdeaSearchIndexLifecycle, WithoutAnyModuleThereIsNoIndexAndNoTrigger)
{
    const QStringList before = db.master();
    createCreatorIdeaSearchIndex(db.db(), {.rebuild = true, .compileOptions = reporting(names({"ENABLE_RTREE"}))});
    EXPECT_EQ(db.master(), before);
    // The insert must still succeed; a trigger left behind would write to an index table that does
    // not exist and make it fail.
    addIdea(QStringLiteral("Yazılır, dizinlenmez"));
}

TEST_F(CreatorIdeaSearchIndexLifecycle, FailureWhileCreatingLeavesNoIndexBehind)
{
    db.run(QStringLiteral("DROP TABLE creator_content_ideas"));
    db.run(QStringLiteral("CREATE TABLE creator_content_ideas (id INTEGER PRIMARY KEY, name TEXT)"));
    // Filling the index reads a column the ideas table lacks, so creation fails half way.
    createCreatorIdeaSearchIndex(db.db(), {.rebuild = true});
    // The pattern also covers the module's shadow tables and the triggers, whose names begin with
    // the index's name.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'creator_content_ideas_fts%'")),
              0);
}

TEST_F(CreatorIdeaSearchIndexLifecycle, RepairReplacesAnUnreadableIndexWithAFilledOne)
{
    const qint64 idea = addIdea(QStringLiteral("Kurgu notları"));
    // Declared in fts4 but over a column the ideas table does not have: readable by no library.
    db.run(QStringLiteral("CREATE VIRTUAL TABLE creator_content_ideas_fts USING fts4(heading, "
                          "content='creator_content_ideas')"));
    const SqliteCompileOptions fts4Only = reporting(names({"ENABLE_FTS4"}));
    repairCreatorIdeaSearchIndexForRuntime(db.db(), fts4Only);
    EXPECT_TRUE(declaration().contains(QStringLiteral("using fts4(title"))) << declaration().toStdString();
    EXPECT_EQ(search(QStringLiteral("kurg*")), std::vector<qint64>{idea});
    EXPECT_TRUE(db.exists(QStringLiteral("trigger"), QStringLiteral("creator_content_ideas_fts_au")));

    const QStringList master = db.master();
    // This call uses the library's own options, for which a new index would be fts5 according to
    // the library case above. The fts4 index is readable, so it is kept.
    repairCreatorIdeaSearchIndexForRuntime(db.db());
    EXPECT_EQ(db.master(), master);
}

TEST_F(CreatorIdeaSearchIndexLifecycle, IndexesOfAnotherFormAreNeverTouched)
{
    // An rtree table holds the index's name here. Neither a rebuild nor a repair may drop or
    // replace it.
    db.run(QStringLiteral("CREATE VIRTUAL TABLE creator_content_ideas_fts USING rtree(id, minx, maxx)"));
    const QStringList master = db.master();
    createCreatorIdeaSearchIndex(db.db(), {.rebuild = true});
    repairCreatorIdeaSearchIndexForRuntime(db.db());
    EXPECT_EQ(db.master(), master);
}

} // namespace
} // namespace orvel
