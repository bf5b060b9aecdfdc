/*
 * Reads creator ideas with their tasks, platforms, devices and tracked time and assembles them
 * into the records callers receive. Each load runs its statements inside one database read
 * callback, where rows become domain records through fromDatabaseMap. The workspace load settles
 * its set of ideas first and then drives the per-idea queries from those ids, in slices. Title
 * search compares folded text in C++ instead of in SQL. Sort orders shared by several statements
 * come from creator_sql, so a change there reaches all of them.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "data/repositories/creator_platform_totals.h"
#include "data/repositories/creator_sql.h"
#include "data/repositories/sql_id_chunks.h"
#include "data/repositories/sqlite_creator_production_stage_repository.h"
#include "domain/models/row_codec.h"

#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMaxSearchTerms = 12;

template <class Record>
std::vector<Record> recordsOf(const std::vector<SqlRow> &rows)
{
    std::vector<Record> records;
    records.reserve(rows.size());
    for (const SqlRow &row : rows)
        records.push_back(Record::fromDatabaseMap(row));
    return records;
}

// Full idea rows pass through here on their way to records, because the stage names have to be
// added to the rows before fromDatabaseMap reads them.
std::vector<CreatorContentIdea> ideasOf(SqlConnection &db, std::vector<SqlRow> rows)
{
    return recordsOf<CreatorContentIdea>(SqliteCreatorProductionStageRepository::withStageNames(db, std::move(rows)));
}

std::vector<CreatorDevice> readDevices(SqlConnection &db)
{
    // Only device columns are selected; the category is joined for the ordering. The left join
    // keeps devices that have no category in the list.
    static const QString sql = u"SELECT d.* FROM creator_devices d "
                               "LEFT JOIN creator_device_categories c ON c.id = d.category_id ORDER BY "_s
        + creator_sql::deviceOrder();
    return recordsOf<CreatorDevice>(db.query(sql));
}

std::vector<CreatorDeviceCategory> readCategories(SqlConnection &db)
{
    static const QString sql = u"SELECT * FROM creator_device_categories ORDER BY "_s + creator_sql::categoryOrder();
    return recordsOf<CreatorDeviceCategory>(db.query(sql));
}

std::vector<CreatorPlatform> readPlatforms(SqlConnection &db)
{
    return recordsOf<CreatorPlatform>(
        db.query(u"SELECT * FROM creator_platforms ORDER BY "_s + creator_sql::platformOrder()));
}

// The words of a text as the search compares them: folded the Turkish way (İ to i, I to ı,
// then lower case), as the program's other searches fold, and split at whatever is neither a
// letter, a mark nor a digit.
QStringList searchWordsOf(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar unit : foldTurkish(text)) {
        if (unit.isLetterOrNumber() || unit.isMark()) {
            word += unit;
            continue;
        }
        // The exchange hands over the finished word and leaves an empty one to start the next.
        // Several separators in a row add nothing: "Kamera - 2" gives "kamera" and "2".
        if (!word.isEmpty())
            words << std::exchange(word, QString());
    }
    // Text that ends in a word has no separator after it to close that word.
    if (!word.isEmpty())
        words << word;
    return words;
}

// Whether every term begins one of the title's words.
bool startsWordsOf(const QString &title, const QStringList &terms)
{
    const QStringList words = searchWordsOf(title);
    // The order of the terms does not matter: "vid kam" finds "Kamera videosu". An empty list of
    // terms would match every title, so the caller checks for that first.
    return std::ranges::all_of(terms, [&](const QString &term) {
        return std::ranges::any_of(words, [&](const QString &word) { return word.startsWith(term); });
    });
}

// The LIKE pattern "%text%" over folded text: the user's % and _ stay wildcards.
QRegularExpression foldedLikePattern(const QString &text)
{
    QString pattern;
    // Characters other than the two wildcards are escaped, so "a.b%" becomes "a\.b.*" and its dot
    // matches only a dot. The titles must be folded the same way before they are matched.
    for (const QChar unit : foldTurkish(text)) {
        if (unit == u'%')
            pattern += u".*"_s;
        else if (unit == u'_')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(unit));
    }
    // The pattern has no anchors, which stands in for the outer percent signs. The option lets a
    // wildcard run across line breaks, as it does in LIKE.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// The live ideas, newest first, whose title `matches`, at most `limit` of them. The titles are
// compared here because the index's tokenizer and SQLite's NOCASE do not fold Turkish letters.
std::vector<CreatorContentIdea> ideasWhoseTitle(SqlConnection &db, qint64 limit,
                                                const std::function<bool(const QString &)> &matches)
{
    // Works in two passes: ids and titles are scanned to choose the matches, then full rows are
    // read for the chosen ids alone.
    std::vector<qint64> found;
    for (const SqlRow &row : db.query(u"SELECT id, title FROM creator_content_ideas WHERE is_deleted = 0 ORDER BY "_s
                                      + creator_sql::ideaOrder())) {
        // Tested before the match, so a limit of zero or less finds nothing.
        if (qint64(found.size()) >= limit)
            break;
        if (matches(row.text(u"title"_s)))
            found.push_back(row.integer(u"id"_s));
    }
    // The rows of an IN list come back in no promised order, so they are kept by id and put back
    // into the order of `found` below.
    std::map<qint64, SqlRow> rows;
    forEachIdChunk(found, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
        for (SqlRow &row : db.query(u"SELECT * FROM creator_content_ideas WHERE id IN ("_s + placeholders + u')', values))
            rows.emplace(row.integer(u"id"_s), std::move(row));
    });
    std::vector<SqlRow> ordered;
    ordered.reserve(found.size());
    // `at` throws if an id has no row; both statements run in the same read callback.
    for (const qint64 id : found)
        ordered.push_back(std::move(rows.at(id)));
    return ideasOf(db, std::move(ordered));
}

// SQLite's SUM gives NULL when it has no non-null value to add, which counts here as no time.
qint64 sumOrZero(const SqlValue &value) { return value.isNull() ? 0 : value.toInteger(); }

// Runs "<head><one ? per id>)<tail>" over the ids in slices that stay within SQLite's limit
// of bound variables, handing every row to `take`; nothing runs for no ids.
template <class Take>
void eachRowForIds(SqlConnection &db, const std::vector<qint64> &ids, const QString &head, const QString &tail,
                   Take &&take)
{
    // An ORDER BY or GROUP BY in the tail works within one slice only. Grouping stays right when a
    // group's rows all belong to one id of the list; an order over the whole result has to be made
    // by the caller.
    forEachIdChunk(ids, [&](const QString &marks, const std::vector<SqlValue> &values) {
        for (const SqlRow &row : db.query(head + marks + u")"_s + tail, values))
            take(row);
    });
}

// Newest first, as the idea order of the statements has it, across rows read in slices.
void sortIdeaRows(std::vector<SqlRow> &rows)
{
    // created_at is compared as text, which follows time as long as the stored values share one
    // format. Ideas created at the same instant fall back to the id: 9 comes before 7.
    std::stable_sort(rows.begin(), rows.end(), [](const SqlRow &a, const SqlRow &b) {
        const QString aCreated = a.text(u"created_at"_s);
        const QString bCreated = b.text(u"created_at"_s);
        if (aCreated != bCreated)
            return aCreated > bCreated;
        return a.integer(u"id"_s) > b.integer(u"id"_s);
    });
}

} // namespace

SqliteCreatorRepository::SqliteCreatorRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

CreatorWorkspace SqliteCreatorRepository::loadWorkspace(const CreatorWorkspaceRequest &request)
{
    // An absent limit means no limit, so zero is refused instead of being taken for one.
    if (request.activeIdeaLimit && *request.activeIdeaLimit <= 0)
        throw ArgumentError(u"must be positive"_s, u"activeIdeaLimit"_s, QString::number(*request.activeIdeaLimit));
    if (request.activeIdeaLimit && request.ideaIds)
        throw ArgumentError(u"activeIdeaLimit and ideaIds cannot be used together."_s);
    // Taken once, so the day bounds below all come from the same instant.
    const Instant now = _now();
    return _database.read([&](SqlConnection &db) {
        CreatorWorkspaceFields f;
        f.devices = readDevices(db);
        f.deviceCategories = readCategories(db);
        f.platforms = readPlatforms(db);

        std::vector<SqlRow> ideaRows;
        // The ideas come from one of three scopes: the ids asked for, the newest up to a limit, or
        // every live idea.
        if (request.ideaIds) {
            const std::vector<qint64> ids(request.ideaIds->begin(), request.ideaIds->end());
            // An id that is unknown or archived gives no row and so drops out of the later
            // queries, which use the ids actually loaded.
            eachRowForIds(db, ids, u"SELECT * FROM creator_content_ideas WHERE is_deleted = 0 AND id IN ("_s, {},
                          [&](const SqlRow &row) { ideaRows.push_back(row); });
            // The ids may span several slices, so the order is made here over all the rows.
            sortIdeaRows(ideaRows);
        } else if (request.activeIdeaLimit) {
            // Asks for one row more than wanted to learn whether others follow: a limit of 20
            // reads up to 21, and a 21st row sets hasMoreIdeas and is then cut off.
            ideaRows = db.query(u"SELECT * FROM creator_content_ideas WHERE is_deleted = 0 ORDER BY "_s
                                    + creator_sql::ideaOrder() + u" LIMIT ?"_s,
                                {*request.activeIdeaLimit + 1});
            f.hasMoreIdeas = qint64(ideaRows.size()) > *request.activeIdeaLimit;
            if (f.hasMoreIdeas)
                ideaRows.resize(std::size_t(*request.activeIdeaLimit));
        } else {
            ideaRows = db.query(u"SELECT * FROM creator_content_ideas WHERE is_deleted = 0 ORDER BY "_s
                                + creator_sql::ideaOrder());
        }
        f.ideas = ideasOf(db, std::move(ideaRows));
        std::vector<qint64> loadedIds;
        for (const CreatorContentIdea &idea : f.ideas)
            loadedIds.push_back(*idea.id());

        if (request.includeTasks) {
            // Each idea's blocks come in one slice, so their order holds across slices.
            static const QString order = u" ORDER BY idea_id ASC, parent_id ASC, "_s + creator_sql::blockOrder();
            eachRowForIds(db, loadedIds, u"SELECT * FROM creator_idea_tasks WHERE idea_id IN ("_s, order,
                          [&](const SqlRow &row) {
                              CreatorIdeaTask block = CreatorIdeaTask::fromDatabaseMap(row);
                              // An idea without tasks gets no entry in the map.
                              f.tasksByIdea[block.ideaId()].push_back(std::move(block));
                          });
        }

        const QDate today = now.date();
        // The day is bounded by local midnights, written as UTC text for comparison with the
        // stored times. At UTC+3, 5 May starts at 21:00 UTC on 4 May. Adding a day to the date,
        // not 24 hours to the time, keeps the second bound at midnight when the clocks change.
        const QString startOfToday = localMidnight(today).toUtc().toIsoString();
        const QString startOfTomorrow = localMidnight(today.addDays(1)).toUtc().toIsoString();
        // A statement on a table that does not exist fails, so its presence is checked first;
        // without it the platform entry fields keep their initial values.
        const bool hasPlatformEntries =
            !db.query(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'platform_time_entries' LIMIT 1"_s)
                 .empty();
        if (hasPlatformEntries) {
            // The test is for overlap with today, so an entry running from 23:50 yesterday to
            // 00:10 today is included.
            if (request.includeTodayEntries)
                f.todayPlatformTimeEntries = recordsOf<PlatformTimeEntry>(
                    db.query(u"SELECT * FROM platform_time_entries WHERE ended_at >= ? AND started_at < ? "
                             "ORDER BY started_at ASC, id ASC"_s,
                             {startOfToday, startOfTomorrow}));
            // These sums cover all recorded time, not just today, and are loaded whether or not
            // today's entries were asked for.
            for (const SqlRow &row : db.query(u"SELECT platform_id, SUM(duration_seconds) AS total_seconds, "
                                              "COUNT(*) AS entry_count FROM platform_time_entries "
                                              "GROUP BY platform_id"_s)) {
                const SqlValue &platform = row.value(u"platform_id"_s);
                // Entries without a platform form one group with a NULL key, which has no place in
                // maps keyed by platform id.
                if (platform.isNull())
                    continue;
                f.directPlatformSeconds[platform.toInteger()] = sumOrZero(row.value(u"total_seconds"_s));
                f.directPlatformEntryCounts[platform.toInteger()] = row.integer(u"entry_count"_s);
            }
        }
        if (request.includeTodayEntries)
            f.todayTimeEntries = recordsOf<CreatorTimeEntry>(
                db.query(u"SELECT * FROM creator_time_entries WHERE ended_at >= ? ORDER BY "_s
                             + creator_sql::timeEntryOrder(),
                         {startOfToday}));

        // Each idea id falls into a single slice, so its SUM and MAX cover all of its entries. An
        // idea with no entries has no row and gets no key in either map.
        eachRowForIds(db, loadedIds,
                      u"SELECT idea_id, SUM(duration_seconds) AS total_seconds, MAX(ended_at) AS last_activity "
                      "FROM creator_time_entries WHERE idea_id IN ("_s,
                      u" GROUP BY idea_id"_s, [&](const SqlRow &row) {
                          const qint64 ideaId = row.integer(u"idea_id"_s);
                          f.ideaSeconds[ideaId] = sumOrZero(row.value(u"total_seconds"_s));
                          if (const std::optional<Instant> last = readOptionalInstant(row, u"last_activity"_s))
                              f.ideaLastActivity[ideaId] = *last;
                      });
        // target_id is taken as a task id only where target_type is 'task'. The inner join drops
        // entries whose task row no longer exists and limits the rest to tasks of the loaded
        // ideas.
        if (request.includeTasks)
            eachRowForIds(db, loadedIds,
                          u"SELECT e.target_id AS target_id, SUM(e.duration_seconds) AS total_seconds "
                          "FROM creator_time_entries e INNER JOIN creator_idea_tasks t ON t.id = e.target_id "
                          "WHERE e.target_type = 'task' AND t.idea_id IN ("_s,
                          u" GROUP BY e.target_id"_s, [&](const SqlRow &row) {
                              f.taskSeconds[row.integer(u"target_id"_s)] = sumOrZero(row.value(u"total_seconds"_s));
                          });

        // The order of steps matters: all rows are added first, the ideas that still need a
        // platform are then asked for, their time is distributed over their linked platforms, and
        // only then are the results written to the fields.
        CreatorPlatformTotals totals;
        const auto addTotals = [&](const SqlRow &row) {
            // An entry total with no attributions stored is read as an empty JSON list.
            totals.addRow(row.integer(u"idea_id"_s), readTextOr(row, u"platform_attributions"_s, u"[]"_s),
                          row.integer(u"total_seconds"_s), row.integer(u"entry_count"_s));
        };
        static const QString totalsSql = u"SELECT idea_id, platform_attributions, total_seconds, entry_count "
                                         "FROM creator_platform_entry_totals"_s;
        // An unscoped load counts the time of every idea, archived ones included.
        if (request.activeIdeaLimit || request.ideaIds)
            eachRowForIds(db, loadedIds, totalsSql + u" WHERE idea_id IN ("_s, {}, addTotals);
        else
            for (const SqlRow &row : db.query(totalsSql))
                addTotals(row);
        std::map<qint64, std::vector<qint64>> platformsByIdea;
        // Uses the ids from the totals, not the loaded ones, because an unscoped load also counts
        // archived ideas. Ordering by platform id gives the distribution each idea's platforms in
        // a fixed order.
        eachRowForIds(db, totals.platformlessIdeaIds(),
                      u"SELECT idea_id, platform_id FROM creator_platform_ideas WHERE idea_id IN ("_s,
                      u" ORDER BY idea_id ASC, platform_id ASC"_s, [&](const SqlRow &row) {
                          platformsByIdea[row.integer(u"idea_id"_s)].push_back(row.integer(u"platform_id"_s));
                      });
        totals.distributePlatformless(platformsByIdea);
        totals.writeTo(f);
        f.platformTotalsLoaded = true;

        // Read without an id filter, since devices and platforms are loaded in full for every
        // scope.
        for (const SqlRow &row : db.query(u"SELECT platform_id, device_id FROM creator_platform_devices"_s))
            f.deviceIdsByPlatform[row.integer(u"platform_id"_s)].insert(row.integer(u"device_id"_s));
        // Each link row fills both directions, so the two maps always agree with each other.
        eachRowForIds(db, loadedIds, u"SELECT platform_id, idea_id FROM creator_platform_ideas WHERE idea_id IN ("_s,
                      {}, [&](const SqlRow &row) {
                          f.ideaIdsByPlatform[row.integer(u"platform_id"_s)].insert(row.integer(u"idea_id"_s));
                          f.platformIdsByIdea[row.integer(u"idea_id"_s)].insert(row.integer(u"platform_id"_s));
                      });
        eachRowForIds(db, loadedIds, u"SELECT device_id, idea_id FROM creator_device_ideas WHERE idea_id IN ("_s, {},
                      [&](const SqlRow &row) {
                          f.ideaIdsByDevice[row.integer(u"device_id"_s)].insert(row.integer(u"idea_id"_s));
                          f.deviceIdsByIdea[row.integer(u"idea_id"_s)].insert(row.integer(u"device_id"_s));
                      });
        return CreatorWorkspace(std::move(f));
    });
}

CreatorIdeaDetail SqliteCreatorRepository::loadIdeaDetail(qint64 ideaId)
{
    // SQLite sorts NULL first in ascending order, so blocks without a parent come before those
    // that have one.
    static const QString blocks =
        u"SELECT * FROM creator_idea_tasks WHERE idea_id = ? ORDER BY parent_id ASC, "_s + creator_sql::blockOrder();
    return _database.read([&](SqlConnection &db) {
        // The idea itself is not looked up: an unknown id gives empty lists and zero seconds, and
        // an archived idea is read like a live one.
        CreatorIdeaDetail detail;
        detail.tasks = recordsOf<CreatorIdeaTask>(db.query(blocks, {ideaId}));
        detail.platforms = recordsOf<CreatorPlatform>(
            db.query(u"SELECT p.* FROM creator_platforms p JOIN creator_platform_ideas l ON l.platform_id = p.id "
                     "WHERE l.idea_id = ? ORDER BY p.name COLLATE NOCASE ASC, p.id ASC"_s,
                     {ideaId}));
        // An aggregate without GROUP BY returns exactly one row even when nothing matches, so
        // front() has a row to read, and COALESCE makes its total 0.
        detail.trackedSeconds =
            db.query(u"SELECT COALESCE(SUM(duration_seconds), 0) AS total FROM creator_time_entries WHERE idea_id = ?"_s,
                     {ideaId})
                .front()
                .integer(u"total"_s);
        return detail;
    });
}

CreatorInventory SqliteCreatorRepository::loadInventory()
{
    return _database.read([](SqlConnection &db) { return CreatorInventory{readDevices(db), readCategories(db)}; });
}

CreatorArchivedIdeaPage SqliteCreatorRepository::listArchivedIdeas(qint64 limit, qint64 offset)
{
    if (limit <= 0)
        throw ArgumentError(u"must be positive"_s, u"limit"_s, QString::number(limit));
    return _database.read([&](SqlConnection &db) {
        CreatorArchivedIdeaPage page;
        // Counts the whole archive, independent of limit and offset.
        page.archivedCount =
            db.query(u"SELECT COUNT(*) AS n FROM creator_content_ideas WHERE is_deleted = 1"_s).front().integer(u"n"_s);
        // Reads one row past the page, as the workspace load does, to find out whether another
        // page follows.
        std::vector<SqlRow> rows =
            db.query(u"SELECT * FROM creator_content_ideas WHERE is_deleted = 1 ORDER BY "_s + creator_sql::ideaOrder()
                         + u" LIMIT ? OFFSET ?"_s,
                     {limit + 1, offset});
        page.hasMore = qint64(rows.size()) > limit;
        if (page.hasMore)
            rows.resize(std::size_t(limit));
        page.ideas = ideasOf(db, std::move(rows));
        // An offset past the last archived idea ends here, with the count still filled in.
        if (page.ideas.empty())
            return page;
        std::vector<qint64> ids;
        for (const CreatorContentIdea &idea : page.ideas)
            ids.push_back(*idea.id());
        // Archived ideas with no time entries get no key in secondsByIdea.
        eachRowForIds(db, ids,
                      u"SELECT idea_id, COALESCE(SUM(duration_seconds), 0) AS total FROM creator_time_entries "
                      "WHERE idea_id IN ("_s,
                      u" GROUP BY idea_id"_s,
                      [&](const SqlRow &row) { page.secondsByIdea[row.integer(u"idea_id"_s)] = row.integer(u"total"_s); });
        return page;
    });
}

std::vector<CreatorContentIdea> SqliteCreatorRepository::searchIdeas(const QString &query, qint64 limit)
{
    const QString trimmed = trimUnicode(query);
    // A blank query finds nothing; left to the pattern below, an empty text would match every
    // title.
    if (trimmed.isEmpty())
        return {};
    // Words after the twelfth are ignored, so a longer query is matched on its beginning.
    const QStringList terms = searchWordsOf(trimmed).mid(0, kMaxSearchTerms);
    return _database.read([&](SqlConnection &db) {
        // The index table is only checked for existence, which selects the matching rule; the
        // titles are compared in C++ either way. For "mer", the word rule passes over "Kamera"
        // because no word begins that way, while the pattern rule finds it.
        const bool indexed = !db.query(u"SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                       "AND name = 'creator_content_ideas_fts'"_s)
                                  .empty();
        // Where the index is, its prefix search of the first twelve words is kept; without it
        // (or without a word to search) the title holds the text, the user's % and _ as wildcards.
        if (indexed && !terms.isEmpty())
            return ideasWhoseTitle(db, limit, [&](const QString &title) { return startsWordsOf(title, terms); });
        // Also reached with the index present when the query holds no letter, mark or digit, such
        // as "!?".
        const QRegularExpression pattern = foldedLikePattern(trimmed);
        return ideasWhoseTitle(db, limit, [&](const QString &title) { return pattern.match(foldTurkish(title)).hasMatch(); });
    });
}

std::vector<CreatorPlatform> SqliteCreatorRepository::listPlatforms()
{
    return _database.read([](SqlConnection &db) { return readPlatforms(db); });
}

std::vector<CreatorPlatformGoal> SqliteCreatorRepository::listPlatformGoals()
{
    return _database.read([](SqlConnection &db) {
        return recordsOf<CreatorPlatformGoal>(db.query(
            u"SELECT * FROM creator_platform_goals ORDER BY platform_id ASC, name COLLATE NOCASE ASC, id ASC"_s));
    });
}

std::vector<CreatorPlatformGoalProgress> SqliteCreatorRepository::listPlatformGoalProgress(const Instant &now)
{
    const CreatorGoalPeriodBounds week = creatorGoalPeriodBounds(CreatorPlatformGoalPeriod::weekly, now);
    const CreatorGoalPeriodBounds month = creatorGoalPeriodBounds(CreatorPlatformGoalPeriod::monthly, now);
    // The periods are compared as date keys, from the start day up to but not including the end
    // day, which belongs to the next period.
    const QString weekStart = dateKey(week.start);
    const QString monthStart = dateKey(month.start);
    // Each sum has its own subquery because joining both tables to the goals would multiply their
    // rows and inflate the totals. Every CASE takes its weekly value first and its monthly one
    // second, so the six bound values must keep that order: event start, completion start,
    // completion end.
    static const QString sql = u"SELECT g.*, "
                               "COALESCE((SELECT SUM(e.delta) FROM creator_platform_goal_progress_events e "
                               "WHERE e.goal_id = g.id AND e.period_start = "
                               "CASE WHEN g.period = 'weekly' THEN ? ELSE ? END), 0) AS event_manual_progress, "
                               "COALESCE((SELECT SUM(rc.completion_count) FROM routine_completions rc "
                               "WHERE rc.routine_id = g.routine_id "
                               "AND rc.date >= CASE WHEN g.period = 'weekly' THEN ? ELSE ? END "
                               "AND rc.date < CASE WHEN g.period = 'weekly' THEN ? ELSE ? END), 0) AS routine_progress "
                               "FROM creator_platform_goals g "
                               "ORDER BY g.platform_id ASC, g.name COLLATE NOCASE ASC, g.id ASC"_s;
    return _database.read([&](SqlConnection &db) {
        std::vector<CreatorPlatformGoalProgress> progress;
        for (SqlRow row : db.query(sql, {weekStart, monthStart, weekStart, monthStart, dateKey(week.end),
                                         dateKey(month.end)})) {
            const bool monthly = row.optionalText(u"period"_s) == u"monthly"_s;
            const QString periodStart = monthly ? monthStart : weekStart;
            // Deltas can take progress away, so the sum is held between zero and the count limit:
            // events of +2 and -5 give 0, not -3.
            const qint64 manual = std::clamp(sumOrZero(row.value(u"event_manual_progress"_s)), qint64(0), kCreatorGoalCountLimit);
            const qint64 routine = sumOrZero(row.value(u"routine_progress"_s));
            // Set on the copied row before conversion, so the goal is built with the progress and
            // start of the current period.
            row.set(u"manual_progress"_s, manual);
            row.set(u"manual_progress_period_start"_s, periodStart);
            progress.emplace_back(CreatorPlatformGoal::fromDatabaseMap(row), monthly ? month.start : week.start,
                                  routine);
        }
        return progress;
    });
}

// The limit goes straight to SQLite, where a negative LIMIT means no limit.
std::vector<CreatorTimeEntry> SqliteCreatorRepository::listTimeEntriesForIdea(qint64 ideaId, qint64 limit)
{
    return _database.read([&](SqlConnection &db) {
        return recordsOf<CreatorTimeEntry>(
            db.query(u"SELECT * FROM creator_time_entries WHERE idea_id = ? ORDER BY "_s + creator_sql::timeEntryOrder()
                         + u" LIMIT ?"_s,
                     {ideaId, limit}));
    });
}

CreatorIdeaTimerSnapshot SqliteCreatorRepository::loadIdeaTimerSnapshot(qint64 ideaId)
{
    return _database.read([&](SqlConnection &db) {
        CreatorIdeaTimerSnapshot snapshot;
        const auto title =
            db.query(u"SELECT title FROM creator_content_ideas WHERE id = ? AND is_deleted = 0 LIMIT 1"_s, {ideaId});
        // An unknown or archived idea gets the fixed title. The platforms below are still read
        // from its links, since that query does not test is_deleted.
        snapshot.title = title.empty() ? u"İçerik fikri"_s : title.front().text(u"title"_s);
        for (const SqlRow &row :
             db.query(u"SELECT p.id AS id, p.name AS name, p.priority AS priority FROM creator_platforms p "
                      "JOIN creator_platform_ideas l ON l.platform_id = p.id WHERE l.idea_id = ? ORDER BY p.id ASC"_s,
                      {ideaId})) {
            const std::optional<qint64> priority = row.optionalInteger(u"priority"_s);
            // A platform without a stored priority is given 3.
            snapshot.platforms.emplace_back(row.integer(u"id"_s), row.text(u"name"_s), priority.value_or(3), 0);
        }
        return snapshot;
    });
}

} // namespace orvel
