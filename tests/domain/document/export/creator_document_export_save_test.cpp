/*
 * Follows an export from finished text to the save dialog and on to the completion callback.
 * Saving only files a request with the in-memory dialog; the test then plays the user by choosing
 * a path, cancelling or failing, and the recorder shows what the callback received. The order
 * matters, since the outcome stays untouched until the dialog is answered.
 */
#include "domain/document/export/creator_document_export_save.h"

#include "core/errors/errors.h"
#include "core/platform/in_memory_save_file_dialog.h"
#include "domain/document/export/creator_document_export.h"

#include "domain/document/export/creator_document_save_recorder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using SaveOutcome = testing::CreatorDocumentSaveRecorder;

TEST(SaveCreatorDocumentExport, OffersTheTextAsUtf8WithoutAByteOrderMarkOrAFinalLineBreak)
{
    CreatorIdeaDocumentBlock first;
    first.title = u"Çalışma planı"_s;
    CreatorIdeaDocumentBlock second;
    second.title = u"ığüşöç"_s;
    const QString text =
        exportCreatorDocument({CreatorDocumentExportColumn(0, {first, second})}, CreatorDocumentExportFormat::text);
    InMemorySaveFileDialog dialog;
    SaveOutcome outcome;
    saveCreatorDocumentExport(dialog, text, CreatorDocumentExportFormat::text, u"Plan.txt"_s, outcome.done());
    ASSERT_EQ(dialog.requests().size(), 1u);
    EXPECT_EQ(dialog.requests()[0].title, u"Belgeyi dışa aktar"_s);
    EXPECT_EQ(dialog.requests()[0].suggestedName, u"Plan.txt"_s);
    // The literal is split because a hex escape swallows every hex digit after it: "\x87" directly
    // followed by "al" would read the "a" as part of the number.
    EXPECT_EQ(dialog.requests()[0].bytes, QByteArray("\xC3\x87" "al\xC4\xB1\xC5\x9F" "ma plan\xC4\xB1\n"
                                                     "\xC4\xB1\xC4\x9F\xC3\xBC\xC5\x9F\xC3\xB6\xC3\xA7"));
    // No callback may arrive while the dialog is still open.
    EXPECT_EQ(outcome.calls, 0);

    dialog.choose(u"/belgeler/Plan.txt"_s);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(dialog.files().value(u"/belgeler/Plan.txt"_s), dialog.requests()[0].bytes);
}

TEST(SaveCreatorDocumentExport, ReportsACancelAsNotWrittenAndPassesAWriteFailureOn)
{
    InMemorySaveFileDialog dialog;
    SaveOutcome cancelled;
    saveCreatorDocumentExport(dialog, u"a"_s, CreatorDocumentExportFormat::markdown, u"a.md"_s, cancelled.done());
    dialog.cancel();
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_FALSE(cancelled.written);
    EXPECT_FALSE(cancelled.failure);

    SaveOutcome failed;
    saveCreatorDocumentExport(dialog, u"a"_s, CreatorDocumentExportFormat::markdown, u"a.md"_s, failed.done());
    // A write failure reaches the callback as an exception pointer, which sets it apart from a
    // cancel: both report not written, but only this one carries a failure.
    dialog.fail(std::make_exception_ptr(StateError(u"disk full"_s)));
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.written);
    ASSERT_TRUE(failed.failure);
    EXPECT_THROW(std::rethrow_exception(failed.failure), StateError);
    EXPECT_TRUE(dialog.files().isEmpty());
}

} // namespace
} // namespace orvel
