/*
 * Lays unsaved table drafts back over a column's rows and then works out the stored tasks that the
 * recovered rows are based on. A draft carries its source row and the whole column as it was when
 * drafted, so a row deleted since can be put back between its old neighbours. The rows from that
 * first step go into the second, together with the persisted tasks and the identities remembered
 * from earlier ones. Where a place or an identity is not certain, both steps throw a StateError,
 * and the tests compare its message.
 */
#include "editor/session/creator_session_recovery_rows.h"

#include "core/errors/errors.h"
#include "editor/session/creator_document_test_store.h"
#include "editor/tables/editor_pending_table_draft.h"
#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Rows and tasks share this moment because it is part of a task's identity. It stands above the
// row constants, whose initializers read it; within one file these run from top to bottom.
const Instant kRowsCreated = testing::documentCreatedAt();

// A table of a single cell. Text and table id vary separately: "eski" and "yeni" under "t1" are
// two contents of one table, while "t2" is another table.
DocumentTable cellTable(const QString &text, const QString &id = u"t1"_s)
{
    return DocumentTable(id, {u"c1"_s}, {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"x1"_s, text)})});
}

// The local key and the stored id are set apart from each other, so a case can keep a row's key
// and change its id. No id means that the row was never stored.
EditorRow recoveryRow(int key, std::optional<qint64> id, const QString &title, int depth = 0,
                      std::optional<DocumentTable> table = std::nullopt)
{
    return EditorRow(EditorRowFields{
        .localKey = key, .id = id, .depth = depth, .title = title, .createdAt = kRowsCreated, .table = std::move(table)});
}

// The column when the draft was made: "Giriş", "Üst" with the table row "Tablo" under it, "Son".
const EditorRow kIntro = recoveryRow(1, 1, u"Giriş"_s);
const EditorRow kParent = recoveryRow(2, 2, u"Üst"_s);
const EditorRow kTableRow = recoveryRow(3, 3, u"Tablo"_s, 1, cellTable(u"eski"_s));
const EditorRow kEnd = recoveryRow(4, 4, u"Son"_s);

// Drafts the change from "eski" to "yeni" in cell "x1", with the caret at 4, behind the last
// letter. The source row must hold a table, since it is dereferenced unchecked.
EditorPendingTableDraftHandle draftOn(const EditorRow &source, const EditorRowList &sourceRows)
{
    return std::make_shared<EditorPendingTableDraft>(
        u"x1"_s, std::make_shared<const DocumentTable>(*source.table()), source, sourceRows, cellTable(u"yeni"_s),
        EditorEditingValue{.text = u"yeni"_s, .selection = EditorTextSelection::collapsed(4)});
}

// Puts depth, title and first cell into one string, so a comparison also catches a wrong parent
// level or an old table: a row at depth 1 reads ">Tablo [yeni]". A table must have at least one
// row with one cell.
QStringList describe(const EditorRowList &rows)
{
    QStringList described;
    for (const EditorRow &row : rows) {
        QString text = QString(row.depth(), u'>') + row.title();
        if (row.table())
            text += u" ["_s + row.table()->rows().front().cells().front().text() + u']';
        described << text;
    }
    return described;
}

CreatorRecoveryIdentities identitiesOf(const QList<CreatorIdeaTask> &tasks)
{
    CreatorRecoveryIdentities identities;
    identities.remember(tasks);
    return identities;
}

CreatorIdeaTask storedTask(qint64 id) { return testing::ideaTask(id, u"kayıtlı"_s); }

struct RowsCase {
    const char *name;
    EditorRowList current;
    QStringList expected; // empty with `error` set when refused
    // Null means that the rows are accepted.
    const char16_t *error = nullptr;
};

TEST(CreatorSessionRecoveryRows, LaysTheDraftOverTheRowOrBringsItBackBetweenItsNeighbours)
{
    const EditorRowList source{kIntro, kParent, kTableRow, kEnd};
    // The draft is the same in each case; only the surviving rows differ. With "Giriş" and "Son"
    // left, the deleted rows go between them, and with "Giriş" alone they go after it. With "Son"
    // before "Giriş" no place lies after the one and before the other, so the draft is refused. A
    // blank placeholder gives way to "Üst" and "Tablo", which shows that a deleted parent returns
    // with its table but deleted siblings do not.
    const RowsCase cases[] = {
        {"the row is still there: only its table changes", {kIntro, kParent, kTableRow.copyWith({.title = u"Tablo 2"_s}), kEnd},
         {u"Giriş"_s, u"Üst"_s, u">Tablo 2 [yeni]"_s, u"Son"_s}},
        {"the row was saved since it was drafted",
         {kIntro, kParent, kTableRow.copyWith({.id = 3}), kEnd}, {u"Giriş"_s, u"Üst"_s, u">Tablo [yeni]"_s, u"Son"_s}},
        {"the row and its parent were deleted", {kIntro, kEnd},
         {u"Giriş"_s, u"Üst"_s, u">Tablo [yeni]"_s, u"Son"_s}},
        {"only the first neighbour is left", {kIntro}, {u"Giriş"_s, u"Üst"_s, u">Tablo [yeni]"_s}},
        {"the column holds only its blank placeholder", {recoveryRow(9, std::nullopt, QString())},
         {u"Üst"_s, u">Tablo [yeni]"_s}},
        {"the column holds only rows the draft never saw", {recoveryRow(9, 9, u"Başka"_s)}, {},
         u"Tablo taslağı için güvenli kaynak çapası bulunamadı."},
        {"the neighbours swapped places", {kEnd, kIntro}, {}, u"Tablo taslağı kaynak sıralama çapaları arasında taşındı."},
        {"the row now holds another table",
         {kIntro, kParent, kTableRow.copyWith({.table = cellTable(u"eski"_s, u"t2"_s)}), kEnd}, {},
         u"Tablo taslağı artık aynı kaynak satıra bağlı değil."},
        {"the surviving parent is another block now", {kIntro, recoveryRow(2, 7, u"Üst"_s), kEnd}, {},
         u"Tablo taslağının kaynak üst maddesi farklı bir sıraya taşındı."},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(describe(creatorRecoveryRows(c.current, {draftOn(kTableRow, source)})), c.expected);
            // Reached only when no exception was thrown, so it fails a case that should have been
            // refused.
            EXPECT_EQ(c.error, nullptr) << "placed";
        } catch (const StateError &error) {
            // An unexpected refusal shows its own message here before the null pointer could be
            // read below.
            ASSERT_NE(c.error, nullptr) << error.message().toStdString();
            EXPECT_EQ(error.message(), QString::fromUtf16(c.error));
        }
    }
}

TEST(CreatorSessionRecoveryRows, TwoDraftsUnderOneDeletedParentBringItBackOnce)
{
    // A second table row under the same parent, with its own key, id and table id, so that the two
    // drafts cannot be taken for one another.
    const EditorRow second = recoveryRow(5, 5, u"Tablo 2"_s, 1, cellTable(u"eski"_s, u"t5"_s));
    const EditorRowList source{kIntro, kParent, kTableRow, second, kEnd};
    auto secondDraft = std::make_shared<EditorPendingTableDraft>(
        u"x1"_s, std::make_shared<const DocumentTable>(*second.table()), second, source,
        cellTable(u"yeni"_s, u"t5"_s), EditorEditingValue{.text = u"yeni"_s});
    // The first draft brings back "Üst" and "Tablo". The second must find that parent among the
    // recovered rows and go in behind "Tablo"; working from the original two rows would add "Üst"
    // twice.
    EXPECT_EQ(describe(creatorRecoveryRows({kIntro, kEnd}, {draftOn(kTableRow, source), secondDraft})),
              (QStringList{u"Giriş"_s, u"Üst"_s, u">Tablo [yeni]"_s, u">Tablo 2 [yeni]"_s, u"Son"_s}));
}

TEST(CreatorSessionRecoveryRows, WithoutDraftsTheRowsAreTheControllersOrNone)
{
    const EditorRowList rows{kIntro, kEnd};
    EXPECT_EQ(creatorRecoveryRows(rows, {}), rows);
    // A single blank row without an id is the placeholder of an empty column and counts as no rows
    // at all.
    EXPECT_TRUE(creatorRecoveryRows({recoveryRow(1, std::nullopt, QString())}, {}).isEmpty());
    const QList<CreatorIdeaTask> persisted{storedTask(1), storedTask(4)};
    EXPECT_EQ(testing::titlesOf(creatorRecoveryPersistedTasks(rows, {}, persisted, identitiesOf(persisted))),
              testing::titlesOf(persisted));
}

TEST(CreatorSessionRecoveryRows, DeletedRowsGetPlaceholderTasksFromTheRememberedIdentities)
{
    const EditorRowList source{kIntro, kParent, kTableRow, kEnd};
    const QList<EditorPendingTableDraftHandle> drafts{draftOn(kTableRow, source)};
    // The recovered rows include ids 2 and 3 again, which the persisted list below no longer has.
    const EditorRowList recovered = creatorRecoveryRows({kIntro, kEnd}, drafts);
    const QList<CreatorIdeaTask> persisted{storedTask(1), storedTask(4)};
    // The four tasks as they were known before the deletion; the sync ids of the two missing ones
    // can come only from here.
    const QList<CreatorIdeaTask> seen{storedTask(1), storedTask(2), storedTask(3), storedTask(4)};

    const QList<CreatorIdeaTask> tasks = creatorRecoveryPersistedTasks(recovered, drafts, persisted, identitiesOf(seen));
    ASSERT_EQ(tasks.size(), 4);
    // The persisted tasks 1 and 4 come first, and the placeholders follow in row order: parent 2,
    // then table row 3.
    EXPECT_EQ(tasks[2].id(), std::optional<qint64>(2));
    EXPECT_EQ(tasks[2].syncId(), std::optional(u"s2"_s));
    EXPECT_EQ(tasks[3].id(), std::optional<qint64>(3));
    // The remembered task was titled "kayıtlı". A placeholder takes over the identity and not the
    // title.
    EXPECT_EQ(tasks[3].title(), QString());

    struct IdentityFault {
        const char *name;
        QList<CreatorIdeaTask> persisted;
        CreatorRecoveryIdentities identities;
        const char16_t *error;
    };
    // Remembering a second sync id for id 3, after "s3", raises no error here. The contradiction
    // counts once a recovered row needs that id.
    CreatorRecoveryIdentities ambiguous = identitiesOf(seen);
    ambiguous.remember({CreatorIdeaTask(CreatorIdeaTaskFields{
        .id = 3, .syncId = u"başka"_s, .ideaId = 7, .createdAt = kRowsCreated})});
    // Each fault spoils one input. The owner, for instance, can be read from neither source when
    // both are empty, and the task with id 2 differs from its row by one second of creation time.
    const IdentityFault faults[] = {
        {"a deleted task never seen", persisted, identitiesOf(persisted),
         u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı."},
        {"no owner known", {}, CreatorRecoveryIdentities{}, u"Kurtarma belgesinin sahibi doğrulanamadı."},
        {"a stored task of that id was made at another moment",
         {storedTask(1), storedTask(4), CreatorIdeaTask(CreatorIdeaTaskFields{
                                                        .id = 2, .ideaId = 7, .createdAt = kRowsCreated.addSeconds(1)})},
         identitiesOf(seen), u"Kurtarma maddesinin kalıcı kimliği değişti."},
        {"two persisted tasks share an id", {storedTask(1), storedTask(1)}, identitiesOf(seen),
         u"Kurtarma belgesinin madde kimlikleri doğrulanamadı."},
        {"the drafted row's identity was seen with two sync ids", persisted, ambiguous,
         u"Kurtarma maddesinin kalıcı kimliği belirsiz."},
    };
    for (const IdentityFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        try {
            creatorRecoveryPersistedTasks(recovered, drafts, fault.persisted, fault.identities);
            // This marks the case as failed without leaving the loop, so the remaining faults are
            // still tried.
            ADD_FAILURE() << "accepted";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf16(fault.error));
        }
    }
}

} // namespace
} // namespace orvel
