#pragma once

#include <QTranslator>

#include <memory>

// Qt's own texts in German (the text boxes' context menu, message box buttons), or nothing when
// Qt's translations are not installed; the program then works with Qt's English texts.
std::unique_ptr<QTranslator> germanQtTexts();
