#pragma once

namespace orvel {

// What a creator time entry was tracked on: a content idea or one of its blocks.
enum class CreatorTimeTarget { idea, task };

} // namespace orvel
