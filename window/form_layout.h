#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <string_view>

// The window frmZinsen as drawn: every control's name, kind, place, font and tab index, stated
// once for the program, its tests and the bare reference window. Pixels at 96 dots per inch.

enum class ControlKind { label, textBox, commandButton };
enum class ControlFont { heading, regular, windowDefault };

struct ControlLayout {
    std::string_view name;
    ControlKind kind;
    QRect geometry;
    ControlFont font;
    int tabIndex;
    // For a label, the text box it names, so that screen readers announce the box by it.
    std::string_view names;
};

inline constexpr std::string_view kFormName = "frmZinsen";
inline constexpr QSize kClientSize{489, 325};
// The result box alone has a background of its own; its text is kept dark enough to read on it.
inline constexpr std::string_view kResultBox = "txtZinsen";
inline constexpr QColor kResultBackground{224, 224, 224};
inline constexpr QColor kResultText{0, 0, 0};
// A result too wide for its box is drawn smaller to be seen whole, but no smaller than this.
inline constexpr double kResultSmallestPointSize = 7.5;

inline constexpr std::array<ControlLayout, 11> kControls{{
    {"lblUeberschrift", ControlKind::label, {16, 8, 217, 33}, ControlFont::heading, 0, {}},
    {"lblKapital", ControlKind::label, {16, 56, 145, 25}, ControlFont::regular, 2, "txtKapital"},
    {"txtKapital", ControlKind::textBox, {200, 56, 169, 25}, ControlFont::regular, 5, {}},
    {"lblZinssatz", ControlKind::label, {16, 96, 145, 25}, ControlFont::regular, 3, "txtZinssatz"},
    {"txtZinssatz", ControlKind::textBox, {200, 88, 169, 25}, ControlFont::regular, 6, {}},
    {"lblTage", ControlKind::label, {16, 128, 145, 25}, ControlFont::regular, 4, "txtTage"},
    {"txtTage", ControlKind::textBox, {200, 120, 169, 25}, ControlFont::regular, 7, {}},
    {"cmdBerechnen", ControlKind::commandButton, {200, 168, 169, 25}, ControlFont::windowDefault, 8, {}},
    {"lblZinsen", ControlKind::label, {16, 208, 145, 25}, ControlFont::regular, 9, "txtZinsen"},
    {"txtZinsen", ControlKind::textBox, {200, 208, 169, 25}, ControlFont::regular, 10, {}},
    {"cmdEnde", ControlKind::commandButton, {368, 264, 113, 41}, ControlFont::windowDefault, 1, {}},
}};

// The row of the named control; a name not in the table does not compile.
consteval std::size_t rowOf(std::string_view name) {
    for (std::size_t row = 0; row < kControls.size(); ++row) {
        if (kControls[row].name == name) return row;
    }
    throw "no control of that name";
}

// The font of a row that has one of its own: Arial in the table's size and weight.
QFont fontOf(ControlFont font);

// A label names a text box of the table, so that a screen reader can announce that box by it.
consteval bool labelsNameTextBoxes() {
    for (const ControlLayout& control : kControls) {
        if (!control.names.empty() &&
            (control.kind != ControlKind::label || kControls[rowOf(control.names)].kind != ControlKind::textBox)) {
            return false;
        }
    }
    return true;
}
static_assert(labelsNameTextBoxes());
