#include "editor/layout/editor_font_metrics_memo.h"

#include <QFontMetricsF>
#include <atomic>

namespace orvel {
namespace {

// Each memo has a number no other memo had, so a thread never mistakes a later memo for the
// one whose memory it last held, even where the later one sits at the same address.
std::atomic<quint64> nextFontMetricsMemoNumber{1};

struct ThreadFontMetricsMemo {
    const EditorFontMetricsMemo *inUse = nullptr;
    quint64 heldNumber = 0;
    QHash<QFont, EditorFontVerticalMetrics> *held = nullptr;
};

thread_local ThreadFontMetricsMemo threadFontMetricsMemo;

EditorFontVerticalMetrics askedOfQt(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

} // namespace

EditorFontMetricsMemo::EditorFontMetricsMemo() : _number(nextFontMetricsMemoNumber.fetch_add(1)) {}

EditorFontMetricsMemo::~EditorFontMetricsMemo() = default;

EditorFontMetricsMemo::Use::Use(const EditorFontMetricsMemo &memo) : _previous(threadFontMetricsMemo.inUse)
{
    threadFontMetricsMemo.inUse = &memo;
}

EditorFontMetricsMemo::Use::~Use() { threadFontMetricsMemo.inUse = _previous; }

EditorFontMetricsMemo::ThreadMemory &EditorFontMetricsMemo::_threadMemory() const
{
    ThreadFontMetricsMemo &thread = threadFontMetricsMemo;
    if (thread.heldNumber != _number) {
        const std::lock_guard lock(_mutex);
        thread.held = _memories.emplace_back(std::make_unique<ThreadMemory>()).get();
        thread.heldNumber = _number;
    }
    return *thread.held;
}

EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font)
{
    const EditorFontMetricsMemo *memo = threadFontMetricsMemo.inUse;
    if (!memo)
        return askedOfQt(font);
    EditorFontMetricsMemo::ThreadMemory &memory = memo->_threadMemory();
    auto found = memory.constFind(font);
    if (found == memory.cend())
        found = memory.insert(font, askedOfQt(font));
    return *found;
}

} // namespace orvel
