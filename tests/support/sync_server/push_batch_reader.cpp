/*
 * Reads a push request's JSON body in one pass, without building a document tree, and keeps only
 * the request id and the mutations. A cursor moves forward over the text; each read method steps
 * over exactly one value and returns false at the first thing that is not valid JSON, which ends
 * the whole read with nullopt. Values nobody asked for are checked just as strictly as the ones
 * that are kept. Methods that take `open` are told how many lists and maps stand open, so that
 * nesting is held to kJsonMaxDepth.
 */
#include "support/sync_server/push_batch_reader.h"

#include "core/utils/json.h"

#include <cstdint>

namespace orvel::testing {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendCodePoint(std::string &utf8, std::uint32_t code)
{
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        // For example 0x11f: the upper bits give 0xc4 and the lower six give 0x9f, the two bytes
        // of "ğ".
        utf8 += static_cast<char>(0xc0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        // A surrogate without its pair lands here too, as the three bytes the system's JSON
        // strings keep it in.
        utf8 += static_cast<char>(0xe0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        utf8 += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        // The largest value that gets here is 0x10ffff, made from the highest surrogate pair, so
        // four bytes are enough.
        utf8 += static_cast<char>(0xf0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        utf8 += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A cursor over the body that checks each value it steps over.
class BatchScanner {
public:
    explicit BatchScanner(std::string_view text) : _text(text) {}

    std::optional<PushBatch> read()
    {
        // A byte order mark is stepped over at the very start only.
        if (_text.substr(0, 3) == "\xEF\xBB\xBF")
            _at = 3;
        skipBlanks();
        PushBatch batch;
        // Only a map can fill the batch. Another valid value at the top, such as `[]`, is checked
        // and gives an empty batch, not nullopt, which is kept for malformed text.
        const bool read = !atEnd() && peek() == '{' ? readObject(1, [&](const std::string &key) {
            if (key == "client_request_id")
                return readText(batch.clientRequestId, 1);
            if (key == "mutations") {
                // A repeated "mutations" key starts over, so the last one counts; if that one is
                // not a list, the batch ends up without mutations.
                batch.mutations.clear();
                return !atEnd() && peek() == '[' ? readMutations(batch.mutations) : skipValue(1);
            }
            return skipValue(1);
        })
                                                    : skipValue(0);
        skipBlanks();
        // Anything but blanks after the top value makes the body malformed.
        if (!read || !atEnd())
            return std::nullopt;
        return batch;
    }

private:
    bool atEnd() const { return _at >= _text.size(); }
    // Has no bounds check of its own; callers make sure of !atEnd() first.
    char peek() const { return _text[_at]; }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++_at;
    }

    bool consume(char c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++_at;
        return true;
    }

    // The value at the cursor, inside `open` lists and maps.
    bool skipValue(int open)
    {
        if (atEnd())
            return false;
        switch (peek()) {
        case '{':
            return readObject(open + 1, [&](const std::string &) { return skipValue(open + 1); });
        case '[':
            return readList(open + 1, [&] { return skipValue(open + 1); });
        case '"':
            return readString(nullptr);
        case 't':
            return skipWord("true");
        case 'f':
            return skipWord("false");
        case 'n':
            return skipWord("null");
        default:
            // Whatever starts none of the other values has to be a number; a stray letter fails
            // there without being stepped over.
            return skipNumber();
        }
    }

    // A map whose members `member` reads by key, the map itself the `open`th standing open.
    template <typename Member> bool readObject(int open, Member member)
    {
        // The depth is checked before going deeper, which also bounds the recursion between
        // values, maps and lists.
        if (open > kJsonMaxDepth || !consume('{'))
            return false;
        skipBlanks();
        if (consume('}'))
            return true;
        std::string key;
        do {
            skipBlanks();
            // readString appends, so the previous member's key has to go first.
            key.clear();
            // After a comma another key is required, which is what refuses `{"a":1,}`.
            if (atEnd() || peek() != '"' || !readString(&key))
                return false;
            skipBlanks();
            if (!consume(':'))
                return false;
            skipBlanks();
            // `member` must step over the value completely, even one it has no use for, or the
            // comma and brace checks below meet the wrong character.
            if (!member(key))
                return false;
            skipBlanks();
        } while (consume(','));
        return consume('}');
    }

    template <typename Item> bool readList(int open, Item item)
    {
        if (open > kJsonMaxDepth || !consume('['))
            return false;
        skipBlanks();
        if (consume(']'))
            return true;
        do {
            skipBlanks();
            // An item must follow each comma, so `[1,]` fails here on the closing bracket.
            if (!item())
                return false;
            skipBlanks();
        } while (consume(','));
        return consume(']');
    }

    bool readMutations(std::vector<PushedMutation> &mutations)
    {
        // The depths are fixed by the format: the body's map is 1, this list is 2 and a mutation's
        // map is 3.
        return readList(2, [&] {
            // Added before its kind is known, so an element that is not a map still leaves an
            // empty mutation and positions match those in the body: `[1,{}]` gives two. The
            // reference stays valid because nothing else is added while this element is read.
            PushedMutation &mutation = mutations.emplace_back();
            if (atEnd() || peek() != '{')
                return skipValue(2);
            return readObject(3, [&](const std::string &key) {
                if (key == "payload") {
                    // The payload is kept as the text that was sent, with its own spacing and key
                    // order, once skipValue has found it valid.
                    const std::size_t start = _at;
                    if (!skipValue(3))
                        return false;
                    mutation.payload = _text.substr(start, _at - start);
                    return true;
                }
                for (const auto &[name, text] :
                     {std::pair{"sync_id", &mutation.syncId}, {"entity_type", &mutation.entityType},
                      {"entity_key", &mutation.entityKey}, {"operation", &mutation.operation},
                      {"client_changed_at", &mutation.clientChangedAt}})
                    if (key == name)
                        return readText(*text, 3);
                return skipValue(3);
            });
        });
    }

    // A member that keeps its text when it is a string and the empty text for any other value.
    bool readText(std::string &text, int open)
    {
        // Clearing first makes the last of several equal keys count, and `"sync_id": 5` gives the
        // empty text while the 5 is still checked.
        text.clear();
        return !atEnd() && peek() == '"' ? readString(&text) : skipValue(open);
    }

    bool skipWord(std::string_view word)
    {
        // Compares only the word's own length: in `truex` the `x` is left over, and the caller
        // refuses it when it looks for a comma or a closing bracket.
        if (_text.substr(_at, word.size()) != word)
            return false;
        _at += word.size();
        return true;
    }

    bool skipDigits()
    {
        const std::size_t start = _at;
        while (!atEnd() && isDigit(peek()))
            ++_at;
        return _at > start;
    }

    bool skipNumber()
    {
        consume('-');
        // A leading zero stands alone: in `01` only the 0 is taken, and the caller then stumbles
        // over the 1.
        if (!consume('0') && !skipDigits())
            return false;
        // A point needs digits after it, so `1.` is refused.
        if (consume('.') && !skipDigits())
            return false;
        if (consume('e') || consume('E')) {
            if (!consume('+'))
                consume('-');
            return skipDigits();
        }
        return true;
    }

    bool readHex(std::uint32_t &code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i, ++_at) {
            const int digit = atEnd() ? -1 : hexValue(peek());
            if (digit < 0)
                return false;
            code = code << 4 | std::uint32_t(digit);
        }
        return true;
    }

    bool readEscape(std::string *decoded)
    {
        if (atEnd())
            return false;
        const char c = _text[_at++];
        // The two strings pair up by position: `n` is at index 5 of the first, and index 5 of the
        // second is the line feed.
        static constexpr std::string_view kSimple = "\"\\/bfnrt";
        static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
        if (const std::size_t simple = kSimple.find(c); simple != std::string_view::npos) {
            if (decoded)
                *decoded += kMeaning[simple];
            return true;
        }
        std::uint32_t code = 0;
        if (c != 'u' || !readHex(code))
            return false;
        if (code >= 0xd800 && code < 0xdc00 && _text.substr(_at, 2) == "\\u") {
            const std::size_t pairAt = _at;
            _at += 2;
            std::uint32_t low = 0;
            if (!readHex(low))
                return false;
            if (low >= 0xdc00 && low < 0xe000)
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            else
                _at = pairAt; // the next escape stands on its own
        }
        if (decoded)
            appendCodePoint(*decoded, code);
        return true;
    }

    // One UTF-8 sequence of two to four bytes, its bytes in the ranges well-formed UTF-8 allows.
    bool readSequence(std::string *decoded)
    {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(_text[at]); };
        const unsigned char lead = byte(_at);
        // The second byte's range depends on the lead. It rules out overlong forms after 0xe0 and
        // 0xf0, surrogates after 0xed and values above 0x10ffff after 0xf4. Raw surrogate bytes
        // are thus refused, although an escaped lone surrogate is accepted.
        unsigned char low = 0x80, high = 0xbf;
        int continuations = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            continuations = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            continuations = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            continuations = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        // The last byte's index is `_at + continuations`, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (_at + continuations >= _text.size())
            return false;
        for (int i = 1; i <= continuations; ++i) {
            const unsigned char next = byte(_at + i);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
                return false;
        }
        if (decoded)
            decoded->append(_text.substr(_at, continuations + 1));
        _at += continuations + 1;
        return true;
    }

    // The string at the cursor, decoded into `decoded` unless that is null.
    bool readString(std::string *decoded)
    {
        if (!consume('"'))
            return false;
        while (true) {
            // A run of plain characters at once: nearly all of a batch's text is nothing else.
            const std::size_t run = _at;
            while (!atEnd()) {
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // would look like control characters.
                const auto c = static_cast<unsigned char>(peek());
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++_at;
            }
            if (decoded)
                decoded->append(_text.substr(run, _at - run));
            if (atEnd())
                return false;
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++_at;
                return true;
            }
            // The run stopped at a quote, a backslash, a control character or a byte from 0x80 up.
            // Each is either stepped over or ends the read, so the loop always moves on.
            if (c == '\\') {
                ++_at;
                if (!readEscape(decoded))
                    return false;
            } else if (c < 0x20 || !readSequence(decoded)) {
                return false;
            }
        }
    }

    // A view, not a copy: the body has to outlive the scanner.
    std::string_view _text;
    std::size_t _at = 0;
};

} // namespace

// A new scanner for each body, because the cursor is never set back to the start.
std::optional<PushBatch> readPushBatch(std::string_view body) { return BatchScanner(body).read(); }

} // namespace orvel::testing
