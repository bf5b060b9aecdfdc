#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace orvel {

// The card that stands for the whole focus page while its data cannot be shown: the error form
// ("focus-error-card") with the retry button "focus-retry", or the loading form
// ("focus-loading-card") without a button.
class FocusStateCard : public QWidget {
public:
    enum class Form { error, loading };

    FocusStateCard(Form form, std::function<void()> retry, QWidget *parent = nullptr);
};

// The banner above the page's content while stale values show ("focus-state-banner"): the
// message, and the button "focus-banner-retry" when it may retry.
class FocusStateBanner : public QWidget {
public:
    explicit FocusStateBanner(std::function<void()> retry, QWidget *parent = nullptr);

    void setMessage(const QString &message, bool retries);
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_text;
    QPushButton *_retry;
};

} // namespace orvel
