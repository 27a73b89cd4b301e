/*
 * Drives a cycle of two clicks: the first reads the three inputs, computes the interest, shows it
 * and locks the inputs, the second clears everything for a new entry. initialize() must run before
 * the first click, because a click picks its branch by the caption written there. Every step that
 * can refuse the input comes before the first write to the window, so a refused click leaves it as
 * it was.
 */
#include "behaviour.h"

#include "amount_text.h"
#include "interest.h"
#include "read_number.h"
#include "start_texts.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kResultCaption = "Neu Berechnen";
constexpr std::string_view kOverflowMessage = "Überlauf: Die Zinsen sind zu groß, um sie zu berechnen.";

}  // namespace

// Keeps a reference to the window, which must therefore outlive this object.
FrmZinsen::FrmZinsen(WindowInterface& window, interest::Separators separators)
    : window_(window), separators_(std::move(separators)) {}

void FrmZinsen::initialize() {
    window_.setWindowCaption(kWindowCaption);
    for (const auto& [control, text] : kStartCaptions) {
        window_.setCaption(control, text);
    }
    for (const TextBox input : kInputs) {
        window_.setText(input, kStartInputText);
        window_.setAlignment(input, Alignment::right);
    }
    window_.setText(TextBox::txtZinsen, "");
    window_.setVisible(TextBox::txtZinsen, false);
    // Set once for good: neither calculate() nor reset() changes this lock.
    window_.setLocked(TextBox::txtZinsen, true);
    window_.setAlignment(TextBox::txtZinsen, Alignment::right);
}

void FrmZinsen::cmdBerechnenClick() {
    if (window_.caption(CaptionedControl::cmdBerechnen) == kEntryCaption) {
        calculate();
    } else {
        reset();
    }
}

void FrmZinsen::cmdEndeClick() { window_.close(); }

// An unreadable input ends the click silently, with values_ still untouched.
void FrmZinsen::calculate() {
    const auto kapital = interest::read_number(window_.text(TextBox::txtKapital), separators_);
    if (!kapital) return;
    const auto zinssatz = interest::read_number(window_.text(TextBox::txtZinssatz), separators_);
    if (!zinssatz) return;
    const auto tage = interest::read_number(window_.text(TextBox::txtTage), separators_);
    if (!tage) return;

    values_.dblKapital = *kapital;
    values_.dblTage = *tage;
    values_.dblZinssatz = *zinssatz;
    // The rate comes before the days here: 10000, 5 and 90 give 125. On overflow the three inputs
    // are already stored, while dblZinsen keeps its earlier value.
    const auto zinsen = interest::simple_interest(values_.dblKapital, values_.dblZinssatz, values_.dblTage);
    if (!zinsen) {
        // The window has not changed yet: report, stay in entry mode, keep running.
        window_.showError(kOverflowMessage);
        return;
    }
    values_.dblZinsen = *zinsen;

    const std::string shown = interest::amount_text(values_.dblZinsen, separators_);
    window_.setVisible(TextBox::txtZinsen, true);
    window_.setText(TextBox::txtZinsen, shown);
    window_.setCaption(CaptionedControl::cmdBerechnen, kResultCaption);
    for (const TextBox input : kInputs) {
        window_.setLocked(input, true);
    }
    // The focus stays on the button, where a screen reader would not read the new result by itself.
    window_.announce(std::string(kResultLabel) + ": " + shown);
}

// Leaves values_ alone, so the last result can still be read.
void FrmZinsen::reset() {
    window_.setCaption(CaptionedControl::cmdBerechnen, kEntryCaption);
    for (const TextBox input : kInputs) {
        window_.setText(input, kStartInputText);
    }
    window_.setText(TextBox::txtZinsen, "");
    for (const TextBox input : kInputs) {
        window_.setLocked(input, false);
    }
    window_.setVisible(TextBox::txtZinsen, false);
}
