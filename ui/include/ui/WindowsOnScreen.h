#pragma once

// Every window of the program lies whole on its screen, title bar included:
// a window shown where its frame would reach past the screen's available
// area (a saved position from a larger screen, a window larger than a small
// screen, a centred window whose title bar sits above the top edge) is moved,
// and shrunk if it must, once the window system has framed it.

#include <QRect>

class QWidget;

namespace zemvalkorta {

// The frame moved, and shrunk to the available area if it is larger, so that
// it lies inside `available`; a frame already inside comes back unchanged.
QRect FrameInside(const QRect& frame, const QRect& available);

// Brings `window`'s frame inside the available area of its screen now. A
// window that must shrink below its least size gets a smaller least size; a
// window of fixed size keeps it fixed at the smaller size. Maximised,
// full-screen and minimised windows are left to the window system.
void FitFrameOnScreen(QWidget* window);

// Fits every window of the application, dialogs and message boxes included,
// each time it is shown, as soon as its frame is known.
void KeepWindowsOnScreen();

}  // namespace zemvalkorta
