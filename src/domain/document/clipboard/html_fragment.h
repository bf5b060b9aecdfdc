#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace orvel {

// A handle on one node of a parsed HTML fragment, valid while its HtmlFragment lives.
class HtmlNode {
public:
    enum class Kind { text, element, other };

    Kind kind() const;
    // The character data of a text node.
    QString text() const;
    // The lower-case local name of an element ("" for one without a name).
    QString localName() const;
    // The element's attributes in source order, names in lower case.
    QList<std::pair<QString, QString>> attributes() const;
    qsizetype childCount() const;
    HtmlNode child(qsizetype index) const;

private:
    friend class HtmlFragment;
    explicit HtmlNode(const void *node) : _node(node) {}

    const void *_node;
};

// A text parsed as an HTML fragment in the context of a "div", by the HTML standard's
// fragment parsing. Parsing first scans the markup and refuses text nested far deeper than
// any reader accepts or a tag with more attributes than any page writes, and it bounds the
// memory the parser may take, so no input builds an unbounded tree or holds the parser for
// long.
class HtmlFragment {
public:
    // Nesting the scan lets through: four times what the clipboard reader accepts, so only
    // text that could never be read is refused before it is parsed.
    static constexpr int kMaxScannedNesting = 1024;
    // Attributes on one tag: the parser checks each new attribute against those before it.
    static constexpr int kMaxAttributesPerTag = 256;
    // Memory the parser may hold for one fragment.
    static constexpr qsizetype kParserMemoryBudget = qsizetype(256) * 1024 * 1024;

    // FormatError "Pano HTML derinlik sınırı aşıldı." when the scan finds deeper nesting,
    // "Pano düğüm sınırı aşıldı." when it finds a tag with more attributes or when the tree
    // would exceed the memory budget.
    explicit HtmlFragment(const QByteArray &utf8, qsizetype memoryBudget = kParserMemoryBudget);
    ~HtmlFragment();
    HtmlFragment(const HtmlFragment &) = delete;
    HtmlFragment &operator=(const HtmlFragment &) = delete;

    // The node whose children are the top-level nodes of the fragment.
    HtmlNode root() const;

private:
    struct Parse;
    std::unique_ptr<Parse> _parse;
};

struct HtmlMarkupScan {
    int deepestNesting = 0;
    int mostAttributes = 0; // on one tag
};

// The deepest element nesting the text asks for and the most attributes on one tag, as a
// tag-level scan sees them, given up once either passes its limit; it follows the parser's
// implied closes of paragraphs, list items and table cells.
HtmlMarkupScan scanHtmlMarkup(const QByteArray &utf8, int nestingLimit, int attributeLimit);

} // namespace orvel
