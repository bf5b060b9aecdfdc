/*
 * Reads four font faces into memory and registers them with Qt under the document's own family
 * name. The loader keeps the order: ensureLoaded gets the faces from assets, registers them with
 * the epoch muted, then advances the epoch so that cached measurements become outdated. The free
 * functions at the end share one loader for the process.
 */
#include "editor/layout/editor_document_fonts.h"

#include "core/errors/errors.h"
#include "core/platform/noto_sans_faces.h"
#include "editor/layout/editor_font_metrics_epoch.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QByteArray readFace(const QString &file)
{
    const QString path = findNotoSansFace(file);
    QFile face(path);
    // The empty path is tested first, so a face that was not found is never opened.
    if (path.isEmpty() || !face.open(QIODevice::ReadOnly))
        throw StateError(u"Document font face "_s + file + u" is not installed."_s);
    QByteArray bytes = face.readAll();
    // readAll reports a failed read only by what it returns, so an empty result is taken as a
    // failure, as is an empty file.
    if (bytes.isEmpty())
        throw StateError(u"Document font face "_s + file + u" could not be read."_s);
    return bytes;
}

} // namespace

QString editorDocumentFontFamily() { return u"OrvelDocumentSans"_s; }

EditorDocumentFontAssets::EditorDocumentFontAssets(QByteArray regular, QByteArray bold, QByteArray italic,
                                                   QByteArray boldItalic)
    : _regular(std::move(regular)), _bold(std::move(bold)), _italic(std::move(italic)),
      _boldItalic(std::move(boldItalic))
{
    // Own copies: QByteArray shares until written, so detach from the caller's buffers.
    _regular.detach();
    _bold.detach();
    _italic.detach();
    _boldItalic.detach();
}

EditorDocumentFontLoader::EditorDocumentFontLoader(ReadAssets readAssets, RegisterFaces registerFaces,
                                                   EditorFontMetricsEpoch &epoch)
    : _readAssets(std::move(readAssets)), _registerFaces(std::move(registerFaces)), _epoch(epoch)
{
}

const EditorDocumentFontAssets &EditorDocumentFontLoader::assets()
{
    // Once a read has failed, each later call throws the same exception without touching the
    // files.
    if (_readFailure)
        std::rethrow_exception(_readFailure);
    if (!_assets) {
        try {
            _assets.emplace(_readAssets());
        } catch (...) {
            _readFailure = std::current_exception();
            throw;
        }
    }
    return *_assets;
}

void EditorDocumentFontLoader::ensureLoaded()
{
    if (_loaded)
        return;
    // Fetched before the epoch is muted, so a failed read leaves before anything is registered.
    const EditorDocumentFontAssets &faces = assets();
    {
        // The inner block ends the muting before advance runs, and its destructor also ends it
        // when registration throws.
        EditorFontMetricsEpoch::QuietScope quiet(_epoch);
        _registerFaces(editorDocumentFontFamily(), faces);
    }
    // Set only after registration has returned, so a failure leaves the loader ready to try again.
    // It precedes advance, so a listener that calls ensureLoaded again returns at once.
    _loaded = true;
    _epoch.advance();
}

EditorDocumentFontAssets readSystemEditorDocumentFontAssets()
{
    // The list must hold at least four files in the order regular, bold, italic, bold italic,
    // since the positions decide which face is which.
    const QStringList &files = notoSansFaceFiles();
    return EditorDocumentFontAssets(readFace(files[0]), readFace(files[1]), readFace(files[2]), readFace(files[3]));
}

void registerEditorDocumentFaces(const QString &family, const EditorDocumentFontAssets &assets)
{
    QStringList registered;
    for (const QByteArray *face : {&assets.regular(), &assets.bold(), &assets.italic(), &assets.boldItalic()}) {
        const int id = QFontDatabase::addApplicationFontFromData(*face);
        if (id < 0)
            throw StateError(u"A document font face could not be registered."_s);
        // Several faces can report the same family, so each name is kept once, in the order first
        // seen.
        for (const QString &name : QFontDatabase::applicationFontFamilies(id))
            if (!registered.contains(name))
                registered << name;
    }
    // QFontDatabase names a family after the font files; the document's own family name
    // resolves to it.
    QFont::insertSubstitutions(family, registered);
}

namespace {

EditorDocumentFontLoader &processLoader()
{
    // Built on first use. The epoch is created as an argument, before the loader is complete, so
    // it is destroyed after the loader that refers to it.
    static EditorDocumentFontLoader loader(readSystemEditorDocumentFontAssets, registerEditorDocumentFaces,
                                           editorDocumentFontMetricsEpochListenable());
    return loader;
}

} // namespace

const EditorDocumentFontAssets &loadEditorDocumentFontAssets() { return processLoader().assets(); }

void ensureEditorDocumentFontsLoaded() { processLoader().ensureLoaded(); }

} // namespace orvel
