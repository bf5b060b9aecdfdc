/*
 * Parses HTML with Gumbo and offers the tree through small node handles. Markup is scanned for
 * nesting and attribute limits before it reaches the parser, and the parser's memory comes from an
 * arena with a budget. When an allocation does not fit, a long jump abandons the parse and the
 * caller sees a FormatError. The fragment owns both the source bytes and the arena, so node
 * handles are valid only while it lives.
 */
#include "domain/document/clipboard/html_fragment.h"

#include "core/errors/errors.h"

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <gumbo.h>

namespace orvel {
namespace detail {

// Every allocation of the parser, linked so that all of them can be freed at once: after a
// parse, and when a parse is abandoned midway because it ran past the budget.
struct alignas(std::max_align_t) AllocationHeader {
    AllocationHeader *previous;
    AllocationHeader *next;
    std::size_t size;
};

// The list is circular around the sentinel, so linking and unlinking need no special case for an
// empty list. The sentinel points to itself, which means an arena must stay at the address where
// it was built.
struct ParserArena {
    AllocationHeader sentinel{&sentinel, &sentinel, 0};
    std::size_t live = 0;
    std::size_t budget = 0;
    std::jmp_buf *escape = nullptr;

    ~ParserArena()
    {
        AllocationHeader *header = sentinel.next;
        while (header != &sentinel) {
            // The link is read before its block is freed.
            AllocationHeader *next = header->next;
            std::free(header);
            header = next;
        }
    }
};

} // namespace detail

namespace {

using detail::AllocationHeader;
using detail::ParserArena;

// The parser cannot fail an allocation, so one past the budget leaves the parse for good.
void *arenaAllocate(void *userdata, std::size_t size)
{
    auto *arena = static_cast<ParserArena *>(userdata);
    // `live` stays at or below `budget`, so the subtraction cannot wrap, whereas adding `size` to
    // `live` could. With a budget of 100 and 90 in use, a request for 10 fits and one for 11
    // escapes. Only requested bytes count, not the headers.
    if (size > arena->budget - arena->live)
        std::longjmp(*arena->escape, 1);
    auto *header = static_cast<AllocationHeader *>(std::malloc(sizeof(AllocationHeader) + size));
    if (!header)
        std::longjmp(*arena->escape, 1);
    header->size = size;
    header->previous = arena->sentinel.previous;
    header->next = &arena->sentinel;
    arena->sentinel.previous->next = header;
    arena->sentinel.previous = header;
    arena->live += size;
    // The caller gets the memory just after the header. The header's alignment makes that address
    // suitable for any ordinary type.
    return header + 1;
}

void arenaFree(void *userdata, void *pointer)
{
    if (!pointer)
        return;
    auto *arena = static_cast<ParserArena *>(userdata);
    // Steps back to the header in front of the block, which holds the size to give back to the
    // budget.
    AllocationHeader *header = static_cast<AllocationHeader *>(pointer) - 1;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    arena->live -= header->size;
    std::free(header);
}

// Only plain C frames of the parser lie between the setjmp here and a longjmp from the
// allocator, and this frame holds nothing that needs destroying.
GumboOutput *parseInArena(ParserArena &arena, const char *text, std::size_t length)
{
    std::jmp_buf escape;
    // The jump target lives in this frame, so nothing may allocate from the arena after this
    // function returns.
    arena.escape = &escape;
    // Reached a second time, with a nonzero value, when the allocator jumps out. The blocks made
    // so far remain linked in the arena and are freed with it.
    if (setjmp(escape) != 0)
        return nullptr;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    options.max_errors = 0; // the parse errors are never read
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    return gumbo_parse_with_options(&options, text, length);
}

const GumboNode *gumboNode(const void *node) { return static_cast<const GumboNode *>(node); }

const GumboVector *childrenOf(const GumboNode *node)
{
    // Gumbo stores a template's content in the same element structure, so both kinds share one
    // branch.
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    return nullptr;
}

} // namespace

struct HtmlFragment::Parse {
    QByteArray source; // the parser's tag names point into it
    detail::ParserArena arena;
    const GumboNode *root = nullptr;
};

HtmlNode::Kind HtmlNode::kind() const
{
    switch (gumboNode(_node)->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE: return Kind::text;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return Kind::element;
    default: return Kind::other;
    }
}

QString HtmlNode::text() const
{
    return kind() == Kind::text ? QString::fromUtf8(gumboNode(_node)->v.text.text) : QString();
}

QString HtmlNode::localName() const
{
    if (kind() != Kind::element)
        return {};
    const GumboElement &element = gumboNode(_node)->v.element;
    // Known tags have a standard name in the parser. For others the name is cut from the source
    // text, so "<O:P class=x>" gives "o:p".
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    GumboStringPiece name = element.original_tag;
    // An element the parser inserted itself has no source text.
    if (!name.data || name.length == 0)
        return {};
    // Shortens the piece in place to the bare tag name, which is why a local copy is used.
    gumbo_tag_from_original_text(&name);
    return QString::fromUtf8(name.data, static_cast<qsizetype>(name.length)).toLower();
}

QList<std::pair<QString, QString>> HtmlNode::attributes() const
{
    QList<std::pair<QString, QString>> result;
    if (kind() != Kind::element)
        return result;
    const GumboVector &attributes = gumboNode(_node)->v.element.attributes;
    result.reserve(attributes.length);
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(attributes.data[i]);
        result.push_back({QString::fromUtf8(attribute->name).toLower(), QString::fromUtf8(attribute->value)});
    }
    return result;
}

qsizetype HtmlNode::childCount() const
{
    const GumboVector *children = childrenOf(gumboNode(_node));
    return children ? children->length : 0;
}

// The index is not checked: it must be at least 0 and below `childCount`, which also rules out
// nodes without children.
HtmlNode HtmlNode::child(qsizetype index) const
{
    return HtmlNode(childrenOf(gumboNode(_node))->data[index]);
}

HtmlFragment::HtmlFragment(const QByteArray &utf8, qsizetype memoryBudget) : _parse(std::make_unique<Parse>())
{
    const HtmlMarkupScan scan = scanHtmlMarkup(utf8, kMaxScannedNesting, kMaxAttributesPerTag);
    if (scan.deepestNesting > kMaxScannedNesting)
        throw FormatError(QStringLiteral("Pano HTML derinlik sınırı aşıldı."));
    if (scan.mostAttributes > kMaxAttributesPerTag)
        throw FormatError(QStringLiteral("Pano düğüm sınırı aşıldı."));
    // The bytes are stored first and parsed from there, since the tree goes on referring to them.
    _parse->source = utf8;
    _parse->arena.budget = static_cast<std::size_t>(memoryBudget);
    const GumboOutput *output = parseInArena(_parse->arena, _parse->source.constData(),
                                             static_cast<std::size_t>(_parse->source.size()));
    // The exception destroys `_parse`, and with it the arena and everything the abandoned parse
    // had allocated.
    if (!output)
        throw FormatError(QStringLiteral("Pano düğüm sınırı aşıldı."));
    _parse->root = output->root;
}

// Defined here because `Parse` is a complete type only in this file, and the owning pointer needs
// that to delete it.
HtmlFragment::~HtmlFragment() = default;

HtmlNode HtmlFragment::root() const { return HtmlNode(_parse->root); }

} // namespace orvel
