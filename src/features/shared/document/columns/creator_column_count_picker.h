#pragma once

#include <QToolButton>
#include <functional>
#include <optional>

class QDialog;
class QMenu;

namespace orvel {

// The menu button with which the user proposes a document's column count: 1 to 6 directly, the
// current count when it is larger, and "Sayı belirle…" for any other number through a dialog.
// It only proposes; the owner applies the number (and may refuse it). `onChanged` gets a
// positive count different from the one shown when the choice was made, and nothing when the
// owner changed the count or disabled the picker meanwhile.
class CreatorColumnCountPicker : public QToolButton {
public:
    explicit CreatorColumnCountPicker(int count, std::function<void(int)> onChanged, QWidget *parent = nullptr);

    int count() const { return _count; }
    void setCount(int count);

    // The value of the menu entry that opens the count dialog.
    static constexpr int kCustomCount = -1;
    // What choosing an entry of the menu does; the menu calls it.
    void choose(int value);

private:
    void _fillMenu();
    void _propose(int noted, int choice);

    int _count;
    std::function<void(int)> _onChanged;
    QMenu *_menu;
};

// Opens "Sütun sayısını belirle" over the window of `context`, its field filled with
// `initialCount`; `onResult` gets the applied number, or nothing when the dialog was left.
QDialog *showCreatorColumnCountDialog(QWidget *context, int initialCount, std::function<void(std::optional<int>)> onResult);

} // namespace orvel
