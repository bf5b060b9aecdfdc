/*
 * Builds the editor's formatting row and keeps what its tools show in step with the document. The
 * constructor pairs buttons with predicates in `_rules` and with text marks in `_marks`; refresh()
 * walks both lists, so a tool entered there needs no further code to follow the document. A plain
 * tool calls the editor or its controller on a click. A menu tool works in three steps: opening
 * the menu stores a target, choosing an entry takes that target out, and the entry's action
 * receives it. A button in neither `_rules` nor refresh(), such as the indent tools, stays enabled
 * whatever the selection.
 */
#include "features/shared/document/creator_editor_toolbar.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/document_editing_session.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/texts/creator_task_seconds_text.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kToolIconSize = 18;
// The menu style sheet takes 8 off this, so an entry's content is at least 48 - 8 = 40 px high.
constexpr int kMenuEntryHeight = 48;

const QString kMixedHeading = u"Karışık"_s;

// Level 0 is body text: 0 gives "Normal", 2 gives "Başlık 2", and an empty level gives the mixed
// label. The heading menu's entries and the button's own text both come from here, so they stay
// alike.
QString headingText(std::optional<int> level)
{
    if (!level)
        return kMixedHeading;
    return *level == 0 ? u"Normal"_s : u"Başlık "_s + QString::number(*level);
}

} // namespace

// The order in here matters. The editor must already have its session, because the last step,
// refresh(), reads it. The scroll area takes its fixed height after the row is filled, and
// refresh() comes once `_heading`, `_timer`, `_recorded` and `_paper` exist, since it uses them
// without a test.
CreatorEditorToolbar::CreatorEditorToolbar(CreatorNativeDocumentEditor &editor, QWidget *parent)
    : QWidget(parent), _editor(editor)
{
    setObjectName(u"creator-editor-toolbar"_s);
    // An active mark and the paper view are drawn in the accent's container colours. Set before
    // the tools are made, and the row put in place before it fills, each tool takes its style once.
    const QColor container = mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.3);
    setStyleSheet(u"QToolButton:checked { background: %1; border-radius: 6px; }"_s.arg(container.name()));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 4, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"creator-editor-tools-scroll"_s);
    outer->addWidget(scroll, 1);
    auto *tools = new QWidget;
    tools->setObjectName(u"creator-editor-tools"_s);
    // The scroll area takes ownership of `tools`, which is why that was made without a parent. The
    // buttons are made without one too and get theirs when the row's layout takes them in.
    scroll->setWidget(tools);
    using Icon = CreatorEditorToolIcon;
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    // Asks the editor at each call instead of keeping the controller: the session may later answer
    // with another one, and the rules below live as long as the toolbar.
    const auto controller = [&editor]() -> EditorDocumentController & { return editor._controller(); };
    const auto composing = [controller] { return controller().compositionIsActive(); };
    const auto valid = [controller] { return controller().value().selection.isValid(); };
    // A bare caret is a valid but collapsed selection, so this holds only for a stretch of text.
    const auto selected = [controller] {
        const EditorTextSelection selection = controller().value().selection;
        return selection.isValid() && !selection.isCollapsed();
    };

    QToolButton *undo = _tool(Icon::undo, u"Geri al"_s, {}, [&editor] { editor._controller().undo(); });
    _rules.push_back({undo, [controller] { return controller().canUndo(); }});
    QToolButton *redo = _tool(Icon::redo, u"Yinele"_s, {}, [&editor] { editor._controller().redo(); });
    _rules.push_back({redo, [controller] { return controller().canRedo(); }});
    row->addWidget(undo);
    row->addWidget(redo);
    // The `true` is what makes this the outdent tool; the indent tool calls the same method with
    // its default argument.
    row->addWidget(_tool(Icon::outdent, u"Girintiyi azalt"_s, {}, [&editor] { editor._controller().indentSelection(true); }));
    row->addWidget(_tool(Icon::indent, u"Girintiyi artır"_s, {}, [&editor] { editor._controller().indentSelection(); }));
    // The click can leave the keyboard with the button, so the text takes it back and the caret's
    // row is scrolled into view.
    QToolButton *todo = _tool(Icon::todo, u"Maddeye dönüştür"_s, {}, [&editor] {
        editor._controller().setSelectionBlockType();
        editor._refocusBlocks();
    });
    _rules.push_back({todo, [&editor, composing] { return !composing() && !editor._selectionHasTable(); }});
    row->addWidget(todo);

    // No action is passed: the button opens its menu at once. Its object name has to be set before
    // _menuTool, which derives the menu's name from it: "creator-table-menu" gives
    // "creator-table-menu-entries".
    auto *table = _tool(Icon::insertTable, u"Tablo işlemleri"_s, u"creator-table-menu"_s, {});
    _tableMenu = _menuTool(table, _tableTarget);
    // `value` serves twice: it tells _tableAction what to do, and it ends the entry's object name,
    // from which _refreshMenus reads it back. A renamed key must be renamed in the comparisons
    // there as well.
    const auto tableEntry = [this](const QString &value, const QString &text) {
        _addEntry(_tableMenu, u"creator-table-menu-"_s + value, text,
                  [this, value](const Target &target) { _editor._tableAction(target, value); }, _tableTarget);
    };
    tableEntry(u"insert"_s, u"Tablo ekle…"_s);
    tableEntry(u"edit"_s, u"Tabloyu düzenle…"_s);
    tableEntry(u"copy"_s, u"Tabloyu kopyala"_s);
    tableEntry(u"cut"_s, u"Tabloyu kes"_s);
    tableEntry(u"delete"_s, u"Tabloyu sil…"_s);
    // A conflict does not close the menu, because copying a table is still possible then;
    // _refreshMenus decides entry by entry.
    _rules.push_back({table, [&editor, composing, valid] { return !editor._tableEditBusy && !composing() && valid(); }});
    row->addWidget(table);
    row->addWidget(_tool(Icon::newline, u"Yeni satır"_s, {}, [&editor] { editor._controller().insertNewline(); }));

    for (const auto &[mark, icon, tip, name] :
         {std::tuple{DocumentTextMark::bold, Icon::bold, u"Kalın"_s, u"bold"_s},
          std::tuple{DocumentTextMark::italic, Icon::italic, u"İtalik"_s, u"italic"_s},
          std::tuple{DocumentTextMark::underline, Icon::underline, u"Altı çizili"_s, u"underline"_s},
          std::tuple{DocumentTextMark::strikeThrough, Icon::strikeThrough, u"Üstü çizili"_s, u"strikeThrough"_s}}) {
        QToolButton *button = _formatTool(mark, icon, tip, name);
        // The need for selected text is tested a second time on the click, as _formatTool passes
        // true for it to _runTextFormatting.
        _rules.push_back({button, [composing, selected] { return !composing() && selected(); }});
        row->addWidget(button);
    }

    // Made by hand because _tool gives its buttons an icon, while this one shows the heading level
    // as text, which refresh() fills in.
    _heading = new QToolButton;
    _heading->setObjectName(u"creator-format-heading"_s);
    _heading->setToolTip(u"Başlık düzeyi"_s);
    _heading->setAutoRaise(true);
    _heading->setToolButtonStyle(Qt::ToolButtonTextOnly);
    _headingMenu = _menuTool(_heading, _headingTarget);
    for (int level = 0; level <= 3; ++level)
        _addEntry(_headingMenu, u"creator-format-heading-"_s + QString::number(level), headingText(level),
                  [this, level](const Target &target) {
                      // Both tests are needed. _blockTargetIsCurrent also accepts a target without
                      // a capability as long as input is not suspended, but a heading is set only
                      // with one captured at the menu's opening.
                      if (!target.capability || !_editor._blockTargetIsCurrent(target))
                          return;
                      // False, because a heading belongs to the block and a caret in it is enough.
                      // The captured capability goes along so that the formatting is judged by the
                      // state at the menu's opening.
                      _editor._runTextFormatting(
                          [level](EditorDocumentController &c) { c.setHeadingLevel(level); }, false, target.capability);
                  },
                  _headingTarget);
    // An invalid selection does not disable the button; the entry's own target check turns it
    // down.
    _rules.push_back({_heading, [composing] { return !composing(); }});
    row->addWidget(_heading);

    QToolButton *clear = _tool(Icon::clearFormat, u"Biçimlendirmeyi temizle"_s, u"creator-format-clear"_s, [&editor] {
        editor._runTextFormatting([](EditorDocumentController &c) { c.clearTextFormatting(); });
    });
    // A caret in a plain paragraph gives no selected text, level 0 and an empty style, so there is
    // nothing to clear and the tool is disabled. With a heading of level 2 the second test holds.
    // A missing level or style also enables it: an empty optional differs from 0.
    _rules.push_back({clear, [controller, composing, valid, selected] {
                          if (composing() || !valid())
                              return false;
                          const std::optional<DocumentBlockStyle> style = controller().selectionBlockStyle();
                          return selected() || controller().selectionHeadingLevel() != 0 || !style || !style->isEmpty();
                      }});
    row->addWidget(clear);

    // Icon, tool tip and visibility are left to refresh(), since they depend on the row the caret
    // is on.
    _timer = new QToolButton;
    _timer->setObjectName(u"creator-task-timer"_s);
    _timer->setAutoRaise(true);
    _timer->setIconSize({kToolIconSize, kToolIconSize});
    connect(_timer, &QToolButton::clicked, this, [&editor] { editor._toggleTimer(); });
    row->addWidget(_timer);
    // A button only in looks, so that it lines up with its neighbours: no click is connected, and
    // without a focus policy the keyboard does not stop on it.
    _recorded = new QToolButton;
    _recorded->setObjectName(u"creator-task-recorded-time"_s);
    _recorded->setAutoRaise(true);
    _recorded->setFocusPolicy(Qt::NoFocus);
    _recorded->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _recorded->setIconSize({kToolIconSize, kToolIconSize});
    _recorded->setIcon(orvelIcon(OrvelIcon::timer, _iconColour()));
    row->addWidget(_recorded);

    QToolButton *list = _tool(Icon::bulletedList, u"Liste türü"_s, u"creator-format-list"_s, {});
    _listMenu = _menuTool(list, _listTarget);
    for (const auto &[style, name, text] :
         {std::tuple{DocumentListStyle::none, u"none"_s, u"Listeyi kaldır"_s},
          std::tuple{DocumentListStyle::bullet, u"bullet"_s, u"Madde işaretli liste"_s},
          std::tuple{DocumentListStyle::numbered, u"numbered"_s, u"Numaralı liste"_s}})
        _addEntry(_listMenu, u"creator-format-list-"_s + name, text,
                  [this, style](const Target &target) {
                      // The running timer is tested again here, although _refreshMenus disabled
                      // the entries for it, because a timer may start after the menu opened.
                      if (!_editor._blockTargetIsCurrent(target) || !target.capability ||
                          _editor._selectionHasRunningTimer())
                          return;
                      _editor._runTextFormatting([style](EditorDocumentController &c) { c.setListStyle(style); },
                                                 false, target.capability);
                  },
                  _listTarget);
    // The hint sits in the same menu as the styles, so code that walks the menu's actions has to
    // step over it, as _refreshMenus does.
    _timerHint = _listMenu->addAction(u"Dönüştürmek için kronometreyi durdurun."_s);
    _timerHint->setObjectName(u"creator-format-list-timer-hint"_s);
    _timerHint->setEnabled(false);
    _rules.push_back({list, [composing, valid] { return !composing() && valid(); }});
    row->addWidget(list);

    QToolButton *inlineStyle =
        _tool(Icon::textFormat, u"Renk, boyut ve bağlantı"_s, u"creator-format-inline-style"_s,
              [&editor] { editor._editInlineStyle(); });
    _rules.push_back({inlineStyle, [composing, selected] { return !composing() && selected(); }});
    row->addWidget(inlineStyle);
    QToolButton *paragraph = _tool(Icon::alignLeft, u"Paragraf düzeni"_s, u"creator-format-paragraph-style"_s,
                                   [&editor] { editor._editParagraphStyle(); });
    _rules.push_back({paragraph, [composing, valid] { return !composing() && valid(); }});
    row->addWidget(paragraph);
    QToolButton *link = _tool(Icon::openInNew, u"Bağlantıyı aç"_s, u"creator-open-link"_s,
                              [&editor] { editor._openDocumentLink(); });
    // A caret is enough here; what counts is whether the controller finds a link for the
    // selection.
    _rules.push_back({link, [controller, composing] { return !composing() && controller().selectionLink(); }});
    row->addWidget(link);
    // Takes up the spare width, so in a wide column the tools stay together at the left.
    row->addStretch(1);

    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Room for the scroll bar is kept even while it is hidden, so the row does not change height
    // or lose part of its tools when the bar appears. Tools of 34 px and a bar of 14 px give 48
    // px. This has to follow the filling of the row, as the size hint counts the buttons in it.
    scroll->setFixedHeight(tools->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());

    QToolButton *clipboard = _tool(Icon::moreTools, u"Metin işlemleri"_s, u"creator-clipboard-menu"_s, {});
    _clipboardMenu = _menuTool(clipboard, _clipboardTarget);
    for (const auto &[value, text] : {std::pair{u"all"_s, u"Tümünü seç"_s}, std::pair{u"copy"_s, u"Kopyala"_s},
                                      std::pair{u"cut"_s, u"Kes"_s}, std::pair{u"paste"_s, u"Yapıştır"_s},
                                      std::pair{u"pastePlain"_s, u"Yalnızca metin olarak yapıştır"_s},
                                      std::pair{u"findReplace"_s, u"Bul/değiştir"_s}})
        _addEntry(_clipboardMenu, u"creator-clipboard-menu-"_s + value, text,
                  [this, value](const Target &target) { _editor._clipboard(target, value); }, _clipboardTarget);
    // Qt flips a checkable button by itself on a click. refresh() sets the check back to the paper
    // mode the session's view memory holds.
    _paper = _tool(Icon::page, u"A4 görünümü"_s, u"creator-paper-mode-toggle"_s, [&editor] { editor._togglePaperMode(); });
    _paper->setCheckable(true);

    // These two go beside the scroll area, not into it, so they stay in sight however far the
    // tools are scrolled.
    outer->addWidget(clipboard);
    outer->addWidget(_paper);
    refresh();
}

QColor CreatorEditorToolbar::_iconColour() const { return palette().color(QPalette::ButtonText); }

// The button has no parent yet, so the caller must put it into a layout. An empty `key` leaves the
// object name unset, and an empty `action` leaves the click unconnected, which the menu tools rely
// on.
QToolButton *CreatorEditorToolbar::_tool(CreatorEditorToolIcon icon, const QString &toolTip, const QString &key,
                                         std::function<void()> action)
{
    auto *button = new QToolButton;
    if (!key.isEmpty())
        button->setObjectName(key);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setIconSize({kToolIconSize, kToolIconSize});
    button->setIcon(creatorEditorToolIcon(icon, _iconColour()));
    // The test is needed because calling an empty std::function throws.
    if (action)
        connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

// Qt runs slots in the order they were connected: _tool connects the toggle first, so the refresh
// connected below already reads its result. The entry in `_marks` is what lets refresh() set the
// check.
QToolButton *CreatorEditorToolbar::_formatTool(DocumentTextMark mark, CreatorEditorToolIcon icon, const QString &toolTip,
                                               const QString &name)
{
    QToolButton *button = _tool(icon, toolTip, u"creator-format-"_s + name, [this, mark] {
        _editor._runTextFormatting([mark](EditorDocumentController &c) { c.toggleTextMark(mark); }, true);
    });
    button->setCheckable(true);
    // The click runs the toggle; the checked state shows the document's mark, not the click.
    connect(button, &QToolButton::clicked, this, [this] { refresh(); });
    _marks.push_back({button, mark});
    return button;
}

// The lambdas keep a reference to `target`, so it must live as long as the toolbar; pass one of
// its members, never a local. Each menu has a target of its own, so opening one menu leaves
// another's alone.
QMenu *CreatorEditorToolbar::_menuTool(QToolButton *button, std::optional<Target> &target)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(button->objectName() + u"-entries"_s);
    menu->setStyleSheet(u"QMenu::item { min-height: %1px; padding: 0 16px; }"_s.arg(kMenuEntryHeight - 8));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    connect(menu, &QMenu::aboutToShow, this, [this, &target] {
        target = _editor._captureTarget();
        _refreshMenus();
    });
    // A choice is told after the menu hid: the target is dropped once that has had its turn.
    connect(menu, &QMenu::aboutToHide, this, [this, &target] {
        // With `this` as context the call is dropped if the toolbar goes first, and `target` is a
        // member of it.
        QTimer::singleShot(0, this, [&target] { target.reset(); });
    });
    return menu;
}

// `target` is empty when the entry is made; the reference is read only when the entry is chosen.
// An entry triggered without its menu having been opened finds no target and does nothing.
void CreatorEditorToolbar::_addEntry(QMenu *menu, const QString &key, const QString &text,
                                     std::function<void(const Target &)> chosen, std::optional<Target> &target)
{
    QAction *entry = menu->addAction(text);
    entry->setObjectName(key);
    connect(entry, &QAction::triggered, this, [&target, chosen = std::move(chosen)] {
        // Consumed: a second choice from the same opening finds nothing.
        const std::optional<Target> captured = std::exchange(target, std::nullopt);
        if (captured)
            chosen(*captured);
    });
}

// Runs at the opening of whichever menu it is and brings the table and list entries up to date
// together.
void CreatorEditorToolbar::_refreshMenus()
{
    EditorDocumentController &controller = _editor._controller();
    const bool conflict = _editor._session->hasConflict();
    const EditorTextSelection selection = controller.value().selection;
    // An invalid selection has no row to look up, so its test must stand first. Only the row of
    // the selection's moving end is looked at.
    const bool caretTable =
        selection.isValid() && controller.rows()[controller.rowAtOffset(selection.extentOffset)].table().has_value();
    for (QAction *entry : _tableMenu->actions()) {
        // Cuts the common prefix off: "creator-table-menu-copy" leaves "copy".
        const QString value = entry->objectName().mid(QStringLiteral("creator-table-menu-").size());
        // Inserting needs no table but no conflict, copying needs a table only, and the rest need
        // a table and no conflict. With the caret in a table during a conflict, copying alone
        // stays enabled.
        entry->setEnabled(value == u"insert"_s ? !conflict : value == u"copy"_s ? caretTable : caretTable && !conflict);
    }
    const bool running = _editor._selectionHasRunningTimer();
    for (QAction *entry : _listMenu->actions())
        if (entry != _timerHint)
            entry->setEnabled(!running);
    _timerHint->setVisible(running);
}

// Reads its state afresh on each call and relies on nothing from the last one, so it may be called
// at any moment after construction, and more often than needed.
void CreatorEditorToolbar::refresh()
{
    for (const auto &[button, rule] : _rules)
        button->setEnabled(rule());
    EditorDocumentController &controller = _editor._controller();
    // setChecked() does not emit clicked(), so showing a mark here cannot run its toggle again.
    for (const auto &[button, mark] : _marks)
        button->setChecked(controller.selectionHasMark(mark));
    _heading->setText(headingText(controller.selectionHeadingLevel()));

    // The timer tools follow the todo the caret is on.
    const EditorTextSelection selection = controller.value().selection;
    // Points into the controller's rows, so it must not be kept beyond this call. It is null
    // without a valid selection.
    const EditorRow *caretRow =
        selection.isValid() ? &controller.rows()[controller.rowAtOffset(selection.extentOffset)] : nullptr;
    const auto &parameters = _editor._parameters;
    const bool todo = caretRow && caretRow->isTodo() && parameters.onToggleTaskTimer && !parameters.notePane;
    const bool running = todo && caretRow->id() && caretRow->id() == parameters.runningTaskId;
    _timer->setVisible(todo);
    _timer->setToolTip(running ? u"Madde kronometresini durdur"_s : u"Madde kronometresini başlat"_s);
    _timerIcon.show(*_timer, running ? OrvelIcon::stop : OrvelIcon::play, _iconColour());
    const bool recorded = todo && caretRow->id();
    _recorded->setVisible(recorded);
    if (recorded) {
        // A task missing from the hash counts as 0 seconds.
        _recorded->setText(u"Kayıtlı toplam "_s + formatCreatorTaskSeconds(parameters.taskSeconds.value(*caretRow->id())) +
                           (running ? u" · Çalışıyor"_s : QString()));
        _recorded->setToolTip(running ? u"Kayıtlı toplam yalnızca kaydedilmiş oturumları içerir. Çalışan oturumun süresi "
                                        u"kaydedilince toplama eklenecek."_s
                                      : u"Kayıtlı toplam, kaydedilmiş oturumlardaki süreyi gösterir."_s);
    }

    const bool paper = _editor._session->viewportMemory().paperMode;
    _paper->setChecked(paper);
    _paper->setToolTip(paper ? u"Kesintisiz görünüm"_s : u"A4 görünümü"_s);
    _paperIcon.show(*_paper, paper ? CreatorEditorToolIcon::stream : CreatorEditorToolIcon::page, _iconColour());
    // The view is not switched during a composition in the text or in a table cell, nor while
    // table edits wait to be taken over.
    _paper->setEnabled(!controller.compositionIsActive() && !_editor._tableCompositionActive &&
                       !_editor._tablesArePending());
}

} // namespace orvel
