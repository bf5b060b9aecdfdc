#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace orvel {

class ElidedLabel;

// A boxed help line, 40 px high: an information icon and the message on one line, cut with
// an ellipsis when the space is short.
class DesktopWorkspaceHint : public QFrame {
public:
    explicit DesktopWorkspaceHint(const QString &message, QWidget *parent = nullptr);

    ElidedLabel *message() const { return _message; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyColors();

    QLabel *_icon;
    ElidedLabel *_message;
};

} // namespace orvel
