#pragma once

#include "qt_texts_folder.h"

#include <QString>
#include <QTranslator>

#include <memory>

// Qt's own texts in German (the text boxes' context menu, message box buttons) from the given
// folder of Qt's translations, or nothing when they are not there; the program then works with
// Qt's English texts.
std::unique_ptr<QTranslator> germanQtTexts(const QString& folder = qtTextsFolder());
