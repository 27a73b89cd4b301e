#include "wayland_frame.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QWindow>

namespace {

// Qt's frame "bradient", Qt 6.4 to 6.8: its margins, and its 18 px buttons, 5 px apart and 8 px from
// the right, centred in the title bar; maximise is the second from the right.
constexpr QMargins kQtFrameMargins{3, 30, 3, 3};
constexpr int kButtonSize = 18;
constexpr int kButtonSpacing = 5;
constexpr int kButtonsRightMargin = 8;

}  // namespace

void keepFrameFromMaximising(QWindow& window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    // The margins tell Qt's own frame from a compositor's (none) and from another decoration plugin.
    if (window.frameMargins() != kQtFrameMargins) return;
    // The input region is given in the coordinates of the whole surface, frame included.
    const QRect surface(QPoint(0, 0), window.frameGeometry().size());
    const QRect maximise(surface.width() - (2 * kButtonSize) - kButtonSpacing - kButtonsRightMargin,
                         (kQtFrameMargins.top() - kButtonSize) / 2, kButtonSize, kButtonSize);
    window.setMask(QRegion(surface).subtracted(QRegion(maximise)));
}
