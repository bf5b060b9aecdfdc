#pragma once

namespace orvel {

// What the focus timer runs on; one kind for each kind of time record.
enum class TimerTargetType { task, routine, category, creatorIdea, creatorTask, creatorPlatform };

} // namespace orvel
