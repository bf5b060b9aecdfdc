/*
 * Checks that a laid-out PDF is rendered away from the calling thread and answered through its
 * event loop, and that the save step around a render asks and reports in order. The first two
 * tests run the real export on a worker pool and pump events until the callback has filled a
 * PdfOutcome. The save tests put HeldRender in place of the render; it keeps the callback until
 * the test calls it, so the state between the start and the end of a render can be changed or
 * inspected.
 */
#include "editor/pdf/creator_document_pdf_export.h"

#include "core/platform/in_memory_save_file_dialog.h"
#include "core/utils/worker_pool.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "pdf_test_support.h"
#include "process_events_until.h"

#include <QThread>
#include "domain/document/export/creator_document_save_recorder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

CreatorDocumentPdfLayout onePage(const QString &text)
{
    return CreatorDocumentPdfLayout({CreatorDocumentPdfPage({pdf_test::measuredRun(text, 68, 100)}, {}, {})});
}

struct PdfOutcome {
    // Set by the callback together with the other two fields, so false means no answer has come
    // yet, which empty bytes alone could not tell from a failed render.
    bool called = false;
    QByteArray bytes;
    std::exception_ptr failure;
};

TEST(ExportCreatorDocumentPdfLayout, RendersOffTheUiThreadAndAnswersOnIt)
{
    WorkerPool workers;
    PdfOutcome outcome;
    QThread *answeredOn = nullptr;
    exportCreatorDocumentPdfLayout(onePage(u"Merhaba"_s), workers, nullptr, [&](QByteArray bytes, std::exception_ptr failure) {
        outcome = {true, std::move(bytes), std::move(failure)};
        answeredOn = QThread::currentThread();
    });
    // The answer needs this thread's event loop, which has not run since the call, so a callback
    // made synchronously would show here.
    EXPECT_FALSE(outcome.called);
    ASSERT_TRUE(testing::processEventsUntil([&] { return outcome.called; }, 30000));
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(outcome.bytes.startsWith("%PDF-"));
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
}

TEST(ExportCreatorDocumentPdfLayout, AnUnsupportedCharacterGivesNoBytes)
{
    WorkerPool workers;
    PdfOutcome outcome;
    exportCreatorDocumentPdfLayout(onePage(u"🙂"_s), workers, nullptr, [&](QByteArray bytes, std::exception_ptr failure) {
        outcome = {true, std::move(bytes), std::move(failure)};
    });
    ASSERT_TRUE(testing::processEventsUntil([&] { return outcome.called; }, 30000));
    EXPECT_TRUE(outcome.bytes.isEmpty());
    ASSERT_TRUE(outcome.failure);
    EXPECT_THROW(std::rethrow_exception(outcome.failure), PdfUnsupportedContentError);
}

// A render that answers when the test says so.
struct HeldRender {
    CreatorDocumentPdfRender render()
    {
        // The lambda holds `this`, so the HeldRender must outlive the function it hands out.
        return [this](CreatorDocumentPdfDone done) {
            ++renders;
            // Keeps the latest callback only: a second save on the same HeldRender replaces the
            // first one's.
            pending = std::move(done);
        };
    }
    int renders = 0;
    CreatorDocumentPdfDone pending;
};

using SaveOutcome = testing::CreatorDocumentSaveRecorder;

TEST(SaveCreatorDocumentPdfExport, AsksWhetherTheDocumentIsStillThereBeforeAndAfterRendering)
{
    InMemorySaveFileDialog dialog;
    {
        SCOPED_TRACE("gone before: nothing is rendered");
        HeldRender render;
        SaveOutcome outcome;
        saveCreatorDocumentPdfExport(render.render(), u"Plan.pdf"_s, dialog, [] { return false; }, outcome.done());
        EXPECT_EQ(render.renders, 0);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.written);
    }
    {
        SCOPED_TRACE("gone while rendering: no dialog");
        HeldRender render;
        SaveOutcome outcome;
        bool available = true;
        saveCreatorDocumentPdfExport(render.render(), u"Plan.pdf"_s, dialog, [&] { return available; }, outcome.done());
        ASSERT_EQ(render.renders, 1);
        // Changed between the start of the render and its answer, so only a second availability
        // check can stop the save.
        available = false;
        render.pending("%PDF-1.4", nullptr);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(dialog.isAsking());
    }
    EXPECT_TRUE(dialog.requests().empty());
}

TEST(SaveCreatorDocumentPdfExport, OffersTheRenderedBytesAndPassesFailuresOn)
{
    InMemorySaveFileDialog dialog;
    HeldRender render;
    SaveOutcome saved;
    saveCreatorDocumentPdfExport(render.render(), u"Plan.pdf"_s, dialog, {}, saved.done());
    render.pending("%PDF-1.4 bytes", nullptr);
    ASSERT_EQ(dialog.requests().size(), 1u);
    EXPECT_EQ(dialog.requests()[0].title, u"Belgeyi PDF olarak dışa aktar"_s);
    EXPECT_EQ(dialog.requests()[0].suggestedName, u"Plan.pdf"_s);
    EXPECT_EQ(dialog.requests()[0].bytes, "%PDF-1.4 bytes");
    // The dialog is still open, so the save has not answered; choosing a path below completes it.
    EXPECT_EQ(saved.calls, 0);
    dialog.choose(u"/tmp/Plan.pdf"_s);
    EXPECT_EQ(saved.calls, 1);
    EXPECT_TRUE(saved.written);

    SaveOutcome refused;
    saveCreatorDocumentPdfExport(render.render(), u"Plan.pdf"_s, dialog, {}, refused.done());
    render.pending({}, std::make_exception_ptr(PdfUnsupportedContentError(u"yok"_s)));
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.written);
    EXPECT_THROW(std::rethrow_exception(refused.failure), PdfUnsupportedContentError);
    // Still the one request of the first save: a failed render reaches the callback without
    // opening the dialog.
    EXPECT_EQ(dialog.requests().size(), 1u);
}

} // namespace
} // namespace orvel
