#pragma once

#include "domain/document/clipboard/editor_clipboard_row.h"
#include "domain/document/clipboard/html_fragment.h"
#include "domain/document/document_text_style.h"

#include <QHash>
#include <QList>
#include <QString>
#include <map>
#include <optional>

// The walk of the clipboard HTML decoder over a parsed fragment, shared by the readers of
// rows, lists and tables.
namespace orvel::detail {

// What an element hands down to its content.
struct BlockMetadata {
    CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
    int depth = 0;
    bool isCompleted = false;
    int headingLevel = 0;
    int marks = 0;
    DocumentInlineStyle inlineStyle;
    DocumentBlockStyle blockStyle;
};

// One element as the reader sees it: its tag, its attributes by lower-case name and the
// retained declarations of its "style" attribute.
struct HtmlElement {
    explicit HtmlElement(const HtmlNode &node);

    std::optional<QString> attribute(const QString &name) const;
    std::optional<QString> style(const QString &property) const;

    HtmlNode node;
    QString tag;
    QHash<QString, QString> attributes;
    std::map<QString, QString> declarations;
};

struct FinishedRow {
    QString text;
    QList<DocumentTextRun> runs;
    QList<DocumentStyleRun> styleRuns;
};

// The text and runs of the row being read.
class RowBuilder {
public:
    void addText(const QString &text, int marks, bool preserve, const DocumentInlineStyle &style = {});
    void addBreak();
    // Collapsed spaces trimmed at both ends, runs clipped to what is kept.
    FinishedRow finish() const;
    void clear();

    bool hasMeaningfulText() const;
    bool hasBreak() const { return _hasBreak; }
    qsizetype length() const { return _buffer.size(); }
    bool isEmpty() const { return _buffer.isEmpty(); }
    bool endsWithNewline() const { return _endsWithNewline; }

private:
    void appendRun(int start, int end, int marks);

    QString _buffer;
    QList<DocumentTextRun> _runs;
    QList<DocumentStyleRun> _styleRuns;
    QList<std::pair<int, int>> _collapsibleRanges;
    bool _pendingSpace = false;
    bool _hasBreak = false;
    bool _endsWithNewline = false;
};

class ClipboardReader {
public:
    static constexpr int kMaxNodes = 50000;
    static constexpr int kMaxLevel = 256;

    void read(const HtmlFragment &fragment);

    const QList<EditorClipboardRow> &rows() const { return _rows; }
    bool sawBlock() const { return _sawBlock; }
    std::optional<bool> startsAtLineStart() const { return _startsAtLineStart; }
    std::optional<bool> endsAtLineEnd() const { return _endsAtLineEnd; }

private:
    struct CellState;

    void countChild(int parentLevel);
    static void checkLevel(int level);
    static bool isSkipped(const HtmlElement &element);
    // Counts every child of `node` and hands on its text nodes and the elements that are
    // neither ignored nor hidden; other nodes are dropped.
    template <class OnText, class OnElement>
    void forEachChild(const HtmlNode &node, int level, OnText onText, OnElement onElement)
    {
        for (qsizetype i = 0; i < node.childCount(); ++i) {
            countChild(level);
            const HtmlNode child = node.child(i);
            if (child.kind() == HtmlNode::Kind::text) {
                onText(child.text());
            } else if (child.kind() == HtmlNode::Kind::element) {
                HtmlElement element(child);
                if (!isSkipped(element))
                    onElement(element);
            }
        }
    }
    // A list or block inside an element ends the row collected so far and is read on its own;
    // false for any other child.
    bool visitNested(const HtmlElement &child, RowBuilder &builder, const BlockMetadata &meta, const QString &tag,
                     bool preserve, int level);
    BlockMetadata metadata(const HtmlElement &element, const BlockMetadata &inherited, bool block = false,
                           std::optional<int> inheritedMarks = std::nullopt) const;
    void readBoundaries(const HtmlElement &element);

    void flush(RowBuilder &builder, const BlockMetadata &metadata, const QString &tag);
    void emitRows(const RowBuilder &builder, const BlockMetadata &metadata, const QString &tag, bool rootInline = false);
    void appendRow(EditorClipboardRow row);

    void visitInline(const HtmlElement &element, int marks, bool preserve, RowBuilder &builder, int level,
                     const BlockMetadata &inherited);
    void visitBlock(const HtmlElement &element, int level, const BlockMetadata &inherited, bool inheritedPreserve);
    void visitList(const HtmlElement &element, int depth, int level, const BlockMetadata &inherited);

    // Tables (clipboard_html_table_reader.cpp).
    void visitTable(const HtmlElement &table, int level, const BlockMetadata &inherited);
    QList<HtmlElement> tableSectionRows(const HtmlElement &section, int level);
    EditorClipboardTableCell readTableCell(const HtmlElement &cell, int level, const BlockMetadata &inherited = {});
    void visitCellChildren(CellState &state, const HtmlElement &node, int level, int marks,
                           const DocumentInlineStyle &inlineStyle, bool preserve, bool insideList);
    // Reads a list in a cell; true when every item was empty.
    bool readCellList(CellState &state, const HtmlElement &list, int level, int marks,
                      const DocumentInlineStyle &inlineStyle, bool preserve);

    QList<EditorClipboardRow> _rows;
    int _nodeCount = 0;
    bool _sawBlock = false;
    std::optional<bool> _startsAtLineStart;
    std::optional<bool> _endsAtLineEnd;
};

bool isListTag(const QString &tag);
bool preservesWhitespace(const HtmlElement &element, bool inherited);
FormatError unsupportedTable();

} // namespace orvel::detail
