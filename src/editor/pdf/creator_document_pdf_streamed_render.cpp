#include "editor/pdf/creator_document_pdf_streamed_render.h"

#include "editor/pdf/creator_document_pdf_drawn_page.h"
#include "editor/pdf/creator_document_pdf_font_set.h"
#include "editor/pdf/creator_document_pdf_glyph_coverage.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvel {
namespace {

// A complete page on its way to the drawing thread: ready to draw, or what stopped that, or the
// first character of it the faces lack.
struct ReadyPdfPage {
    CreatorDocumentPdfDrawnPage drawn;
    std::exception_ptr failure;
    std::exception_ptr glyphFailure;
};

// Pages arrive in any order from the projection's threads; one thread of its own takes them
// in page order and draws them into the one writer. That thread reads the faces first, while
// the first rows are still measured, and the pages wait for them to be checked for glyphs and
// made ready on the projection's threads, so that thread only draws.
class PdfDrawingThread {
    using PageNode = std::map<qsizetype, ReadyPdfPage>::node_type;

public:
    PdfDrawingThread(const EditorDocumentFontAssets &assets, const QString &title)
        : _assets(assets), _title(title), _thread([this] { _draw(); })
    {
    }

    ~PdfDrawingThread()
    {
        {
            const std::lock_guard lock(_mutex);
            if (!_pageCount)
                _abandoned = true;
        }
        _arrived.notify_all();
        if (_thread.joinable())
            _thread.join();
    }

    PdfDrawingThread(const PdfDrawingThread &) = delete;
    PdfDrawingThread &operator=(const PdfDrawingThread &) = delete;

    // On a projection thread: checks the page's glyphs and makes it ready there once the faces
    // are read, then hands it over. A page with a glyph the faces lack is not drawn.
    void take(qsizetype index, const CreatorDocumentPdfPage &page)
    {
        ReadyPdfPage ready;
        if (const CreatorDocumentPdfFontSet *fonts = _readFonts()) {
            try {
                validateCreatorDocumentPdfGlyphCoverage(page, *fonts);
                try {
                    ready.drawn = drawnCreatorDocumentPdfPage(page, *fonts);
                } catch (...) {
                    ready.failure = std::current_exception();
                }
            } catch (...) {
                ready.glyphFailure = std::current_exception();
            }
        }
        // The pages the drawing thread is done with are freed here, off its thread.
        std::vector<PageNode> drawn;
        {
            const std::lock_guard lock(_mutex);
            _waiting.emplace(index, std::move(ready));
            drawn.swap(_drawn);
        }
        _arrived.notify_all();
    }

    // Once every page was handed over: the file, or the failure that comes first.
    QByteArray finish(qsizetype pageCount)
    {
        {
            const std::lock_guard lock(_mutex);
            _pageCount = pageCount;
        }
        _arrived.notify_all();
        _thread.join();
        if (_fontFailure)
            std::rethrow_exception(_fontFailure);
        if (_firstFailure)
            std::rethrow_exception(_firstFailure);
        if (_laterFailure)
            std::rethrow_exception(_laterFailure);
        return _bytes;
    }

private:
    // The faces once the drawing thread has read them; none when they could not be read.
    const CreatorDocumentPdfFontSet *_readFonts()
    {
        std::unique_lock lock(_mutex);
        _fontsRead.wait(lock, [this] { return _fontsDone; });
        return _fonts ? &*_fonts : nullptr;
    }

    bool _wasAbandoned()
    {
        const std::lock_guard lock(_mutex);
        return _abandoned;
    }

    // The next page in order, left where it is until the page after is asked for (no other
    // thread touches it meanwhile); nothing once the last was taken or the render was given up.
    // The page before is handed to the projection's threads to be freed there.
    const ReadyPdfPage *_next(qsizetype index)
    {
        std::unique_lock lock(_mutex);
        if (index > 0)
            _drawn.push_back(_waiting.extract(index - 1));
        _arrived.wait(lock, [&] {
            return _abandoned || _waiting.contains(index) || (_pageCount && index >= *_pageCount);
        });
        const auto found = _waiting.find(index);
        if (_abandoned || found == _waiting.end())
            return nullptr;
        return &found->second;
    }

    // A failure leaves the file unfinished, but the later pages are still checked for glyphs
    // the faces lack: that failure would have come before any other.
    void _draw()
    {
        {
            std::optional<CreatorDocumentPdfFontSet> fonts;
            try {
                fonts.emplace(_assets);
            } catch (...) {
                _fontFailure = std::current_exception();
            }
            const std::lock_guard lock(_mutex);
            _fonts = std::move(fonts);
            _fontsDone = true;
        }
        _fontsRead.notify_all();
        if (_fontFailure)
            return;
        try {
            CreatorDocumentPdfWriter writer(*_fonts, _title);
            qsizetype index = 0;
            for (const ReadyPdfPage *page = _next(index); page; page = _next(++index)) {
                if (page->glyphFailure)
                    std::rethrow_exception(page->glyphFailure);
                if (_laterFailure)
                    continue;
                if (page->failure) {
                    _laterFailure = page->failure;
                    continue;
                }
                try {
                    writer.addPage(page->drawn);
                } catch (...) {
                    _laterFailure = std::current_exception();
                }
            }
            if (!_laterFailure && !_wasAbandoned())
                _bytes = writer.finish();
        } catch (...) {
            _firstFailure = std::current_exception();
        }
    }

    const EditorDocumentFontAssets &_assets;
    const QString _title;
    std::mutex _mutex;
    std::condition_variable _fontsRead;
    bool _fontsDone = false;
    std::optional<CreatorDocumentPdfFontSet> _fonts;
    std::condition_variable _arrived;
    std::map<qsizetype, ReadyPdfPage> _waiting;
    std::vector<PageNode> _drawn;
    std::optional<qsizetype> _pageCount;
    bool _abandoned = false;
    // Written by the drawing thread only, read once it has ended. The faces that could not be
    // read come first, then a page's glyph the faces lack or the writer failing to start or
    // finish, then a page that could not be made ready or drawn.
    std::exception_ptr _fontFailure;
    std::exception_ptr _firstFailure;
    std::exception_ptr _laterFailure;
    QByteArray _bytes;
    std::thread _thread;
};

} // namespace

QByteArray renderCreatorDocumentPdfWhileProjecting(const QList<CreatorDocumentExportColumn> &columns,
                                                   const EditorDocumentFontAssets &assets, const QString &title,
                                                   WorkerPool *helperPool, int helpers)
{
    // A projection failure comes before the faces'.
    PdfDrawingThread drawing(assets, title);
    const qsizetype pages = streamCreatorDocumentPdfPages(
        columns, helperPool, helpers,
        [&drawing](qsizetype index, const CreatorDocumentPdfPage &page) { drawing.take(index, page); });
    return drawing.finish(pages);
}

} // namespace orvel
