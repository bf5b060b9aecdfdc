#include "domain/document/clipboard/html_fragment.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A tag-level model of the parser's stack of open elements: enough of the tokenizer to find
// the tags (comments, quoted attribute values, raw text, foreign content with its
// self-closing tags) and enough of tree building to follow the implied closes that ordinary
// HTML relies on and the formatting elements the parser reopens after an implied close.
// Where it is unsure it keeps an element open, so it may overestimate the nesting but does
// not miss nesting that the parser builds.
namespace orvel {
namespace {

using namespace std::string_view_literals;

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view name)
{
    return isOneOf(name, {"area"sv, "base"sv, "basefont"sv, "bgsound"sv, "br"sv, "col"sv, "embed"sv, "frame"sv, "hr"sv,
                          "image"sv, "img"sv, "input"sv, "keygen"sv, "link"sv, "meta"sv, "param"sv, "source"sv,
                          "track"sv, "wbr"sv});
}

bool isRawText(std::string_view name)
{
    return isOneOf(name, {"script"sv, "style"sv, "textarea"sv, "title"sv, "xmp"sv, "iframe"sv, "noembed"sv,
                          "noframes"sv});
}

bool closesParagraph(std::string_view name)
{
    return isOneOf(name, {"address"sv, "article"sv, "aside"sv, "blockquote"sv, "center"sv, "details"sv, "dialog"sv,
                          "dir"sv, "div"sv, "dl"sv, "dd"sv, "dt"sv, "fieldset"sv, "figcaption"sv, "figure"sv,
                          "footer"sv, "form"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv, "header"sv,
                          "hgroup"sv, "hr"sv, "li"sv, "listing"sv, "main"sv, "menu"sv, "nav"sv, "ol"sv, "p"sv,
                          "pre"sv, "section"sv, "summary"sv, "table"sv, "ul"sv});
}

// Start tags that leave foreign (SVG or MathML) content.
bool breaksOutOfForeign(std::string_view name)
{
    return isOneOf(name, {"b"sv, "big"sv, "blockquote"sv, "body"sv, "br"sv, "center"sv, "code"sv, "dd"sv, "div"sv,
                          "dl"sv, "dt"sv, "em"sv, "embed"sv, "font"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv,
                          "h6"sv, "head"sv, "hr"sv, "i"sv, "img"sv, "li"sv, "listing"sv, "menu"sv, "meta"sv,
                          "nobr"sv, "ol"sv, "p"sv, "pre"sv, "ruby"sv, "s"sv, "small"sv, "span"sv, "strong"sv,
                          "strike"sv, "sub"sv, "sup"sv, "table"sv, "tt"sv, "u"sv, "ul"sv, "var"sv});
}

bool isIntegrationPoint(std::string_view name)
{
    return isOneOf(name, {"foreignobject"sv, "desc"sv, "title"sv, "mi"sv, "mo"sv, "mn"sv, "ms"sv, "mtext"sv,
                          "annotation-xml"sv});
}

bool isFormatting(std::string_view name)
{
    return isOneOf(name, {"a"sv, "b"sv, "big"sv, "code"sv, "em"sv, "font"sv, "i"sv, "nobr"sv, "s"sv, "small"sv,
                          "strike"sv, "strong"sv, "tt"sv, "u"sv});
}

// Elements the parser walks past when it looks for an element to close implicitly.
bool isPhrasing(std::string_view name)
{
    return isFormatting(name)
        || isOneOf(name, {"abbr"sv, "bdi"sv, "bdo"sv, "cite"sv, "data"sv, "dfn"sv, "kbd"sv, "label"sv, "mark"sv,
                          "output"sv, "q"sv, "rp"sv, "rt"sv, "ruby"sv, "samp"sv, "span"sv, "sub"sv, "sup"sv,
                          "time"sv, "var"sv});
}

// Elements that end the search of an end tag for its element.
bool endsEndTagScope(std::string_view name)
{
    return isOneOf(name, {"applet"sv, "caption"sv, "html"sv, "table"sv, "td"sv, "th"sv, "marquee"sv, "object"sv,
                          "template"sv});
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct OpenElement {
    std::string name;
    bool foreign; // its children are foreign content
    long id;
};

// An entry of the list of active formatting elements; `open` is the id of its open element,
// or -1 once an implied close has popped it (the parser then reopens it before more content).
struct FormattingEntry {
    std::string name;
    std::string key; // name and attribute text: what makes two entries identical
    long open;
};

class NestingScan {
public:
    NestingScan(std::string_view text, int nestingLimit, int attributeLimit)
        : _lower(text), _nestingLimit(nestingLimit), _attributeLimit(attributeLimit)
    {
        for (char &c : _lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        _text = _lower;
    }

    HtmlMarkupScan run()
    {
        while (_at < _text.size() && _deepest <= _nestingLimit && _mostAttributes <= _attributeLimit) {
            const std::size_t open = std::min(_text.find('<', _at), _text.size());
            if (std::any_of(_text.begin() + static_cast<std::ptrdiff_t>(_at),
                            _text.begin() + static_cast<std::ptrdiff_t>(open), [](char c) { return !isSpace(c); }))
                reopenFormatting();
            if (open == _text.size())
                break;
            _at = open + 1;
            markup();
        }
        return {.deepestNesting = _deepest, .mostAttributes = _mostAttributes};
    }

private:
    bool inForeign() const { return !_stack.empty() && _stack.back().foreign; }

    void markup()
    {
        if (_text.substr(_at, 3) == "!--"sv) {
            skipComment();
        } else if (inForeign() && _text.substr(_at, 8) == "![CDATA["sv) {
            skipPast("]]>"sv);
        } else if (_at < _text.size() && (_text[_at] == '!' || _text[_at] == '?')) {
            skipPast(">"sv);
        } else if (_at + 1 < _text.size() && _text[_at] == '/' && isAsciiLetter(_text[_at + 1])) {
            ++_at;
            const std::string name = tagName();
            skipAttributes();
            endTag(name);
        } else if (_at < _text.size() && _text[_at] == '/') {
            skipPast(">"sv);
        } else if (_at < _text.size() && isAsciiLetter(_text[_at])) {
            const std::string name = tagName();
            const std::size_t attributesStart = _at;
            const bool selfClosing = skipAttributes();
            startTag(name, std::string(_text.substr(attributesStart, _at - attributesStart)), selfClosing);
        }
    }

    // "<!-->" and "<!--->" are whole comments; otherwise the first "-->" or "--!>" ends one.
    // One forward pass over the dashes: searching for each ending to the end of the text
    // from every comment would make a paste of many comments quadratic.
    void skipComment()
    {
        const std::size_t from = _at + 1; // the dashes of the opening count towards "-->"
        for (std::size_t dashes = _text.find("--"sv, from); dashes != std::string_view::npos;
             dashes = _text.find("--"sv, dashes + 1)) {
            if (_text.substr(dashes + 2, 1) == ">"sv) {
                _at = dashes + 3;
                return;
            }
            if (dashes >= from + 2 && _text.substr(dashes + 2, 2) == "!>"sv) {
                _at = dashes + 4;
                return;
            }
        }
        _at = _text.size();
    }

    void skipPast(std::string_view terminator)
    {
        const std::size_t end = _text.find(terminator, _at);
        _at = end == std::string_view::npos ? _text.size() : end + terminator.size();
    }

    std::string tagName()
    {
        std::string name;
        while (_at < _text.size() && !isSpace(_text[_at]) && _text[_at] != '/' && _text[_at] != '>') {
            const char c = _text[_at++];
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return name;
    }

    // Moves past the tag's closing ">"; true when a "/" stood right before it.
    bool skipAttributes()
    {
        bool slash = false;
        int count = 0;
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c == '>') {
                ++_at;
                return slash;
            }
            slash = c == '/';
            if (isSpace(c) || c == '/') {
                ++_at;
                continue;
            }
            _mostAttributes = std::max(_mostAttributes, ++count);
            ++_at; // the first character of a name may be anything, "=" included
            while (_at < _text.size() && !isSpace(_text[_at]) && _text[_at] != '/' && _text[_at] != '>'
                   && _text[_at] != '=')
                ++_at;
            while (_at < _text.size() && isSpace(_text[_at]))
                ++_at;
            if (_at >= _text.size() || _text[_at] != '=')
                continue;
            ++_at;
            while (_at < _text.size() && isSpace(_text[_at]))
                ++_at;
            if (_at < _text.size() && (_text[_at] == '"' || _text[_at] == '\'')) {
                const std::size_t end = _text.find(_text[_at], _at + 1);
                _at = end == std::string_view::npos ? _text.size() : end + 1;
            } else {
                while (_at < _text.size() && !isSpace(_text[_at]) && _text[_at] != '>')
                    ++_at;
            }
        }
        return false;
    }

    // Pops up to and including the innermost of `names` when only phrasing elements stand
    // above it.
    void closeImplied(std::initializer_list<std::string_view> names)
    {
        for (std::size_t i = _stack.size(); i-- > 0;) {
            if (isOneOf(_stack[i].name, names)) {
                popTo(i);
                return;
            }
            if (!isPhrasing(_stack[i].name))
                return;
        }
    }

    // Pops the elements from `index` up; formatting elements among them stay listed, to be
    // reopened.
    void popTo(std::size_t index)
    {
        for (std::size_t i = index; i < _stack.size(); ++i)
            for (FormattingEntry &entry : _formatting)
                if (entry.open == _stack[i].id)
                    entry.open = -1;
        _stack.resize(index);
    }

    void reopenFormatting()
    {
        for (FormattingEntry &entry : _formatting) {
            if (entry.open == -1) {
                push(entry.name, false);
                entry.open = _stack.back().id;
            }
        }
    }

    void startTag(const std::string &name, const std::string &attributes, bool selfClosing)
    {
        // An HTML tag may or may not leave foreign content, depending on the parser; counting
        // the foreign elements as still open covers both.
        if (inForeign() && !breaksOutOfForeign(name)) {
            if (!selfClosing)
                push(name, !isIntegrationPoint(name));
            return;
        }
        if (isOneOf(name, {"html"sv, "body"sv, "head"sv}))
            return;
        if (closesParagraph(name))
            closeImplied({"p"sv});
        else
            reopenFormatting();
        if (name == "li")
            closeImplied({"li"sv});
        else if (name == "dd" || name == "dt")
            closeImplied({"dd"sv, "dt"sv});
        else if (name == "option")
            closeImplied({"option"sv});
        else if (name == "tr")
            startTableRow();
        else if (name == "td" || name == "th")
            startTableCell();
        if (isVoid(name))
            return;
        push(name, name == "svg" || name == "math");
        if (isFormatting(name))
            listFormatting(name, name + attributes);
        // Under foreign content the parser may read a raw-text element's content as markup.
        const bool underForeign = std::any_of(_stack.begin(), _stack.end(), [](const OpenElement &element) {
            return element.name == "svg" || element.name == "math";
        });
        if (underForeign)
            return;
        if (isRawText(name)) {
            const std::string close = "</" + name;
            skipPast(close);
            _stack.pop_back();
        } else if (name == "plaintext") {
            _at = _text.size();
        }
    }

    // The innermost of `names` up to the innermost table, or nothing.
    std::optional<std::size_t> innermostInTable(std::initializer_list<std::string_view> names) const
    {
        for (std::size_t i = _stack.size(); i-- > 0;) {
            if (isOneOf(_stack[i].name, names))
                return i;
            if (_stack[i].name == "table")
                return std::nullopt;
        }
        return std::nullopt;
    }

    // A row closes the open row of its table, with everything in it, and stands in a section.
    void startTableRow()
    {
        if (const std::optional<std::size_t> row = innermostInTable({"tr"sv}))
            popTo(*row);
        if (!_stack.empty() && _stack.back().name == "table")
            push("tbody", false);
    }

    // A cell closes the open cell of its row, with everything in it, and stands in a row.
    void startTableCell()
    {
        if (const std::optional<std::size_t> cell = innermostInTable({"td"sv, "th"sv}))
            popTo(*cell);
        if (!_stack.empty() && _stack.back().name == "table")
            push("tbody", false);
        if (!_stack.empty() && isOneOf(_stack.back().name, {"tbody"sv, "thead"sv, "tfoot"sv}))
            push("tr", false);
    }

    // At most three identical entries stay listed; a fourth drops the earliest.
    void listFormatting(const std::string &name, const std::string &key)
    {
        const auto identical = [&key](const FormattingEntry &entry) { return entry.key == key; };
        if (std::count_if(_formatting.begin(), _formatting.end(), identical) >= 3)
            _formatting.erase(std::find_if(_formatting.begin(), _formatting.end(), identical));
        _formatting.push_back({name, key, _stack.back().id});
    }

    void endTag(const std::string &name)
    {
        if (isFormatting(name)) {
            // The parser moves the content after a formatting element instead of closing it:
            // only the formatting element itself leaves the stack.
            for (std::size_t i = _formatting.size(); i-- > 0;) {
                if (_formatting[i].name != name)
                    continue;
                const long open = _formatting[i].open;
                _formatting.erase(_formatting.begin() + static_cast<std::ptrdiff_t>(i));
                const auto element = std::find_if(_stack.begin(), _stack.end(),
                                                  [open](const OpenElement &e) { return e.id == open; });
                if (element != _stack.end())
                    _stack.erase(element);
                return;
            }
        }
        // Block end tags close through anything up to a scope boundary; any other end tag
        // is dropped when an element other than phrasing stands above its element.
        const bool block = closesParagraph(name) || endsEndTagScope(name)
            || isOneOf(name, {"tbody"sv, "thead"sv, "tfoot"sv, "tr"sv, "select"sv, "button"sv});
        for (std::size_t i = _stack.size(); i-- > 0;) {
            if (_stack[i].name == name) {
                popTo(i);
                return;
            }
            if (block ? endsEndTagScope(_stack[i].name) : !isPhrasing(_stack[i].name))
                return;
        }
    }

    void push(const std::string &name, bool foreign)
    {
        _stack.push_back({name, foreign, _nextId++});
        _deepest = std::max(_deepest, static_cast<int>(_stack.size()));
    }

    std::string _lower;
    std::string_view _text;
    int _nestingLimit;
    int _attributeLimit;
    std::size_t _at = 0;
    std::vector<OpenElement> _stack;
    std::vector<FormattingEntry> _formatting;
    long _nextId = 0;
    int _deepest = 0;
    int _mostAttributes = 0;
};

} // namespace

HtmlMarkupScan scanHtmlMarkup(const QByteArray &utf8, int nestingLimit, int attributeLimit)
{
    return NestingScan(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), nestingLimit,
                       attributeLimit)
        .run();
}

} // namespace orvel
