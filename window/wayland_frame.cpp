#include "wayland_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLatin1String>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QVersionNumber>
#include <QWindow>

#include <utility>

namespace {

// Qt's frame "bradient", Qt 6.4 to 6.8: its margins, and its 18 px buttons, 5 px apart and 8 px from
// the right, centred in the title bar; maximise is the second from the right.
const QLatin1String kKnownDecoration("bradient");
constexpr int kFirstKnownMinor = 4;
constexpr int kLastKnownMinor = 8;
constexpr QMargins kQtFrameMargins{3, 30, 3, 3};
constexpr int kButtonSize = 18;
constexpr int kButtonSpacing = 5;
constexpr int kButtonsRightMargin = 8;

// The decoration plugin Qt's wayland platform takes, chosen as Qt 6.4 to 6.8 choose it, since Qt
// tells no program its name: the one QT_WAYLAND_DECORATION names, on GNOME Qt 6.8's GNOME-like
// ones, else the first installed, in an order only Qt knows: so known only where one is left.
QString qtDecoration() {
    QStringList installed;
    const QStringList folders = QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QDir plugins(folder + QStringLiteral("/wayland-decoration-client"));
        const QStringList files = plugins.entryList({QStringLiteral("lib*.so")}, QDir::Files);
        for (const QString& file : files) {
            const QString name = file.mid(3, file.size() - 6);
            if (!installed.contains(name)) installed.append(name);
        }
    }
    QString requested = qEnvironmentVariable("QT_WAYLAND_DECORATION");
    if (installed.contains(requested)) return requested;
    const QStringList gnomeLike{QStringLiteral("adwaita"), QStringLiteral("gnome")};
    const bool onGnome = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(QLatin1Char(':'))
                             .contains(QLatin1String("GNOME"));
    for (const QString& name : gnomeLike) {
        if (onGnome && installed.contains(name)) return name;
        installed.removeAll(name);
    }
    return installed.size() == 1 ? installed.first() : QString();
}

QtFrame qtFrameOf(const QWindow& window) {
    static const QString decoration = qtDecoration();
    static const int qtMinorVersion = QVersionNumber::fromString(QLatin1String(qVersion())).minorVersion();
    return {decoration, qtMinorVersion, window.frameMargins(), window.frameGeometry().size()};
}

// Sets the window's input region anew at each event after which its frame may differ: Qt repaints
// and resizes the window when it creates or drops its frame.
class FrameFollower : public QObject {
    Q_OBJECT

public:
    FrameFollower(QWindow& window, std::function<QtFrame(const QWindow&)> frameOf)
        : QObject(&window), window_(window), frameOf_(std::move(frameOf)) {
        window.installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::UpdateRequest:
            follow();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow() {
        const QRegion region = inputRegionWithoutMaximise(frameOf_(window_));
        if (region != window_.mask()) window_.setMask(region);
    }

    QWindow& window_;
    std::function<QtFrame(const QWindow&)> frameOf_;
};

}  // namespace

QRegion inputRegionWithoutMaximise(const QtFrame& frame) {
    if (frame.decoration != kKnownDecoration || frame.qtMinorVersion < kFirstKnownMinor ||
        frame.qtMinorVersion > kLastKnownMinor || frame.margins != kQtFrameMargins) {
        return {};
    }
    // The input region is given in the coordinates of the whole surface, frame included.
    const QRect surface(QPoint(0, 0), frame.surface);
    const QRect maximise(surface.width() - (2 * kButtonSize) - kButtonSpacing - kButtonsRightMargin,
                         (kQtFrameMargins.top() - kButtonSize) / 2, kButtonSize, kButtonSize);
    return QRegion(surface).subtracted(QRegion(maximise));
}

void followFrame(QWindow& window, std::function<QtFrame(const QWindow&)> frameOf) {
    new FrameFollower(window, std::move(frameOf));
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void keepFrameFromMaximising(QWindow& window) {
    if (!onWayland()) return;
    followFrame(window, qtFrameOf);
}

#include "wayland_frame.moc"
