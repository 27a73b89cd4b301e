#pragma once

class QWindow;

// Qt's own Wayland frame, which it draws where the compositor draws none (weston, GNOME), shows a
// maximise button whatever the window's size and flags, up to Qt 6.8 at least, and its click asks the
// compositor to maximise. A compositor that grants it wants the window at the new size, which a
// window of one size cannot give: GNOME shows it at the corner for a moment, weston ends the program.
// So the shown window's input region leaves out that button: a click on it reaches no part of the
// program, and nothing is asked. Elsewhere (X11, a compositor's own frame) nothing changes.
void keepFrameFromMaximising(QWindow& window);
