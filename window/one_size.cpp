#include "one_size.h"

#include <QEvent>
#include <QObject>
#include <QResizeEvent>
#include <QSize>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kOtherSizes = Qt::WindowMaximized | Qt::WindowFullScreen;

bool fixedSize(const QWindow& window) { return window.minimumSize() == window.maximumSize(); }

// Takes back a maximised or full-screen state, and drops the resize a compositor sends with it.
class OneSizeKeeper : public QObject {
    Q_OBJECT

public:
    explicit OneSizeKeeper(QWindow& window) : QObject(&window), window_(window) {
        QObject::connect(&window, &QWindow::windowStateChanged, this, [this] { takeBackOtherSizes(); });
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A compositor's full-screen size reaches the window after its state; the window keeps its size.
        if (watched == &window_ && event->type() == QEvent::Resize && fixedSize(window_) &&
            static_cast<QResizeEvent*>(event)->size() != window_.minimumSize()) {
            window_.resize(window_.minimumSize());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void takeBackOtherSizes() {
        const Qt::WindowStates states = window_.windowStates();
        // Minimised stays: a window of one size can be minimised.
        if ((states & kOtherSizes) != 0) window_.setWindowStates(states & ~kOtherSizes);
    }

    QWindow& window_;
};

}  // namespace

void keepOneSize(QWindow& window) { new OneSizeKeeper(window); }

#include "one_size.moc"
