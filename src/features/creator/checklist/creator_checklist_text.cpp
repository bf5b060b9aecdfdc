/*
 * Converts between checklist text, editor blocks and stored rows, and derives what the painter
 * needs from the same text. Stored rows are flattened to blocks and serialized to text; after an
 * edit the new text is parsed and reconciled with the old blocks, so that data the text cannot
 * show survives. The parsers split on the line feed alone and return one entry per line, which
 * lets blocks and lines be paired by index. The display text replaces characters one for one, so
 * offsets mean the same in both texts.
 */
#include "features/creator/checklist/creator_checklist_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr QChar kEmSpace = QChar(0x2003);
constexpr QChar kFourPerEmSpace = QChar(0x2005);

bool isMarker(QChar c) { return c == kChecklistOpenMarker || c == kChecklistDoneMarker; }

// The whitespace stripped between a marker and its title.
bool isTitleSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

// The blanks and tabs before a line's content, and their width (a tab counts 2).
struct LeadingRun {
    int length = 0;
    int width = 0;
};
// Length counts characters and width counts columns: a tab and two blanks give length 3 and width
// 4, which callers halve to depth 2. The halving rounds down, so a single odd blank adds no level.
LeadingRun leadingRun(QStringView line)
{
    LeadingRun run;
    while (run.length < line.size() && (line[run.length] == u' ' || line[run.length] == u'\t')) {
        run.width += line[run.length] == u'\t' ? 2 : 1;
        ++run.length;
    }
    return run;
}

// Gives one character for each one read, as the display text must keep its length. Two blanks
// become a wide and a narrow space, 1.25 em together; a tab becomes one wide space and restarts
// the pair.
QString visualIndent(QStringView indent)
{
    QString out;
    bool em = true;
    for (QChar c : indent) {
        if (c == u'\t') {
            out += kEmSpace;
            em = true;
        } else {
            out += em ? kEmSpace : kFourPerEmSpace;
            em = !em;
        }
    }
    return out;
}

// Characters that end a line for the display's one-line pattern.
bool hasLineTerminator(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); });
}

// Replaces [start, end) of the unedited text. Lists of edits are ascending and do not overlap;
// mapOffset depends on that order.
struct TextEdit {
    int start = 0;
    int end = 0;
    QString replacement;
};

// Moves an offset from the unedited text to the edited one, summing the length changes of the
// edits before it. An offset inside an edit lands behind its replacement. When "- [ ] a" has its
// first 6 characters replaced by 2, offset 4 maps to 2 and offset 7 to 3.
int mapOffset(int offset, const QList<TextEdit> &edits)
{
    int delta = 0;
    for (const TextEdit &e : edits) {
        if (offset <= e.start)
            return offset + delta;
        if (offset <= e.end)
            return e.start + delta + int(e.replacement.size());
        delta += int(e.replacement.size()) - (e.end - e.start);
    }
    return offset + delta;
}

// Overwrites just the fields the text expresses. The id, local key, creation time, priority and
// planned date stay with the block.
CreatorChecklistBlock applyParsed(const CreatorChecklistBlock &block, const CreatorChecklistParsedLine &p)
{
    CreatorChecklistBlock out = block;
    out.depth = p.depth;
    out.title = p.title;
    out.isCompleted = p.isCompleted;
    out.blockType = p.blockType;
    return out;
}

// The id stays empty, which marks the line as not stored yet; the local key identifies it until
// then.
CreatorChecklistBlock newBlock(const CreatorChecklistParsedLine &p, CreatorChecklistKeys &keys)
{
    return {.localKey = keys.next(),
            .depth = p.depth,
            .title = p.title,
            .isCompleted = p.isCompleted,
            .createdAt = Instant::now(),
            .blockType = p.blockType};
}

} // namespace

QList<CreatorChecklistPaintLine> creatorChecklistPaintLines(const QString &text)
{
    QList<CreatorChecklistPaintLine> lines;
    int start = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const LeadingRun run = leadingRun(line);
        CreatorChecklistPaintLine out{.start = start, .end = start + int(line.size()), .markerOffset = start};
        const int p = run.length;
        out.isTodo = p + 1 < line.size() && isMarker(line[p]) && line[p + 1] == u' ';
        if (out.isTodo) {
            out.markerOffset = start + p;
            // Other lines keep depth 0 however far they are indented, so an indented paragraph
            // ends the guides above it.
            out.depth = run.width / 2;
        }
        out.isCompleted = p < line.size() && line[p] == kChecklistDoneMarker;
        lines.append(out);
        // Steps over the line break, which belongs to no line's range.
        start = out.end + 1;
    }
    return lines;
}

CreatorChecklistDisplay creatorChecklistDisplay(const QString &text)
{
    CreatorChecklistDisplay out;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        const QString lineBreak = i + 1 < lines.size() ? u"\n"_s : QString();
        const LeadingRun run = leadingRun(line);
        const bool todo = run.length + 1 < line.size() && isMarker(line[run.length]) &&
                          line[run.length + 1] == u' ' && !hasLineTerminator(line);
        // A line with a carriage return or a Unicode line separator also takes this path and is
        // shown as typed.
        if (!todo) {
            out.text += line.toString() + lineBreak;
            continue;
        }
        out.text += visualIndent(line.left(run.length)) + kEmSpace + u' ';
        const QString rest = line.mid(run.length + 2).toString() + lineBreak;
        // The output so far is as long as the input read, so these sizes are also offsets in the
        // stored text. The check avoids an empty range for a done marker without a title on the
        // last line.
        if (line[run.length] == kChecklistDoneMarker && !rest.isEmpty())
            out.doneRanges.append({int(out.text.size()), int(out.text.size() + rest.size())});
        out.text += rest;
    }
    return out;
}

QList<CreatorChecklistParsedLine> parseCreatorChecklistLines(const QString &text)
{
    QList<CreatorChecklistParsedLine> parsed;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const LeadingRun run = leadingRun(line);
        CreatorChecklistParsedLine p;
        // The cap uses the depth already given to the previous line, not its width: three lines
        // indented by 0, 6 and 6 blanks get depths 0, 1 and 2.
        p.depth = parsed.isEmpty() ? 0 : std::min(run.width / 2, parsed.last().depth + 1);
        const QStringView rest = line.mid(run.length);
        if (!rest.isEmpty() && isMarker(rest[0])) {
            p.blockType = CreatorIdeaBlockType::todo;
            p.isCompleted = rest[0] == kChecklistDoneMarker;
            // The blank after the marker is optional here, so a marker directly followed by its
            // title is still a to-do.
            qsizetype from = 1;
            while (from < rest.size() && isTitleSpace(rest[from]))
                ++from;
            p.title = rest.mid(from).toString();
        } else {
            p.title = rest.toString();
        }
        parsed.append(p);
    }
    return parsed;
}

// Writes two blanks per level even where a tab was typed. A title must not contain a line feed, or
// one block would become two lines and the pairing by index would break.
QString serializeCreatorChecklist(const QList<CreatorChecklistBlock> &blocks)
{
    QStringList lines;
    for (const CreatorChecklistBlock &b : blocks) {
        QString marker;
        if (b.blockType == CreatorIdeaBlockType::todo)
            marker = QString(b.isCompleted ? kChecklistDoneMarker : kChecklistOpenMarker) + u' ';
        lines.append(kChecklistIndentUnit.repeated(b.depth) + marker + b.title);
    }
    return lines.join(u'\n');
}

QList<CreatorChecklistBlock> flattenCreatorChecklistTasks(const QList<CreatorIdeaTask> &tasks,
                                                          CreatorChecklistKeys &keys,
                                                          const QList<CreatorChecklistBlock> &reuse)
{
    // Groups row indices by parent; the empty key holds the rows without a parent. The stable sort
    // leaves rows that compare equal in input order.
    std::map<std::optional<qint64>, std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < tasks.size(); ++i)
        groups[tasks[i].parentId()].push_back(i);
    for (auto &[parent, members] : groups)
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            return compareCreatorIdeaTaskOrder(tasks[a], tasks[b]) < 0;
        });
    QHash<qint64, int> reusedKeys;
    for (const CreatorChecklistBlock &b : reuse)
        if (b.id)
            reusedKeys.insert(*b.id, b.localKey);

    // A block is one line of text, so a run of breaks inside a stored title becomes a single
    // blank.
    static const QRegularExpression lineBreaks(u"[\r\n]+"_s);
    QList<CreatorChecklistBlock> blocks;
    QSet<qint64> seenIds;
    std::vector<bool> seen(tasks.size(), false);
    const auto append = [&](auto &self, qsizetype index, int depth) -> void {
        const CreatorIdeaTask &task = tasks[index];
        // The index check stops cycles, the id check drops a second row with an id already used.
        if (seen[index] || (task.id() && seenIds.contains(*task.id())))
            return;
        seen[index] = true;
        if (task.id())
            seenIds.insert(*task.id());
        const auto reused = task.id() ? reusedKeys.constFind(*task.id()) : reusedKeys.constEnd();
        blocks.append({.localKey = reused != reusedKeys.constEnd() ? *reused : keys.next(),
                       .id = task.id(),
                       .depth = depth,
                       .title = QString(task.title()).replace(lineBreaks, u" "_s),
                       .isCompleted = task.isCompleted(),
                       .createdAt = task.createdAt(),
                       .blockType = task.blockType(),
                       .priority = task.priority(),
                       .plannedDate = task.plannedDate()});
        // A row without an id cannot be a parent, and looking up its empty id would find the group
        // of root rows.
        if (!task.id())
            return;
        if (const auto children = groups.find(task.id()); children != groups.end())
            for (qsizetype child : children->second)
                self(self, child, depth + 1);
    };
    if (const auto roots = groups.find(std::nullopt); roots != groups.end())
        for (qsizetype root : roots->second)
            append(append, root, 0);
    // Picks up, in input order, the rows the roots did not reach. If rows 1 and 2 name each other
    // as parent, the first one listed becomes a root and the other its child.
    for (qsizetype i = 0; i < tasks.size(); ++i)
        append(append, i, 0);
    if (blocks.isEmpty())
        blocks.append(newBlock({}, keys));
    return blocks;
}

CreatorChecklistNormalized normalizeCreatorChecklistMarkers(const QString &text, int base, int extent)
{
    static const QRegularExpression shorthand(uR"(^([ \t]*)(?:[-*+]\s*)?\[\s*([xX]?)\s*\]\s*(.*)$)"_s,
                                              QRegularExpression::MultilineOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
    QList<TextEdit> edits;
    for (const QRegularExpressionMatch &m : shorthand.globalMatch(text)) {
        const QString marker = QString(m.captured(2).isEmpty() ? kChecklistOpenMarker : kChecklistDoneMarker) + u' ';
        // Replaces what lies between the indentation and the title, so both stay as typed.
        edits.append({int(m.capturedEnd(1)), int(m.capturedStart(3)), marker});
    }
    QString out = text;
    // Works from the back, since a replacement shifts the offsets behind it but not those before
    // it.
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
        out.replace(edits[i].start, edits[i].end - edits[i].start, edits[i].replacement);
    return {out, mapOffset(base, edits), mapOffset(extent, edits)};
}

// `blocks` must hold one block per line of `oldText`, as they are indexed by line. For old lines A
// B C and new lines A X Y C, prefix and suffix are 1 each, X takes over B's block and Y gets a new
// one.
QList<CreatorChecklistBlock> reconcileCreatorChecklist(const QList<CreatorChecklistBlock> &blocks,
                                                       const QString &oldText, const QString &newText,
                                                       CreatorChecklistKeys &keys)
{
    const QStringList oldLines = oldText.split(u'\n');
    const QStringList newLines = newText.split(u'\n');
    const QList<CreatorChecklistParsedLine> parsed = parseCreatorChecklistLines(newText);
    const qsizetype shorter = std::min(oldLines.size(), newLines.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldLines[prefix] == newLines[prefix])
        ++prefix;
    // Bounded by what the prefix left over, so a repeated line is not counted at both ends. Going
    // from two equal lines to three gives prefix 2, suffix 0 and one new line.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           oldLines[oldLines.size() - 1 - suffix] == newLines[newLines.size() - 1 - suffix])
        ++suffix;

    QList<CreatorChecklistBlock> out;
    // Unchanged lines are updated too, because their capped depth can change with the line above
    // them.
    for (qsizetype i = 0; i < prefix; ++i)
        out.append(applyParsed(blocks[i], parsed[i]));
    const qsizetype oldMiddle = oldLines.size() - prefix - suffix;
    const qsizetype newMiddle = newLines.size() - prefix - suffix;
    for (qsizetype i = 0; i < newMiddle; ++i) {
        const CreatorChecklistParsedLine &p = parsed[prefix + i];
        out.append(i < oldMiddle ? applyParsed(blocks[prefix + i], p) : newBlock(p, keys));
    }
    for (qsizetype i = 0; i < suffix; ++i)
        out.append(applyParsed(blocks[prefix + oldMiddle + i], parsed[prefix + newMiddle + i]));
    return out;
}

} // namespace orvel
