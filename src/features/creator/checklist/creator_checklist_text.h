#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_idea_block_type.h"
#include "domain/models/creator/creator_idea_task.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace orvel {

// The checklist editor keeps an idea's blocks as plain text: one line per block, two blanks
// per level, "☐ " or "☑ " before a to-do's title. Offsets are UTF-16 code units.
inline constexpr QChar kChecklistOpenMarker = QChar(0x2610);
inline constexpr QChar kChecklistDoneMarker = QChar(0x2611);
inline const QString kChecklistIndentUnit = QStringLiteral("  ");

// One line of the text as the painter reads it; unlike the editor's parse, depth is neither
// capped nor forced to 0 on the first line, and only a marker followed by a blank counts.
struct CreatorChecklistPaintLine {
    int start = 0;
    int end = 0; // the line break, or the text length on the last line
    int markerOffset = 0;
    int depth = 0;
    bool isTodo = false;
    bool isCompleted = false;
    bool operator==(const CreatorChecklistPaintLine &) const = default;
};
QList<CreatorChecklistPaintLine> creatorChecklistPaintLines(const QString &text);

// The text as displayed: every to-do marker and its blank become an EM SPACE and a blank,
// indentation is widened by typographic spaces, and done titles (with their line break) are
// listed as ranges to strike through. Always exactly as long as the text.
struct CreatorChecklistDisplay {
    QString text;
    QList<std::pair<int, int>> doneRanges; // start, end exclusive
};
CreatorChecklistDisplay creatorChecklistDisplay(const QString &text);

struct CreatorChecklistParsedLine {
    int depth = 0;
    QString title;
    bool isCompleted = false;
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    bool operator==(const CreatorChecklistParsedLine &) const = default;
};
// The first line is depth 0; every later line at most one deeper than the one before.
QList<CreatorChecklistParsedLine> parseCreatorChecklistLines(const QString &text);

// One line of the editor; `localKey` follows the line across edits for the editor's life.
struct CreatorChecklistBlock {
    int localKey = 0;
    std::optional<qint64> id{};
    int depth = 0;
    QString title;
    bool isCompleted = false;
    Instant createdAt{};
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    qint64 priority = 3;
    std::optional<Instant> plannedDate{};
};

QString serializeCreatorChecklist(const QList<CreatorChecklistBlock> &blocks);

// Hands out the local keys of new lines.
class CreatorChecklistKeys {
public:
    int next() { return _next++; }

private:
    int _next = 1;
};

// The rows as lines in outline order; a row met twice (a duplicate or a cycle) appears once,
// rows under a missing parent or inside a cycle become roots. Lines keep the local key of
// the `reuse` block with the same id. Never empty: no rows give one empty paragraph.
QList<CreatorChecklistBlock> flattenCreatorChecklistTasks(const QList<CreatorIdeaTask> &tasks,
                                                          CreatorChecklistKeys &keys,
                                                          const QList<CreatorChecklistBlock> &reuse = {});

// Turns the shorthand "- [ ] ", "* [x] ", "[X]" into "☐ " or "☑ " and maps the two offsets.
struct CreatorChecklistNormalized {
    QString text;
    int base = 0;
    int extent = 0;
};
CreatorChecklistNormalized normalizeCreatorChecklistMarkers(const QString &text, int base, int extent);

// Maps the old blocks onto the new text: lines equal at the start and the end keep their
// blocks, the changed middle pairs old blocks with new lines in order, extra lines become
// new blocks, surplus blocks are dropped. One block per line of `newText`.
QList<CreatorChecklistBlock> reconcileCreatorChecklist(const QList<CreatorChecklistBlock> &blocks,
                                                       const QString &oldText, const QString &newText,
                                                       CreatorChecklistKeys &keys);

} // namespace orvel
