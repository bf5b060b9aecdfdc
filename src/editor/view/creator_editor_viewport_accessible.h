#pragma once

#include <QAccessibleWidget>

namespace orvel {

class CreatorEditorViewport;

// The editor view as assistive technology sees it: one focusable, multi-line text field whose
// value is the column's whole text. A new value replaces the text with the caret at its end;
// selections and the caret go through the view, so a frozen view ignores them as it ignores
// the keyboard.
class CreatorEditorViewportAccessible final : public QAccessibleWidget,
                                              public QAccessibleTextInterface,
                                              public QAccessibleEditableTextInterface {
public:
    explicit CreatorEditorViewportAccessible(CreatorEditorViewport *view);

    // Makes Qt build this interface for every editor view.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    // Focusing the field asks for the keyboard, as a click would.
    void doAction(const QString &actionName) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    CreatorEditorViewport &_view() const;
};

} // namespace orvel
