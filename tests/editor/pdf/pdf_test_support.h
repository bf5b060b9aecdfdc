#pragma once

#include "core/errors/errors.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/layout/editor_text_style.h"
#include "editor/pdf/creator_document_pdf_layout.h"
#include "editor/editor_screenshots.h"

#include <QFile>
#include <QImage>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::pdf_test {

// A run where the editor would put it: its box as wide as the editor's own font measures the
// text, times `widthFactor`; the box spans the line's ascent and descent at 1.45 line height.
inline CreatorDocumentPdfTextRun measuredRun(const QString &text, double x, double baseline,
                                             CreatorDocumentPdfFontFace face = CreatorDocumentPdfFontFace::regular,
                                             double fontSize = 14, double widthFactor = 1)
{
    const bool bold = face == CreatorDocumentPdfFontFace::bold || face == CreatorDocumentPdfFontFace::boldItalic;
    const bool italic = face == CreatorDocumentPdfFontFace::italic || face == CreatorDocumentPdfFontFace::boldItalic;
    EditorTextStyle style = defaultEditorTextStyle();
    style.fontSize = fontSize;
    style.fontWeight = bold ? 700 : 400;
    style.italic = italic;
    const QFontMetricsF metrics(editorFontFor(style, 1));
    const double width = metrics.horizontalAdvance(text) * widthFactor;
    return {.text = text,
            .x = x,
            .baseline = baseline,
            .bounds = QRectF(x, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
            .fontFace = face,
            .fontSize = fontSize,
            .color = 0xFF171717};
}

// The standard output of a poppler or qpdf tool; nothing when it is not installed or failed.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

inline std::optional<ToolRun> runTool(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return std::nullopt;
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

#define REQUIRE_TOOL(run, name)                                                                                    \
    if (!(run))                                                                                                    \
    GTEST_SKIP() << name << " is not installed (poppler-utils, qpdf)"

// The fonts pdffonts lists for the PDF at `path`, sorted by name; one that is not an embedded
// TrueType font with a Unicode map is named with " (not embedded TrueType with a Unicode map)".
// Nothing when pdffonts is not installed or failed.
inline std::optional<QStringList> pdfFontNames(const QString &path)
{
    const std::optional<ToolRun> run = runTool(QStringLiteral("pdffonts"), {path});
    if (!run || run->exitCode != 0)
        return std::nullopt;
    QStringList names;
    // Below the header and its rule: name, type (one or two words), encoding, emb, sub, uni, object, generation.
    for (const QString &line : run->output.split(u'\n', Qt::SkipEmptyParts).mid(2)) {
        const QStringList columns = line.simplified().split(u' ');
        const bool usable = line.contains(QStringLiteral("TrueType")) &&
                            columns.value(columns.size() - 5) == QStringLiteral("yes") &&
                            columns.value(columns.size() - 3) == QStringLiteral("yes");
        names << columns.value(0) + (usable ? QString() : QStringLiteral(" (not embedded TrueType with a Unicode map)"));
    }
    names.sort();
    return names;
}

// The four faces of the document font, as a PDF that embeds them names them.
inline const QStringList kNotoSansFaces{QStringLiteral("NotoSans-Bold"), QStringLiteral("NotoSans-BoldItalic"),
                                        QStringLiteral("NotoSans-Italic"), QStringLiteral("NotoSans-Regular")};

using editor_test::savePicture;

// The message of what stopped `render`; nothing when it finished.
template <class Render>
QString failureOf(Render render)
{
    try {
        render();
    } catch (const OrvelError &error) {
        return error.message();
    }
    return {};
}

// The file without the time QPdfWriter stamps it with, so two renders compare byte for byte.
inline QByteArray withoutCreationDate(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral(R"(/CreationDate \(D:[^)]*\))"));
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate ()")).toLatin1();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace orvel::pdf_test
