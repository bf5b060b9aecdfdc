#pragma once

#include <QFont>
#include <QHash>

namespace orvel {

// A font's ascent and descent, as QFontMetricsF gives them.
struct EditorFontVerticalMetrics {
    double ascent = 0;
    double descent = 0;

    bool operator==(const EditorFontVerticalMetrics &other) const = default;
};

// While one lives on a thread, the vertical metrics read there through
// editorFontVerticalMetrics() are asked of Qt once per font and then remembered. Qt answers each
// such question under one lock that every thread shares, so threads measuring text side by side
// otherwise queue on it. For a measurement the fonts cannot change under (the document fonts
// registered, nothing registered while it runs); it remembers nothing past its own life. One made
// while another lives on the same thread leaves the outer one in use.
class EditorFontMetricsMemo {
public:
    EditorFontMetricsMemo();
    ~EditorFontMetricsMemo();
    EditorFontMetricsMemo(const EditorFontMetricsMemo &) = delete;
    EditorFontMetricsMemo &operator=(const EditorFontMetricsMemo &) = delete;

private:
    friend EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font);

    QHash<QFont, EditorFontVerticalMetrics> _metrics;
    bool _inUse = false;
};

// The font's metrics: from this thread's memo where one lives, else from Qt.
EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font);

} // namespace orvel
