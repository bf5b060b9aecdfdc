#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_text_style.h"

#include <QList>
#include <QSet>
#include <memory>

namespace orvel {

// What a layout is configured with: the controller's row and line start lists (shared,
// never copied: their objects tell a layout whether anything was installed since it
// looked), the base text style, the linear text scale, the width the rows are laid out
// in, and the keys of the headings that fold and of the rows folding hides.
struct EditorLayoutConfiguration {
    std::shared_ptr<const EditorRowList> rows = std::make_shared<const EditorRowList>();
    std::shared_ptr<const QList<int>> lineStarts = std::make_shared<const QList<int>>();
    EditorTextStyle baseStyle{.fontSize = 14.0};
    double textScale = 1.0;
    double width = 0;
    QSet<int> foldableHeadingKeys{};
    QSet<int> hiddenRowKeys{};
};

} // namespace orvel
