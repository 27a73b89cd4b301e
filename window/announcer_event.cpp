/*
 * Sends a message as an accessibility event while the link is listening, marked polite so that it
 * need not interrupt current speech.
 */
#include "announcer.h"

#include "utf8_qstring.h"

#include <QAccessible>
#include <QWidget>

void Announcer::announce(std::string_view utf8Message) {
    if (!link_.listening()) return;
    QAccessibleAnnouncementEvent event(&window_, toQString(utf8Message));
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    link_.deliver(&event);
}

// An announcement event leaves nothing behind.
void Announcer::withdraw() {}
