#pragma once

// The main window's "Вид" menu, where commands installed beside the window
// (history, operator, laboratory, protocols) put their items.

class QMenu;
class QWidget;

namespace zemvalkorta {

// The menu titled "Вид" (its mnemonic aside) of a main window, made when it
// has none; nothing for a window that is no main window.
QMenu* ViewMenu(QWidget* window);

}  // namespace zemvalkorta
