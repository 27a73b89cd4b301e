#pragma once

#include "separators.h"

// The number symbols of the regional settings that tests and benchmarks run under,
// as Qt 6 reports them for de_DE, en_US, fr_FR, de_CH and sv_SE.
namespace interest::test_separators {

inline const Separators kGerman{",", ".", "-"};
inline const Separators kUsEnglish{".", ",", "-"};
inline const Separators kFrench{",", "\u202F", "-"};
inline const Separators kSwissGerman{".", "\u2019", "-"};
inline const Separators kSwedish{",", "\u00A0", "\u2212"};

// Minus signs of two and three code points, as Qt 6 reports them for ar_EG (and most Arabic
// settings), ur_IN (and eight more), fa_IR and he_IL. Those settings write other digits than
// 0 to 9, which read_number does not read, but their separators stand around ASCII digits too.
inline const Separators kEgyptianArabic{"\u066B", "\u066C", "\u061C-"};
inline const Separators kIndianUrdu{"\u066B", "\u066C", "\u200E-\u200E"};
inline const Separators kPersian{"\u066B", "\u066C", "\u200E\u2212"};
inline const Separators kHebrew{".", ",", "\u200E-"};

}  // namespace interest::test_separators
