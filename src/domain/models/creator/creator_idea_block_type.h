#pragma once

namespace orvel {

// A block of an idea's document: running text or a to-do item.
enum class CreatorIdeaBlockType { paragraph, todo };

} // namespace orvel
