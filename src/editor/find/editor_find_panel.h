#pragma once

#include "editor/find/editor_find_state.h"

#include <QWidget>

class QLabel;
class QKeyEvent;
class QScrollArea;
class QToolButton;
class QPushButton;

namespace orvel {

class EditorFindField;

// The find panel above a document column: the query with its match counter and its
// previous, next and close buttons, and where replacing is allowed the replace toggle, the
// case option and the replace row. It shows an EditorFindState and hands it every change;
// it handles its own keys (Escape, Ctrl+F, Ctrl+H, Enter), since it lies outside the
// editor's key bindings. Element keys are the widgets' object names.
class EditorFindPanel : public QWidget, public EditorFindFields {
public:
    // Without `allowReplace` the panel is the query bar alone.
    EditorFindPanel(EditorFindState &state, bool allowReplace, QWidget *parent = nullptr);
    ~EditorFindPanel() override;

    // The heights of the query bar and of a row of tools at a text scale.
    static double findLineHeight(double textScale);
    static double findToolsHeight(double textScale);
    // What the view reserves for the open panel: never more than the view less 32 px.
    double reservedHeight(double viewportHeight) const;
    void setTextScale(double textScale);
    // As tall as the open panel wants to be.
    QSize sizeHint() const override;

    void focusQueryField() override;
    void releaseFieldFocus() override;
    bool fieldsComposing() const override;
    void refresh() override;

protected:
    // The panel's keys, from whichever of its parts has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class FindKey { close, find, replace, next, previous, replaceCurrent };

    QWidget *_buildQueryBar(QWidget *parent);
    QWidget *_buildToolsRow(QWidget *parent);
    QWidget *_buildReplaceRow(QWidget *parent);
    std::optional<FindKey> _findKey(const QKeyEvent &event) const;
    void _run(FindKey key);
    void _applySizes();
    double _wantedHeight() const;
    double _statusHeight() const;

    EditorFindState &_state;
    const bool _allowReplace;
    double _textScale = 1.0;
    bool _replaceShown = false;
    EditorFindField *_query = nullptr;
    QLabel *_count = nullptr;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QToolButton *_close = nullptr;
    QWidget *_queryBar = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_toolsRow = nullptr;
    QToolButton *_toggleReplace = nullptr;
    QToolButton *_caseSensitive = nullptr;
    QWidget *_replaceRow = nullptr;
    EditorFindField *_replacement = nullptr;
    QWidget *_replaceButtons = nullptr;
    QPushButton *_replaceCurrent = nullptr;
    QPushButton *_replaceAll = nullptr;
    QLabel *_status = nullptr;
};

} // namespace orvel
