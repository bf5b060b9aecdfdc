#pragma once

namespace orvel {

// Fixes when the C library's heap gives freed memory back to the system; called once at
// start-up, before other threads run. Saving a long note takes a few buffers of the note's
// size from the heap (its revision text, the record SQLite builds of it, the copy its
// check takes, the copy read back) and frees them at once. Left alone, glibc's heap hands
// such buffers back to the system once they pass thresholds that it moves by what was
// freed before, and every later save then waits for the system to zero those pages again:
// the cost of a save jumps as the note grows past a size set by the process's history.
// With fixed thresholds above the largest note the pages stay in the heap for the next save.
void tuneProcessHeap();

} // namespace orvel
