#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

// The facts of the window frmZinsen as drawn that more than the form needs: its size, the fonts
// of its controls and the result box's colours. Pixels at 96 dots per inch.

inline constexpr QSize kClientSize{489, 325};
// The result box alone has a background of its own; its text is kept dark enough to read on it.
inline constexpr QColor kResultBackground{224, 224, 224};
inline constexpr QColor kResultText{0, 0, 0};
// A result too wide for its box is drawn smaller to be seen whole, but no smaller than this.
inline constexpr double kResultSmallestPointSize = 7.5;

// The buttons keep the window's default font; the heading and the other controls have their own.
enum class ControlFont { heading, regular };

// Arial in the size and weight of the heading or of the other labels and boxes.
QFont fontOf(ControlFont font);
