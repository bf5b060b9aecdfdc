#pragma once

#include <QLineEdit>

namespace orvel {

// A field of the find panel: it refuses an edit that would leave an unpaired surrogate,
// and tells whether an input method composition is open in it.
class EditorFindField : public QLineEdit {
public:
    explicit EditorFindField(QWidget *parent = nullptr);

    bool isComposing() const { return _composing; }

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool _composing = false;
};

} // namespace orvel
