#pragma once

#include <QMargins>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>

class QWindow;

// Qt's own Wayland frame, which it draws where the compositor draws none (weston, GNOME), shows a
// maximise button whatever the window's size and flags, up to Qt 6.8 at least, and its click asks the
// compositor to maximise. A compositor that grants it wants the window at the new size, which a
// window of one size cannot give: GNOME shows it at the corner for a moment, weston ends the program.
// So the window's input region leaves out that button: a click on it reaches no part of the
// program, and nothing is asked. The region follows the frame, which a compositor that first offers
// to draw one may hand back to Qt after the window is shown. Elsewhere (X11, a compositor's own
// frame) nothing changes. A workaround, listed in docs/platform_workarounds.md.
void keepFrameFromMaximising(QWindow& window);

// Whether the program runs on one of Qt's Wayland platforms (wayland, wayland-egl, ...).
bool onWayland();

// The frame Qt draws around a window, as far as this program can tell.
struct QtFrame {
    QString decoration;  // the decoration plugin Qt takes; empty where that is not known
    int qtMinorVersion = 0;
    QMargins margins;
    QSize surface;  // the window with its frame
};

// The input region that leaves out the maximise button of bradient, qt6-wayland's frame, of Qt 6.4
// to 6.8, whose layout this code knows; for any other frame none (an empty region): the frame stays
// as Qt draws it, maximise button included.
QRegion inputRegionWithoutMaximise(const QtFrame& frame);

// Gives the window the input region of its frame now and whenever its frame may have changed;
// `frameOf` tells the frame.
void followFrame(QWindow& window, std::function<QtFrame(const QWindow&)> frameOf);
