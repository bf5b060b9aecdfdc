#pragma once

#include "editor/actions/scripted_action_host.h"

#include <QStringList>

namespace orvel::find_test {

using namespace Qt::StringLiterals;

// The find panel's fields as a test plays them.
struct ScriptedFindFields : EditorFindFields {
    void focusQueryField() override { ++focused; }
    void releaseFieldFocus() override { ++released; }
    bool fieldsComposing() const override { return composing; }
    void refresh() override { ++refreshes; }

    int focused = 0;
    int released = 0;
    bool composing = false;
    int refreshes = 0;
};

inline CreatorIdeaDocumentBlock tableWithCell(const QString &caption, const QString &cellText)
{
    CreatorIdeaDocumentBlock block = editor_test::paragraph(caption);
    block.table = DocumentTable(u"t"_s, {u"c"_s}, {DocumentTableRow(u"r"_s, {DocumentTableCell(u"x"_s, cellText)})});
    return block;
}

inline QString cellText(const EditorDocumentController &controller, int row)
{
    // Reads just the first cell of the first table row, and the row asked for must hold a table
    // because the result is dereferenced unchecked.
    return controller.rows()[row].table()->rows()[0].cells()[0].text();
}

// "elma bir" / a table captioned "Tablo" whose cell is "elma iki" / "son elma": three
// matches of "elma", the second in the cell.
struct FindFixture : actions_test::ActionsFixture {
    FindFixture()
        : FindFixture({editor_test::paragraph(u"elma bir"_s), tableWithCell(u"Tablo"_s, u"elma iki"_s),
                       editor_test::paragraph(u"son elma"_s)})
    {
    }
    explicit FindFixture(const QList<CreatorIdeaDocumentBlock> &blocks) : ActionsFixture(blocks)
    {
        // The default constructor delegates here, so the fields are connected for both ways of
        // building the fixture.
        find().setFields(&fields);
    }
    EditorFindState &find() { return actions.find(); }
    void search(const QString &query, const QString &replacement = {})
    {
        find().openFind(true);
        find().queryChanged(query);
        find().replacementChanged(replacement);
        // Both strings are entered before the frame is finished, so a test looks at the state
        // after that frame.
        host.finishFrame();
    }
    QStringList texts()
    {
        return {controller->rows()[0].title(), cellText(*controller, 1), controller->rows()[2].title()};
    }

    ScriptedFindFields fields;
};

} // namespace orvel::find_test
