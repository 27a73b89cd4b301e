/*
 * Asks the installed Qt at run time where its translations lie.
 */
#include "qt_texts_folder.h"

#include <QLibraryInfo>

QString qtTextsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }
