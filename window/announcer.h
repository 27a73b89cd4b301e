#pragma once

#include <QAccessible>

#include <string_view>

class QWidget;

// How an announcement reaches a screen reader: Qt's accessibility, which is on only while a screen
// reader uses it. Qt's offscreen platform never turns it on, so the widget tests put their own here.
struct ScreenReaderLink {
    bool (*listening)() = &QAccessible::isActive;
    void (*deliver)(QAccessibleEvent* event) = &QAccessible::updateAccessibility;
};

// Has a screen reader say a message about a window while the focus stays where it is; without a
// screen reader it adds nothing to the window. Qt 6.8 has an announcement event for it (an AT-SPI
// announcement on Linux, a UI Automation notification on Windows): announcer_event.cpp. Qt 6.4 has
// none, so there a notification that draws nothing shows in the window, which Orca speaks as it
// shows: announcer_notification.cpp. CMake builds the one for the Qt in use.
class Announcer {
public:
    explicit Announcer(QWidget& window, ScreenReaderLink link = {}) : window_(window), link_(link) {}

    // Asked for politely, after what the screen reader is saying; Orca 43 and 48 say it at once
    // either way, cutting short the name of the key just pressed.
    void announce(std::string_view utf8Message);
    // What was announced no longer holds: nothing of it is left for a screen reader to find, also
    // for one that stopped listening since and starts again later.
    void withdraw();

private:
    QWidget& window_;
    ScreenReaderLink link_;
};
