#include "features/shared/document/creator_editor_warmup.h"

#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_text_style.h"
#include "features/shared/document/creator_editor_toolbar_icons.h"
#include "ui/platform/after_pending_repaints.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using WarmupStep = std::function<void()>;

// Every letter of the Turkish alphabet in both cases, the digits and the usual punctuation.
const QString kWarmupSampleText = u"AaBbCcÇçDdEeFfGgĞğHhIıİiJjKkLlMmNnOoÖöPpRrSsŞşTtUuÜüVvYyZz QqWwXx "
                                  u"0123456789 .,;:!?'\"()[]-–—…/%&+=#*@₺"_s;

constexpr int kWarmedIconSize = 18;

// Lays the sample out in the face and draws it as a window's backing store would take it, so
// the face is loaded, its glyphs shaped and their pictures cached.
void warmDocumentFace(int weight, bool italic)
{
    EditorTextParagraph paragraph(
        {.text = kWarmupSampleText, .style = defaultEditorTextStyle().mergedWith({.fontWeight = weight, .italic = italic})});
    paragraph.layout(600);
    QImage canvas(QSize(600, int(paragraph.height()) + 1), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    paragraph.paint(painter, QPointF());
}

// In the ink of the theme in place when the step runs: the stored theme may take over from the
// first frame's after the warm-up began.
void warmEditorToolIcons(LineGlyph first, LineGlyph last)
{
    const QColor ink = QPalette().color(QPalette::ButtonText);
    for (int glyph = int(first); glyph <= int(last); ++glyph)
        creatorEditorToolIcon(LineGlyph(glyph), ink)
            .pixmap(QSize(kWarmedIconSize, kWarmedIconSize), qApp->devicePixelRatio());
}

std::vector<WarmupStep> editorWarmupSteps()
{
    std::vector<WarmupStep> steps;
    for (const bool italic : {false, true})
        for (const int weight : {400, 700})
            steps.push_back([weight, italic] { warmDocumentFace(weight, italic); });
    // The formatting tools stand together at the end of the glyphs, in the toolbar's order;
    // a few of them a step.
    constexpr int kIconsPerStep = 5;
    for (int glyph = int(LineGlyph::undo); glyph <= int(LineGlyph::moreTools); glyph += kIconsPerStep) {
        const auto first = LineGlyph(glyph);
        const auto last = LineGlyph(std::min(glyph + kIconsPerStep - 1, int(LineGlyph::moreTools)));
        steps.push_back([first, last] { warmEditorToolIcons(first, last); });
    }
    // The todo's timer tools and the headings button of the word-count bar.
    steps.push_back([] {
        for (const LineGlyph glyph : {LineGlyph::timer, LineGlyph::play, LineGlyph::stop, LineGlyph::article})
            warmEditorToolIcons(glyph, glyph);
    });
    return steps;
}

void runWarmupStep(QObject *context, std::shared_ptr<std::vector<WarmupStep>> steps, std::size_t next)
{
    if (next >= steps->size())
        return;
    runAfterPendingRepaints(context, [context, steps, next] {
        (*steps)[next]();
        runWarmupStep(context, steps, next + 1);
    });
}

} // namespace

void warmCreatorEditorAhead(QObject *context)
{
    runWarmupStep(context, std::make_shared<std::vector<WarmupStep>>(editorWarmupSteps()), 0);
}

} // namespace orvel
