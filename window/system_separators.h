#pragma once

#include "separators.h"

class QLocale;

// The number symbols of a Qt locale, e.g. of QLocale::system(), the user's regional settings.
interest::Separators separatorsOf(const QLocale& locale);
