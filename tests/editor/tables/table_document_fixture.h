#pragma once

#include "../cells/table_view_test_support.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/tables/editor_table_change.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::table_view_test {

// A document column of a caption paragraph and one table block, and the owner that the table
// views offer their changes to: it applies each to the controller unless a test tells it to
// refuse with a reason.
struct TableBlockDocument {
    std::unique_ptr<EditorDocumentController> controller;
    std::unique_ptr<EditorPendingTableDraftStore> drafts;
    ClipboardHost clipboard;
    ShownMessages shown;
    std::optional<QString> refusal;
    QList<std::pair<DocumentTable, DocumentTable>> offers;

    explicit TableBlockDocument(const DocumentTable &table, const QString &before = QStringLiteral("Başlık"))
        : controller(std::make_unique<EditorDocumentController>(
              QList<CreatorIdeaDocumentBlock>{{.title = before}, {.table = table}})),
          drafts(std::make_unique<EditorPendingTableDraftStore>(controller.get()))
    {
    }

    int rowKey() const { return controller->rows()[1].key(); }
    const EditorRow &row() const { return controller->rows()[1]; }
    const DocumentTable &table() const { return *row().table(); }
    EditorTableHandle tableHandle() const { return std::make_shared<const DocumentTable>(table()); }

    EditorTableChangeCallback onTableChanged()
    {
        return [this](const DocumentTable &before, const DocumentTable &after) -> std::optional<QString> {
            offers.append({before, after});
            if (refusal)
                return refusal;
            controller->updateTable(rowKey(), after);
            return std::nullopt;
        };
    }
};

// Lets the work that waits for the end of a frame run, and deferred deletions happen.
inline void settle()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline void showActive(QWidget &widget)
{
    widget.show();
    widget.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
}

} // namespace orvel::table_view_test
