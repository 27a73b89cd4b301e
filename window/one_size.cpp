#include "one_size.h"

#include <QEvent>
#include <QObject>
#include <QResizeEvent>
#include <QSize>
#include <QTimer>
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
        if (watched != &window_) return QObject::eventFilter(watched, event);
        // A compositor's full-screen size reaches the window after its state; the window keeps its size.
        if (event->type() == QEvent::Resize && fixedSize(window_) &&
            static_cast<QResizeEvent*>(event)->size() != window_.minimumSize()) {
            window_.resize(window_.minimumSize());
            return true;
        }
        // The window draws itself in this update, or anew once shown: the state goes back once that is done.
        if ((event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) && takeBackPending_) {
            takeBackPending_ = false;
            QTimer::singleShot(0, this, [this] { takeBack(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not at once where the window is shown: KWin shows a full-screen window at the screen's corner once
    // the window has drawn itself in that state, and puts it back where it was only when asked to leave
    // it after that. A window that is not shown draws nothing to wait for.
    void takeBackOtherSizes() {
        if ((window_.windowStates() & kOtherSizes) == 0 || takeBackPending_) return;
        if (!window_.isExposed()) {
            takeBack();
            return;
        }
        takeBackPending_ = true;
        window_.requestUpdate();
    }

    // Minimised stays: a window of one size can be minimised.
    void takeBack() { window_.setWindowStates(window_.windowStates() & ~kOtherSizes); }

    QWindow& window_;
    bool takeBackPending_ = false;
};

}  // namespace

void keepOneSize(QWindow& window) { new OneSizeKeeper(window); }

#include "one_size.moc"
