#pragma once

#include <QWidget>
#include <functional>

class QDialog;

namespace orvel {

// Opens "Bu sürümde neler yeni?" with the highlights of the running version over the window
// of `context`, at most 640 px high; in a window less than 360 px high its header, items and
// actions scroll together as one list instead of only the items. "Atla", "Anladım", Escape and
// the window's close all only end it.
// `closed` runs once it has closed. Marks nothing as seen: that is for the caller. Returns
// the dialog, which deletes itself.
QDialog *showReleaseHighlights(QWidget *context, std::function<void()> closed = {});

} // namespace orvel
