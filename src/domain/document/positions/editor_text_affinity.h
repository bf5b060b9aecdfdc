#pragma once

namespace orvel {

// Which side of a line break a caret at the break belongs to.
enum class EditorTextAffinity { upstream, downstream };

} // namespace orvel
