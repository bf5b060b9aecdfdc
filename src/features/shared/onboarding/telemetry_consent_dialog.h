#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace orvel {

// The question whether Orvel may collect anonymous usage and performance figures: what is
// collected, what never is, and how long it is kept, scrollable when the window is short.
// `onChoice` hears true for "İzin ver" and false for "İzin verme".
class TelemetryConsentDialog : public QDialog {
public:
    TelemetryConsentDialog(QWidget *root, std::function<void(bool)> onChoice);

    QPushButton *denyButton() const { return _deny; }
    QPushButton *grantButton() const { return _grant; }

private:
    std::function<void(bool)> _onChoice;
    QPushButton *_deny;
    QPushButton *_grant;
};

// Asks the question over the window of `context`; only a choice ends it (neither Escape nor
// the window's close). `onResult` gets the choice, or nothing when the dialog ended without
// one. Returns the dialog, which deletes itself.
QDialog *showTelemetryConsentDialog(QWidget *context, std::function<void(std::optional<bool>)> onResult);

} // namespace orvel
