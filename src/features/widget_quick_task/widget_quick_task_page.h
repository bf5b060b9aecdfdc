#pragma once

#include "core/utils/clock.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "providers/container/watched_value.h"

#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvel {

class ProviderContainer;
class WidgetEntranceOverlay;

// Whether the window's database is open yet.
enum class WidgetDatabaseState { preparing, ready, failed };

// One quick-add session of the widget's window: a card grown out of the widget's bounds over a
// dim scrim, where the user types a title, picks a planned day and a category or platform, and
// adds the task through the task commands. It ends once, through `finish`: created after a
// successful creation, not created after a cancel (the close button, "İptal", a tap beside the
// card, Escape). Controls are inactive while a creation runs and once the page is finishing.
class WidgetQuickTaskPage : public QWidget {
public:
    using Finish = std::function<void(bool created, const QString &sessionId)>;

    struct Setup {
        const ProviderContainer *container = nullptr;
        QString sessionId{};
        // The widget's bounds on the screen in physical pixels; none for the fallback bar.
        std::optional<QRectF> sourceBounds{};
        Finish finish{};
        // Gives today (its local day) on every rebuild.
        Clock clock = systemClock;
    };

    WidgetQuickTaskPage(Setup setup, QWidget *parent);

    void setDatabaseState(WidgetDatabaseState state);
    const QString &sessionId() const { return _setup.sessionId; }
    // The eased entrance, 0 (at the widget) to 1 (the card in place).
    double entrance() const { return _entrance; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    void _watchOptions();
    void _refresh();
    void _submit();
    void _cancel();
    void _finish(bool created);
    void _pickDate();
    void _pickAssignment();
    void _setPlannedDate(std::optional<Instant> day);
    void _setEntrance(double value);
    void _focusTitleWhenSettled();

    bool _controlsEnabled() const { return !_busy && !_finishing; }
    bool _isReady() const { return _database == WidgetDatabaseState::ready; }
    std::vector<Category> _usableCategories() const;
    std::vector<CreatorPlatform> _usablePlatforms() const;
    QString _assignmentText() const;
    QRectF _targetRect() const;
    QRectF _sourceRect() const;

    Setup _setup;
    WidgetDatabaseState _database = WidgetDatabaseState::preparing;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<std::vector<CreatorPlatform>> _platforms;
    bool _busy = false;
    bool _finishing = false;
    bool _entranceStarted = false;
    std::optional<QString> _error;
    std::optional<Instant> _plannedDate;
    std::optional<qint64> _categoryId;
    std::optional<qint64> _platformId;

    QVariantAnimation _entranceAnimation;
    double _entrance = 0;

    QFrame *_card = nullptr;
    QToolButton *_close = nullptr;
    QLineEdit *_title = nullptr;
    QLabel *_errorLine = nullptr;
    QLabel *_status = nullptr;
    QPushButton *_dateNone = nullptr;
    QPushButton *_dateToday = nullptr;
    QPushButton *_dateTomorrow = nullptr;
    QPushButton *_datePicker = nullptr;
    QPushButton *_assignment = nullptr;
    QPushButton *_cancelButton = nullptr;
    QPushButton *_submitButton = nullptr;
    WidgetEntranceOverlay *_overlay = nullptr;
};

} // namespace orvel
