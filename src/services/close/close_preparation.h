#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// Work that answers later: it calls the given callback once, on the UI thread, with whether
// it succeeded. It may throw instead of answering.
using AsyncAnswer = std::function<void(std::function<void(bool)>)>;

// Whether the window may close, asked before anything is flushed; no answer counts as yes.
using CloseCheck = std::function<std::optional<bool>()>;
// One open editor's pending save: answers whether it was written.
using EditorFlush = AsyncAnswer;

// What must happen before the window may close: the close check, then every editor's flush,
// all started at once. Answers true only when the check did not refuse and every flush
// succeeded; a refusal answers false without flushing. An empty check counts as no answer.
AsyncAnswer closePreparation(CloseCheck closeCheck, std::vector<EditorFlush> flushes);

} // namespace orvel
