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

}  // namespace interest::test_separators
