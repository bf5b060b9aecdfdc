#pragma once

#include "core/utils/instant.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvel {

// A choice of one of two or more segments, across the whole width.
class BudgetSegmentedChoice : public QWidget {
public:
    struct Segment {
        QString key;
        QString label;
        OrvelIcon icon;
    };
    BudgetSegmentedChoice(const std::vector<Segment> &segments, int selected, QWidget *parent = nullptr);
    int selected() const { return _selected; }

private:
    int _selected;
};

// A day to pick: "Tarih  05.01.2025" on an outlined button that opens the date picker between
// 1 January 2000 and 1 January 2100.
class BudgetDateButton : public QWidget {
public:
    BudgetDateButton(const QString &key, OrvelIcon icon, const QString &prefix, const QString &pickerHelp,
                     const Instant &initial, QWidget *parent = nullptr);
    // The chosen day at local midnight.
    Instant day() const;
    QPushButton *button() const { return _button; }

private:
    void _pick();
    void _show();

    QPushButton *_button;
    QString _prefix;
    QString _pickerHelp;
    Instant _day;
};

// The frame both budget editors share: a heading, the fields in one scrolling column at most
// 560 px wide, the error line and the "Vazgeç" and save buttons ("Kaydet" with a tick while
// editing, "Ekle" with a plus while adding). Fields are named by their keys.
class BudgetEditorDialog : public QDialog {
public:
    BudgetEditorDialog(QWidget *root, const QString &name, const QString &heading, bool editing);

    QLineEdit *addTextField(const QString &key, const QString &label, const QString &hint, OrvelIcon icon,
                            const QString &text);
    // Written as the amount field shows an amount: "12.50", "12".
    QLineEdit *addAmountField(const QString &key, std::optional<qint64> amountMinor);
    QPlainTextEdit *addNoteField(const QString &key, const QString &text);
    void addRow(QWidget *widget);
    void showError(const QString &message);
    // The save button runs `save`, and so does Return in the fields, the note's aside (it takes
    // Return for a new line); "Vazgeç" cancels. A new record starts with the focus in `first`.
    void connectActions(QLineEdit *first, std::function<void()> save, bool editing);

    QPushButton *saveButton() const { return _save; }
    QPushButton *cancelButton() const { return _cancel; }

private:
    QVBoxLayout *_fields;
    QLabel *_error;
    QPushButton *_cancel;
    QPushButton *_save;
};

// The amount of an amount field: what parses as money and is above 0, else nothing.
std::optional<qint64> budgetEditorAmount(const QString &text);

} // namespace orvel
