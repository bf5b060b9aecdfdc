#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace orvel {

class EditorFontMetricsEpoch;

// The family the A4 layout and the PDF export write with; registered from the four
// Noto Sans faces, so a page break found on screen holds on paper.
QString editorDocumentFontFamily();

// The whole font files of the family's four faces.
class EditorDocumentFontAssets {
public:
    EditorDocumentFontAssets(QByteArray regular, QByteArray bold, QByteArray italic, QByteArray boldItalic);

    const QByteArray &regular() const { return _regular; }
    const QByteArray &bold() const { return _bold; }
    const QByteArray &italic() const { return _italic; }
    const QByteArray &boldItalic() const { return _boldItalic; }

private:
    QByteArray _regular;
    QByteArray _bold;
    QByteArray _italic;
    QByteArray _boldItalic;
};

// Reads the faces once and registers the family once. The read is kept for the process,
// failed or not; a failed registration is forgotten, so the next call tries again with the
// faces already read. A successful registration advances the epoch exactly once.
class EditorDocumentFontLoader {
public:
    using ReadAssets = std::function<EditorDocumentFontAssets()>;
    // Registers the faces in the order regular, bold, italic, bold italic under the family.
    using RegisterFaces = std::function<void(const QString &family, const EditorDocumentFontAssets &assets)>;

    EditorDocumentFontLoader(ReadAssets readAssets, RegisterFaces registerFaces, EditorFontMetricsEpoch &epoch);

    const EditorDocumentFontAssets &assets();
    void ensureLoaded();
    bool isLoaded() const { return _loaded; }

private:
    ReadAssets _readAssets;
    RegisterFaces _registerFaces;
    EditorFontMetricsEpoch &_epoch;
    std::optional<EditorDocumentFontAssets> _assets;
    std::exception_ptr _readFailure;
    bool _loaded = false;
};

// The faces read from the system font folders (fonts-noto-core); a missing or unreadable
// file fails with a StateError naming it.
EditorDocumentFontAssets readSystemEditorDocumentFontAssets();
// Registers the faces with QFontDatabase and makes the family name resolve to them.
void registerEditorDocumentFaces(const QString &family, const EditorDocumentFontAssets &assets);

// The process's loader over the system faces and the process's epoch.
const EditorDocumentFontAssets &loadEditorDocumentFontAssets();
void ensureEditorDocumentFontsLoaded();

} // namespace orvel
