/*
 * Converts a locale's number symbols to UTF-8, where one symbol may take several bytes.
 */
#include "system_separators.h"

#include <QLocale>

interest::Separators separatorsOf(const QLocale& locale) {
    return {
        locale.decimalPoint().toStdString(),
        locale.groupSeparator().toStdString(),
        locale.negativeSign().toStdString(),
    };
}
