#include "german_qt_texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <utility>

std::unique_ptr<QTranslator> germanQtTexts(const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        return nullptr;
    }
    return translator;
}

GermanQtTextsWhenNeeded::GermanQtTextsWhenNeeded(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    QAccessible::installActivationObserver(this);
    QCoreApplication::instance()->installEventFilter(this);
    if (QAccessible::isActive()) {
        install();
    }
}

// Qt calls its observers in a loop, so this one leaves only with the object.
GermanQtTextsWhenNeeded::~GermanQtTextsWhenNeeded() { QAccessible::removeActivationObserver(this); }

bool GermanQtTextsWhenNeeded::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the widget builds its menu, so the menu is built in German.
    if (event->type() == QEvent::ContextMenu) {
        install();
    }
    return QObject::eventFilter(watched, event);
}

void GermanQtTextsWhenNeeded::accessibilityActiveChanged(bool active) {
    if (active) {
        install();
    }
}

void GermanQtTextsWhenNeeded::install() {
    if (!waiting_) return;
    waiting_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    texts_ = germanQtTexts(folder_);
    if (texts_ != nullptr) {
        QCoreApplication::installTranslator(texts_.get());
    }
}
