#pragma once

namespace orvel {

// The production state of a content idea. `completed` is stored as "published"
// with the completion flag set.
enum class CreatorContentStatus { idea, planned, production, published, completed };

} // namespace orvel
