#include "announcer.h"

#include "utf8_qstring.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Of what happens away from the focus, Orca 43 speaks a notification that shows, as its role and
// name ("Benachrichtigung Zinsen: 12,50 €"); Qt 6.4's AT-SPI bridge passes neither an announcement
// nor the new text of a changed name or description. This one takes no room and draws nothing,
// so the window looks the same; it holds no focus.
class SpokenNotification final : public QWidget {
    Q_OBJECT

public:
    explicit SpokenNotification(QWidget* window) : QWidget(window) { setGeometry(0, 0, 0, 0); }
};

QAccessibleInterface* notificationAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(SpokenNotification::staticMetaObject.className())) {
        if (auto* notification = qobject_cast<SpokenNotification*>(object)) {
            return new QAccessibleWidget(notification, QAccessible::Notification);
        }
    }
    return nullptr;
}

SpokenNotification* notificationOf(const QWidget& window) {
    return window.findChild<SpokenNotification*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void Announcer::announce(std::string_view utf8Message) {
    if (!link_.listening()) return;
    SpokenNotification* notification = notificationOf(window_);
    if (notification == nullptr) {
        // Kept for the program's life, as factories are: one serves every window. Announcements
        // come from the GUI thread alone.
        static bool installed = false;
        if (!installed) {
            installed = true;
            QAccessible::installFactory(notificationAccessible);
        }
        notification = new SpokenNotification(&window_);
    }
    // Shown anew for each message, since Orca speaks a notification only as it shows.
    notification->hide();
    notification->setAccessibleName(toQString(utf8Message));
    notification->show();
}

// Whether or not a reader listens now: one that listened when it showed may come back and find it.
void Announcer::withdraw() {
    if (SpokenNotification* notification = notificationOf(window_)) {
        notification->hide();
    }
}

#include "announcer_notification.moc"
