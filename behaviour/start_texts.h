#pragma once

#include "window_interface.h"

#include <array>
#include <string_view>

// What the window shows before the first click: its caption, the captions of its buttons and
// labels, and the inputs' starting text. The behaviour writes them on Initialize; the bare
// reference window of the benchmarks shows the same without the behaviour.

inline constexpr std::string_view kWindowCaption = "Zinsberechnung";
// The caption of cmdBerechnen in entry mode, which is also how a click tells the mode.
inline constexpr std::string_view kEntryCaption = "Berechnen";
// The label of the result, which also names it when a screen reader announces it.
inline constexpr std::string_view kResultLabel = "Zinsen";

struct CaptionText {
    CaptionedControl control;
    std::string_view text;
};

inline constexpr std::array<CaptionText, 7> kStartCaptions{{
    {CaptionedControl::cmdBerechnen, kEntryCaption},
    {CaptionedControl::cmdEnde, "Ende"},
    {CaptionedControl::lblUeberschrift, "Zinsberechnung"},
    {CaptionedControl::lblKapital, "Kapital"},
    {CaptionedControl::lblZinssatz, "Zinssatz"},
    {CaptionedControl::lblTage, "Tage"},
    {CaptionedControl::lblZinsen, kResultLabel},
}};

// The boxes the user types into; txtZinsen only ever shows a result.
inline constexpr std::array kInputs = {TextBox::txtKapital, TextBox::txtZinssatz, TextBox::txtTage};

// The inputs' text at start and after a reset: 0 reads the same under every regional setting.
inline constexpr std::string_view kStartInputText = "0";
