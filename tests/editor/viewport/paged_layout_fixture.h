#pragma once

#include "editor/viewport/editor_paged_viewport_layout.h"
#include "viewport_test_support.h"

#include <QSet>
#include <QStringList>
#include <memory>

namespace orvel::paged_test {

// Rows keyed 1, 2, 3, … with the given titles.
inline EditorRowList titledRows(const QStringList &titles)
{
    EditorRowList rows;
    for (const QString &title : titles)
        rows.append(viewport_test::row(static_cast<int>(rows.size()) + 1, title));
    return rows;
}

// The rows in the document style of the pages, at a viewport width.
inline EditorLayoutConfiguration pagedConfiguration(const EditorRowList &rows, double width = 900,
                                                    QSet<int> hiddenRowKeys = {})
{
    EditorLayoutConfiguration configuration = viewport_test::configurationOf(rows, width);
    configuration.baseStyle = EditorPagedViewportLayout::documentTextStyle();
    configuration.hiddenRowKeys = std::move(hiddenRowKeys);
    return configuration;
}

// `count` short lines joined by soft breaks: one visual line each at any page width.
inline QString softLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("Satır %1").arg(i));
    return lines.join(QChar(0x2028));
}

// The offset of line `line` (0-based) of softLines().
inline int softLineStart(int line)
{
    int offset = 0;
    for (int i = 1; i <= line; ++i)
        offset += static_cast<int>(QStringLiteral("Satır %1").arg(i).size()) + 1;
    return offset;
}

// Steps until the preparation reports done, the last one included.
inline int stepsToFinish(EditorPagedViewportPreparation &preparation)
{
    int steps = 1;
    while (!preparation.step())
        ++steps;
    return steps;
}

inline std::unique_ptr<EditorPagedViewportLayout> configuredLayout(const EditorLayoutConfiguration &configuration)
{
    auto layout = std::make_unique<EditorPagedViewportLayout>();
    layout->configure(configuration);
    return layout;
}

} // namespace orvel::paged_test
