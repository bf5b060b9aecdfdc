#pragma once

#include <QFont>
#include <QHash>
#include <memory>
#include <mutex>
#include <vector>

namespace orvel {

// A font's ascent and descent, as QFontMetricsF gives them.
struct EditorFontVerticalMetrics {
    double ascent = 0;
    double descent = 0;

    bool operator==(const EditorFontVerticalMetrics &other) const = default;
};

// What the threads of one measurement remember of the fonts' vertical metrics: while a Use of
// it lives on a thread, editorFontVerticalMetrics() there asks Qt once per font and remembers
// the answer, in memory of that thread's own, for the rest of the memo's life. Qt answers each
// such question under one lock that every thread shares, so threads measuring text side by side
// otherwise queue on it. For a measurement the fonts cannot change under (the document fonts
// registered, nothing registered while it runs). The memo outlives every Use of it. A thread
// holds the memory of one memo at a time: one that turns to another memo and back starts anew.
class EditorFontMetricsMemo {
public:
    EditorFontMetricsMemo();
    ~EditorFontMetricsMemo();
    EditorFontMetricsMemo(const EditorFontMetricsMemo &) = delete;
    EditorFontMetricsMemo &operator=(const EditorFontMetricsMemo &) = delete;

    // The memo in use on this thread while it lives; the one in use before comes back after.
    class Use {
    public:
        explicit Use(const EditorFontMetricsMemo &memo);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        const EditorFontMetricsMemo *_previous;
    };

private:
    using ThreadMemory = QHash<QFont, EditorFontVerticalMetrics>;
    friend EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font);

    // The calling thread's memory, made on its first question since it last held another memo's;
    // only making it takes the lock.
    ThreadMemory &_threadMemory() const;

    const quint64 _number;
    mutable std::mutex _mutex;
    mutable std::vector<std::unique_ptr<ThreadMemory>> _memories;
};

// The font's metrics: from the memo in use on this thread, else from Qt.
EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font);

} // namespace orvel
