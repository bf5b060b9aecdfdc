#pragma once

#include "core/utils/instant.h"
#include "ui/widgets/orvel_icons.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvel {

// A field's caption in a creator dialog: small, in the hint colour.
QLabel *creatorDialogCaption(const QString &text);

// An optional day on a full-width outlined button ("05.03.2026", or `emptyLabel` while none
// is set) that opens the date picker between 1 January 2000 and 1 January 2100, and beside it,
// while a day is set, "Tarihi kaldır". The button is named `key`, the clear button `key`
// followed by "-clear".
class CreatorOptionalDateRow : public QWidget {
public:
    CreatorOptionalDateRow(const QString &key, const QString &emptyLabel, const QString &pickerHelp,
                           std::optional<Instant> day, std::function<void()> changed = {}, QWidget *parent = nullptr);

    const std::optional<Instant> &day() const { return _day; }
    // The button's leading icon, a calendar unless told otherwise.
    void setLeadingIcon(OrvelIcon icon);

private:
    void _pick();
    void _show();

    QString _emptyLabel;
    QString _pickerHelp;
    std::optional<Instant> _day;
    std::function<void()> _changed;
    QPushButton *_button;
    OrvelIconButton *_clear;
};

} // namespace orvel
