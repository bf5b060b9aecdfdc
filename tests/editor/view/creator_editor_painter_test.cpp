#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_test_support.h"
#include "editor/view/creator_editor_painter_detail.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::detail;
using namespace orvel::editor_test;

namespace {

// Opaque black, so the expected colour of a translucent tint can be worked out with blended().
constexpr QRgb kBackground = 0xFF000000;
constexpr QSize kCanvas(900, 600);

// Carries no page settings, so the same configuration serves the continuous layout and the paged
// one.
EditorLayoutConfiguration painterConfigurationOf(const EditorDocumentController &controller, double width)
{
    return {.rows = controller.rowList(), .lineStarts = controller.lineStartList(), .width = width};
}

// `over` laid with its alpha on an opaque `base`.
QRgb blended(QRgb over, QRgb base)
{
    // An alpha of 128 gives a = 0.502, so a channel of 200 over 0 becomes qRound(100.4) = 100. The
    // result is opaque, and the alpha of `base` is not looked at.
    const double a = qAlpha(over) / 255.0;
    const auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1 - a)); };
    return qRgb(mix(qRed(over), qRed(base)), mix(qGreen(over), qGreen(base)), mix(qBlue(over), qBlue(base)));
}

// Allows each channel to be off by two for rounding while blending: 100 matches 102 but not 103.
// Alpha is not compared.
bool near(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) <= 2 && std::abs(qGreen(actual) - qGreen(expected)) <= 2 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 2;
}

// A continuous column of rows painted into an image; probes read what landed where.
class PainterFixture {
public:
    explicit PainterFixture(const QList<CreatorIdeaDocumentBlock> &blocks) : controller(controllerOf(blocks))
    {
        relayout();
    }

    void relayout()
    {
        // The layout has to know the current rows before it measures them. The measured list
        // replaces the old one instead of changing it, so painter fields taken earlier keep the
        // rows they were built with.
        layout.configure(painterConfigurationOf(*controller, kCanvas.width()));
        rows = std::make_shared<const QList<EditorRowLayout>>(layout.measureRange(0, kCanvas.height()));
    }

    CreatorEditorPainterFields fields() const
    {
        // The controller and the layout are passed as plain pointers, so the fields must not
        // outlive the fixture. With the viewport top at 0, a layout coordinate is also an image
        // coordinate at magnification 1.
        return {.controller = controller.get(),
                .layout = &layout,
                .pageColor = QColor(0xFFFFF0E0),
                .pageBorderColor = QColor(0xFF102030),
                .rows = rows,
                .viewportHeight = static_cast<double>(kCanvas.height()),
                .viewportTop = 0};
    }

    // Magnified, thin strokes cover whole pixels.
    QImage paint(const CreatorEditorPainterFields &f, int magnification = 1) const
    {
        QImage image(kCanvas * magnification, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so without the fill an untouched spot would not
        // read as background.
        image.fill(kBackground);
        QPainter painter(&image);
        // Only the painter's transform grows; the editor painter still gets kCanvas and works in
        // layout units. A caller that magnifies has to multiply its sample points by the same
        // factor.
        painter.scale(magnification, magnification);
        CreatorEditorPainter(f).paint(painter, kCanvas);
        return image;
    }

    // A point inside the boxes of [start, end) of row `index`, just below their top edge, where
    // lowercase text leaves the background alone.
    QPoint probe(int index, int start, int end) const
    {
        const EditorRowLayout &row = rows->at(index);
        // The boxes are relative to the row's text and need the row's offset to become canvas
        // coordinates. Only the first box is used, so the range must not be empty and should stay
        // on one line.
        const QRectF box = row.painter->boxesForRange(start, end).first().rect.translated(row.textLeft, row.textTop);
        return QPoint(qRound(box.center().x()), qRound(box.top() + 2));
    }

    std::unique_ptr<EditorDocumentController> controller;
    // Mutable so that the const fields() can hand out a non-const pointer to it.
    mutable EditorViewportLayout layout;
    std::shared_ptr<const QList<EditorRowLayout>> rows;
};

} // namespace

TEST(CreatorEditorPainter, TintsTheSelectionRowByRowUpToItsEnd)
{
    // The rows hold 9, 9 and 4 characters with one line break between them, so they start at
    // offsets 0, 10 and 20. The range 5 to 12 therefore covers columns 5 to 9 of the first row and
    // 0 to 2 of the second.
    PainterFixture fixture(paragraphs({u"aaaa aaaa"_s, u"cccc cccc"_s, u"eeee"_s}));
    const QRgb tint = blended(CreatorEditorPainter::kSelectionColor, kBackground);
    struct Case {
        const char *name;
        EditorTextSelection selection;
        bool firstTinted, secondTinted, thirdTinted;
    };
    const Case cases[] = {
        // From the middle of the first row to the middle of the second.
        {"across two rows", EditorTextSelection::range(5, 12), true, true, false},
        // Ending exactly at the third row's line start leaves that row alone.
        {"up to a line start", EditorTextSelection::range(10, 20), false, true, false},
        {"a caret", EditorTextSelection::collapsed(2), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A selection changes no text, so the rows measured at the start stay valid for every
        // case.
        fixture.controller->setSelection(c.selection);
        const QImage image = fixture.paint(fixture.fields());
        EXPECT_EQ(near(image.pixel(fixture.probe(0, 6, 9)), tint), c.firstTinted);
        // The probe sits in the middle of three equal letters, at column 1.5, which is still
        // inside a selection that ends at column 2.
        EXPECT_EQ(near(image.pixel(fixture.probe(1, 0, 3)), tint), c.secondTinted);
        EXPECT_EQ(near(image.pixel(fixture.probe(2, 0, 4)), tint), c.thirdTinted);
    }
}

TEST(CreatorEditorPainter, DrawsTheCaretOnlyWithFocusAndACollapsedSelection)
{
    PainterFixture fixture(paragraphs({u"aaaa"_s}));
    CreatorEditorPainterFields f = fixture.fields();
    // The caret rectangle is set by hand, so the test does not depend on where the layout would
    // place it. The sampled point (42, 20) lies inside x 40 to 44 and y 10 to 30.
    f.caretRect = QRectF(40, 10, 4, 20);
    const QPoint inside(42, 20);
    const QRgb caret = CreatorEditorPainter::kCaretColor;

    fixture.controller->setSelection(EditorTextSelection::collapsed(2));
    f.showCaret = true;
    EXPECT_TRUE(near(fixture.paint(f).pixel(inside), caret));
    f.showCaret = false;
    EXPECT_TRUE(near(fixture.paint(f).pixel(inside), kBackground));
    f.showCaret = true;
    // showCaret stays true here, so the range alone has to hide the caret. The selection may tint
    // the pixel, which is why the check asks only that it is not the caret colour.
    fixture.controller->setSelection(EditorTextSelection::range(0, 3));
    EXPECT_FALSE(near(fixture.paint(f).pixel(inside), caret));
}

TEST(CreatorEditorPainter, UnderlinesTheOpenCompositionOnly)
{
    PainterFixture fixture(paragraphs({u"aaaa"_s}));
    // The composing range 4 to 8 covers "kana", and the four letters before it are committed text.
    fixture.controller->applyEditingValue(
        {.text = u"aaaakana"_s, .selection = EditorTextSelection::collapsed(8), .composing = {4, 8}});
    fixture.relayout();
    constexpr int kMagnification = 4;
    const QImage image = fixture.paint(fixture.fields(), kMagnification);
    const EditorRowLayout &row = fixture.rows->first();
    const auto bottomOf = [&](int start, int end) {
        const QRectF box = row.painter->boxesForRange(start, end).first().rect.translated(row.textLeft, row.textTop);
        // Scaling before rounding keeps the sample within half an image pixel of the box's bottom
        // edge, instead of half a layout unit.
        return image.pixel((QPointF(box.center().x(), box.bottom()) * kMagnification).toPoint());
    };
    // Both ranges lie well inside their part of the text: 5 to 7 is centred on offset 6 in the
    // composition, 1 to 3 on offset 2 outside it.
    EXPECT_TRUE(near(bottomOf(5, 7), CreatorEditorPainter::kCaretColor));
    EXPECT_TRUE(near(bottomOf(1, 3), kBackground));
}

TEST(CreatorEditorPainter, TintsFindMatchesInEveryRowTheyTouchAndTheCurrentOneApart)
{
    PainterFixture fixture(paragraphs({u"aaaa aaaa"_s, u"cccc cccc"_s, u"eeee eeee"_s}));
    CreatorEditorPainterFields f = fixture.fields();
    // The first match runs from the first row into the second; the second is the current one.
    f.findMatches = std::make_shared<const QList<EditorTextMatch>>(
        QList<EditorTextMatch>{{5, 12}, {25, 29}});
    f.currentMatchIndex = 1;
    const QImage image = fixture.paint(f);

    // The rows start at 0, 10 and 20. The match 5 to 12 thus ends at column 2 of the second row,
    // where columns 5 to 9 stay background, and 25 to 29 is columns 5 to 9 of the third.
    const QRgb match = blended(CreatorEditorPainter::kFindMatchColor, kBackground);
    const QRgb current = blended(CreatorEditorPainter::kCurrentFindMatchColor, kBackground);
    EXPECT_TRUE(near(image.pixel(fixture.probe(0, 6, 9)), match));
    EXPECT_TRUE(near(image.pixel(fixture.probe(1, 0, 2)), match));
    EXPECT_TRUE(near(image.pixel(fixture.probe(1, 5, 9)), kBackground));
    EXPECT_TRUE(near(image.pixel(fixture.probe(2, 5, 9)), current));
    // The search goes by where matches start: offset 6 lies inside the first match, yet the answer
    // is 1, the match starting at 25. Past the last start the answer is the list's length, here 2,
    // which is not a valid index.
    EXPECT_EQ(CreatorEditorPainter(f).lowerBoundFindMatch(6), 1);
    EXPECT_EQ(CreatorEditorPainter(f).lowerBoundFindMatch(30), 2);
}

TEST(CreatorEditorPainter, FillsADoneTodoAndOutlinesAnOpenOne)
{
    CreatorIdeaDocumentBlock open = paragraph(u"açık"_s);
    open.blockType = CreatorIdeaBlockType::todo;
    CreatorIdeaDocumentBlock done = open;
    done.title = u"bitti"_s;
    done.isCompleted = true;
    PainterFixture fixture({open, done});
    constexpr int kMagnification = 4;
    const QImage image = fixture.paint(fixture.fields(), kMagnification);
    // Points are given in layout units: an offset of (5, 9) from a box corner is (20, 36) in the
    // magnified image.
    const auto at = [&](QPointF point) { return image.pixel((point * kMagnification).toPoint()); };

    const QRectF openBox = *fixture.rows->at(0).checkboxRect;
    const QRectF doneBox = *fixture.rows->at(1).checkboxRect;
    // The open box: a grey outline around an empty inside.
    EXPECT_TRUE(near(at(QPointF(openBox.center().x(), openBox.top())), CreatorEditorPainter::kOpenTodoColor));
    EXPECT_TRUE(near(at(openBox.center()), kBackground));
    // The done box: blue inside, the white check's first stroke through (left + 5, top + 9).
    EXPECT_TRUE(near(at(doneBox.topLeft() + QPointF(2, 2)), CreatorEditorPainter::kDoneTodoColor));
    EXPECT_TRUE(near(at(doneBox.topLeft() + QPointF(5, 9)), 0xFFFFFFFF));
}

TEST(CreatorEditorPainter, DrawsPagesOnlyForALayoutWithAPagePlan)
{
    PainterFixture continuous(paragraphs({u"aaaa"_s}));
    EXPECT_TRUE(near(continuous.paint(continuous.fields()).pixel(QPoint(100, 30)), kBackground));

    EditorPagedViewportLayout paged;
    paged.configure(painterConfigurationOf(*continuous.controller, kCanvas.width()));
    CreatorEditorPainterFields f = continuous.fields();
    // Row positions belong to the layout that measured them, so the layout and the rows are
    // exchanged together. Paged rows with the continuous layout would describe two different
    // canvases.
    f.layout = &paged;
    f.rows = std::make_shared<const QList<EditorRowLayout>>(paged.measureRange(0, kCanvas.height()));
    const QImage image = continuous.paint(f);
    const double origin = paged.pageOriginX();
    // Inside the page's top margin, left of the page, and the page's border column.
    EXPECT_TRUE(near(image.pixel(QPoint(qRound(origin + 20), 20)), 0xFFFFF0E0));
    EXPECT_TRUE(near(image.pixel(QPoint(qRound(origin - 4), 20)), kBackground));
    // The first whole pixel column at or right of the page's edge: an origin of 52.5 gives 53. The
    // stroke may cover the column only in part, so the check is just that it differs from the page
    // colour.
    EXPECT_FALSE(near(image.pixel(QPoint(qRound(std::ceil(origin)), 20)), 0xFFFFF0E0));
}

TEST(CreatorEditorPainter, RepaintsOnlyWhenSomethingItDrawsChanged)
{
    PainterFixture fixture(paragraphs({u"aaaa"_s, u"cccc"_s}));
    CreatorEditorPainterFields base = fixture.fields();
    base.showCaret = true;
    base.caretRect = QRectF(10, 10, 2, 16);
    // Keeps the state as it was at construction and is the reference for every case below.
    const CreatorEditorPainter previous(base);
    EXPECT_FALSE(CreatorEditorPainter(base).shouldRepaint(previous));
    EXPECT_FALSE(CreatorEditorPainter(base).shouldRepaint(CreatorEditorPainter(
        [&] {
            CreatorEditorPainterFields copy = base;
            // Rows are compared by content, so measuring again without a difference costs no
            // repaint.
            copy.rows = std::make_shared<const QList<EditorRowLayout>>(*base.rows);
            return copy;
        }())))
        << "a new list of the same rows draws the same";

    struct Case {
        const char *name;
        std::function<void(CreatorEditorPainterFields &)> change;
    };
    const Case cases[] = {
        {"a row moved down",
         [](CreatorEditorPainterFields &f) {
             // The shared list is const and also belongs to `base`, so the case edits a copy.
             QList<EditorRowLayout> rows = *f.rows;
             rows[1].top += 1;
             rows[1].textTop += 1;
             f.rows = std::make_shared<const QList<EditorRowLayout>>(rows);
         }},
        {"another match list object",
         [](CreatorEditorPainterFields &f) {
             // Match lists are compared by identity, unlike rows: an equal copy counts as a
             // change. Copying works here because the default fields already hold a list.
             f.findMatches = std::make_shared<const QList<EditorTextMatch>>(*f.findMatches);
         }},
        {"focus lost", [](CreatorEditorPainterFields &f) { f.showCaret = false; }},
        {"the scroll offset", [](CreatorEditorPainterFields &f) { f.viewportTop = 1; }},
        {"a sideways scroll", [](CreatorEditorPainterFields &f) { f.viewportLeft = 1; }},
        {"the view height", [](CreatorEditorPainterFields &f) { f.viewportHeight = 10; }},
        {"the caret rectangle", [](CreatorEditorPainterFields &f) { f.caretRect = QRectF(1, 1, 1, 10); }},
        {"the current match", [](CreatorEditorPainterFields &f) { f.currentMatchIndex = 0; }},
        {"the page colour", [](CreatorEditorPainterFields &f) { f.pageColor = Qt::red; }},
        {"the page border colour", [](CreatorEditorPainterFields &f) { f.pageBorderColor = Qt::red; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from `base` again, so one change cannot hide behind another.
        CreatorEditorPainterFields changed = base;
        c.change(changed);
        EXPECT_TRUE(CreatorEditorPainter(changed).shouldRepaint(previous));
    }

    // A selection and a formatting change (same text, new revision) both repaint.
    fixture.controller->setSelection(EditorTextSelection::range(1, 3));
    // Both painters point at the same controller, so the difference shows only because `previous`
    // took its editing value when it was built.
    EXPECT_TRUE(CreatorEditorPainter(base).shouldRepaint(previous));
    fixture.controller->setSelection(EditorTextSelection::range(0, 4));
    // Built after the range is set, so the later comparison sees the formatting change alone and
    // not a moved selection.
    const CreatorEditorPainter selected(base);
    fixture.controller->toggleTextMark(DocumentTextMark::bold);
    EXPECT_EQ(fixture.controller->value().text, selected.value().text);
    EXPECT_TRUE(CreatorEditorPainter(base).shouldRepaint(selected));
}

TEST(CreatorEditorPainter, AKeystrokeRepaintsTheBandOfTheRowsItChanged)
{
    PainterFixture fixture(paragraphs({u"aaaa"_s, u"cccc"_s, u"eeee"_s, u"gggg"_s}));
    const auto centre = [&](int row) {
        const EditorRowLayout &layout = fixture.rows->at(row);
        return layout.textTop + layout.painter->height() / 2;
    };
    const auto within = [](const CreatorEditorRepaint &band, double y) { return y >= band.top && y < band.bottom; };
    // The view keeps its match list object while the matches stay the same.
    const CreatorEditorPainterFields base = fixture.fields();
    // Takes the newest rows but keeps the match list object of `base`, since a new list object
    // would by itself count as a change.
    const auto current = [&] {
        CreatorEditorPainterFields fields = base;
        fields.rows = fixture.rows;
        return fields;
    };
    // Taken before typing; the edits below leave the first row where it is, and a letter in the
    // second row does not move the third.
    const double first = centre(0);
    const double third = centre(2);

    // A letter typed into the second row: its band only.
    fixture.controller->setSelection(EditorTextSelection::collapsed(7));
    // The rows start at 0, 5, 10 and 15, so offset 7 is the middle of "cccc". The painter has to
    // be built before the key arrives, or it would already hold the new text.
    const CreatorEditorPainter placed(current());
    typeText(*fixture.controller, u"x"_s);
    fixture.relayout();
    const CreatorEditorRepaint typed = CreatorEditorPainter(current()).repaintAfter(placed);
    // A full repaint would cover the edited row too, so the band checks mean something only when
    // this is false.
    ASSERT_FALSE(typed.everything);
    EXPECT_TRUE(within(typed, centre(1)));
    EXPECT_FALSE(within(typed, first));
    EXPECT_FALSE(within(typed, third));

    // A line break moves every row below it: the band reaches the last row.
    const CreatorEditorPainter beforeBreak(current());
    typeText(*fixture.controller, u"\n"_s);
    fixture.relayout();
    const CreatorEditorRepaint broken = CreatorEditorPainter(current()).repaintAfter(beforeBreak);
    ASSERT_FALSE(broken.everything);
    EXPECT_FALSE(within(broken, first));
    // The break splits "ccx" from "cc" and makes five rows, so index 4 is the old fourth row, now
    // one line lower.
    EXPECT_TRUE(within(broken, centre(4)));
}
