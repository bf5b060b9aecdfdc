/*
 * Feeds the payload decoder altered copies of golden payloads and checks how each attempt ends.
 * Each round parses one golden afresh, then either damages its JSON text or makes one to three
 * edits to the parsed value; damaged text that no longer parses skips the round. A normal return
 * and the decoder's own exception are both counted as fine, while any other standard exception
 * ends the test and prints the payload. The choice of golden, edit and new value all draw on the
 * mutator's one generator, so adding or reordering a draw changes the rounds after it.
 */
#include "payload_test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace orvel;
using namespace orvel::testing;

namespace {

// Deterministic mutations of golden payloads: keys dropped, added or given other values,
// texts cut, stretched or respelled, numbers nudged, nested values changed, and the JSON text
// itself damaged. Every draw comes from one seeded generator, so a failure repeats.
class PayloadMutator {
public:
    explicit PayloadMutator(std::uint64_t seed) : _random(seed) {}

    // Takes the remainder of the next draw, giving 0 to bound - 1. A zero bound gives 0 without a
    // draw, which is no valid index into an empty container.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::size_t(_random() % bound); }

    // Makes one edit here or, by recursion, in a child. A case that does not suit the value's type
    // breaks out to the replacement at the end. A filled object passes the edit down one time in
    // four, and otherwise only cases 0 and 1 suit it, so about 3/4 × 4/6 = half of the calls
    // replace it whole.
    void mutate(Json &value)
    {
        if (value.is_object() && !value.empty() && below(4) == 0) {
            auto it = value.begin();
            // The JSON library does not let an object iterator be moved by adding a number, so it
            // is stepped forward.
            std::advance(it, below(value.size()));
            mutate(it.value());
            return;
        }
        if (value.is_array() && !value.empty() && below(3) == 0) {
            mutate(value[below(value.size())]);
            return;
        }
        switch (below(6)) {
        case 0:
            if (value.is_object() && !value.empty()) {
                auto it = value.begin();
                std::advance(it, below(value.size()));
                value.erase(it);
                return;
            }
            break;
        case 1:
            if (value.is_object()) {
                value[keyPool()[below(keyPool().size())]] = randomValue(2);
                return;
            }
            if (value.is_array()) {
                value.push_back(randomValue(1));
                return;
            }
            break;
        case 2:
            if (value.is_string()) {
                respell(value);
                return;
            }
            break;
        case 3:
            if (value.is_number()) {
                nudge(value);
                return;
            }
            break;
        default:
            break;
        }
        value = randomValue(2);
    }

    // The JSON text with a few bytes changed; nothing when the result is no JSON any more.
    std::optional<Json> damagedText(const Json &value)
    {
        std::string text = writeJsonUtf8(value);
        for (std::size_t edits = 1 + below(3); edits > 0 && !text.empty(); --edits) {
            const std::size_t at = below(text.size());
            static const char kBytes[] = "0123456789-:.TZz+\" ,{}[]\\e";
            switch (below(3)) {
            case 0: text[at] = kBytes[below(sizeof kBytes - 1)]; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, kBytes[below(sizeof kBytes - 1)]); break;
            }
        }
        // Only FormatError means the text is no longer JSON. Anything else the parser throws
        // passes through the caller, which has no handler around this call, and fails the test.
        try {
            return parseJsonUtf8(text);
        } catch (const FormatError &) {
            return std::nullopt;
        }
    }

private:
    static const std::vector<std::string> &keyPool()
    {
        static const std::vector<std::string> keys = {
            "payload_version", "sync_id", "title", "created_at", "updated_at", "sort_order", "weekdays",
            "platform_attributions", "completion_target_history", "note", "source", "due_date", "snapshot",
            "criteria", "category_sync_ids", "week_start", "id", "extra", "", "document", "template_layout",
            "package_seed", "kind", "template", "layout", "blocks", "count", "weights", "block_counts",
            "text_format", "text_style", "table_data", "details", "package", "items", "application", "options",
            "value",
        };
        return keys;
    }

    // Nests lists and objects at most depth levels deep. With depth left, five of the eight draws
    // give a scalar; at depth 0 the switch gets 0 without a draw, so the recursion ends in
    // scalars. An object may end up with fewer entries than drawn, since a repeated key
    // overwrites.
    Json randomValue(int depth)
    {
        // Edge values: 2024-02-29 exists and 2023-02-29 does not, and
        // 9999-12-31T23:59:59.999999-23:59 falls in year 10000 once converted to UTC. NaN and
        // infinity have no JSON spelling, so they can reach the decoder only as values in memory.
        static const std::vector<Json> scalars = {
            nullptr, true, false, 0, 1, -1, 2, 5, 7, 59, 60, 500, 1000, 10000, 31536000, 31536001,
            std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
            std::numeric_limits<std::uint64_t>::max(), 1.0, 0.5, -0.0, 1e300,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            "", " ", "\xef\xbb\xbf", "active", "planned", "weekly", "selected_weekdays", "duration", "repetitions",
            "idea", "task", "timer", "income", "monthly", "single", "skip", "2024-02-29", "2023-02-29", "0000-01-01",
            "2025-03-03", "2024-03-01T10:00:00+03:00", "2024-03-01T10:00:00", "9999-12-31T23:59:59.999999-23:59",
            "0001-01-01T00:00:00+00:01", "focus-week:2025-03-03", "rel:pd:3:a:b:3:c:d", "a:b", "c:d", "ğüşıöç",
            "\xf0\x9f\x98\x80", "layout", "template", "paragraph", "todo", "singleSelect", "productionStage",
            std::string(257, 'x'), std::string(501, 'y'), std::string(10001, 'z'),
        };
        switch (depth > 0 ? below(8) : 0) {
        case 1: {
            Json list = Json::array();
            for (std::size_t i = below(4); i > 0; --i)
                list.push_back(randomValue(depth - 1));
            return list;
        }
        case 2: {
            Json object = Json::object();
            for (std::size_t i = below(4); i > 0; --i)
                object[keyPool()[below(keyPool().size())]] = randomValue(depth - 1);
            return object;
        }
        case 3:
            return Json::binary(std::vector<std::uint8_t>{1, 2, 3});
        default:
            return scalars[below(scalars.size())];
        }
    }

    void respell(Json &value)
    {
        std::string text = value.get<std::string>();
        static const char kCharacters[] = "0123456789-:.TZ +ab ";
        switch (below(4)) {
        case 0: text = text.substr(0, below(text.size() + 1)); break;
        case 1: text.insert(below(text.size() + 1), 1, kCharacters[below(sizeof kCharacters - 1)]); break;
        case 2:
            if (!text.empty())
                text[below(text.size())] = kCharacters[below(sizeof kCharacters - 1)];
            break;
        default: text = " " + text; break;
        }
        value = text;
    }

    // Integers move by one or change sign with wrap-around, so no step overflows.
    void nudge(Json &value)
    {
        // Floats stay floats: 0.5 becomes 1.5, -0.5, 0.0 or 500.0.
        if (value.is_number_float()) {
            const double real = value.get<double>();
            const double nudged[] = {real + 1, -real, std::floor(real), real * 1000};
            value = nudged[below(4)];
            return;
        }
        const std::uint64_t bits = value.is_number_unsigned() ? value.get<std::uint64_t>()
                                                              : std::uint64_t(value.get<std::int64_t>());
        // For 5 these are 6, 4 and -5 once read as signed. The largest signed value plus one
        // becomes the smallest, and the smallest negated stays itself.
        const std::uint64_t nudged[] = {bits + 1, bits - 1, ~bits + 1};
        const std::size_t pick = below(4);
        // The fourth pick changes the type instead of the amount: 7 becomes 7.0.
        if (pick == 3)
            value = double(std::int64_t(bits));
        else
            value = std::int64_t(nudged[pick]);
    }

    std::mt19937_64 _random;
};

} // namespace

// Whatever a peer sends, the decoder answers with a typed payload or with its own refusal:
// no other exception, no crash; an accepted payload always gives its map.
TEST(CanonicalPayloadDecoderFuzz, MutatedGoldenPayloadsMeetOnlyTheDecodersRefusals)
{
    constexpr int kRounds = 400000;
    PayloadMutator mutator(0x5eed0f0e1e7a11ULL);
    const CanonicalPayloadDecoder decoder;
    const std::vector<GoldenPayload> &goldens = goldenPayloads();
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const GoldenPayload &golden = goldens[mutator.below(goldens.size())];
        Json payload = parseJsonUtf8(golden.payload);
        if (mutator.below(5) == 0) {
            std::optional<Json> damaged = mutator.damagedText(payload);
            if (!damaged)
                continue;
            payload = std::move(*damaged);
        } else {
            for (std::size_t edits = 1 + mutator.below(3); edits > 0; --edits)
                mutator.mutate(payload);
        }
        try {
            const auto decoded = decoder.decode(golden.entityType, payload);
            // The text is dropped; the call makes an accepted payload prove that its map can be
            // written as JSON, and the count is raised only after that.
            writeJsonUtf8(decoded->toMap());
            ++accepted;
        } catch (const CanonicalPayloadDecoderException &) {
            ++refused;
        } catch (const std::exception &error) {
            // Byte edits can leave invalid UTF-8 in a string, on which a strict dump would throw;
            // the replace handler keeps the failure message printable.
            FAIL() << "round " << round << " (" << golden.name << "): " << error.what() << "\n"
                   << payload.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
    // More than 4000 rounds must be accepted and more than 200000 refused, so mutations that grow
    // too harsh or too mild fail the test as well.
    EXPECT_GT(accepted, kRounds / 100);
    EXPECT_GT(refused, kRounds / 2);
}
