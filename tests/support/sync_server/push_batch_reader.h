#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::testing {

// One mutation as its push batch carries it. A member that is not a JSON string reads as the
// empty text, as does a mutation that is not an object.
struct PushedMutation {
    std::string syncId;
    std::string entityType;
    std::string entityKey;
    std::string operation;
    std::string clientChangedAt;
    // The payload's JSON text as the batch holds it, "null" when there is none.
    std::string_view payload = "null";
};

struct PushBatch {
    std::string clientRequestId;
    std::vector<PushedMutation> mutations;
};

// Reads a push request's body in place: every value is checked as a JSON reader checks it
// (grammar, escapes, UTF-8, nesting depth), but only the members a push uses are kept, and each
// payload stays a view of the body instead of becoming a document that is written out again.
// None when the body is not one JSON value. A repeated member counts with its last value;
// "mutations" other than a list carry none. The views hold as long as `body`.
std::optional<PushBatch> readPushBatch(std::string_view body);

} // namespace orvel::testing
