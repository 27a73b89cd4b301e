#include "german_qt_texts.h"

#include <QLocale>

std::unique_ptr<QTranslator> germanQtTexts(const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        return nullptr;
    }
    return translator;
}
