#include "editor/layout/editor_font_metrics_memo.h"

#include <QFontMetricsF>

namespace orvel {
namespace {

thread_local EditorFontMetricsMemo *threadFontMetricsMemo = nullptr;

EditorFontVerticalMetrics askedOfQt(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

} // namespace

EditorFontMetricsMemo::EditorFontMetricsMemo()
{
    if (!threadFontMetricsMemo) {
        threadFontMetricsMemo = this;
        _inUse = true;
    }
}

EditorFontMetricsMemo::~EditorFontMetricsMemo()
{
    if (_inUse)
        threadFontMetricsMemo = nullptr;
}

EditorFontVerticalMetrics editorFontVerticalMetrics(const QFont &font)
{
    EditorFontMetricsMemo *memo = threadFontMetricsMemo;
    if (!memo)
        return askedOfQt(font);
    auto found = memo->_metrics.constFind(font);
    if (found == memo->_metrics.cend())
        found = memo->_metrics.insert(font, askedOfQt(font));
    return *found;
}

} // namespace orvel
