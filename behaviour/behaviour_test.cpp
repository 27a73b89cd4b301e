// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
#include "behaviour.h"
#include "start_texts.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The defaults differ from what initialize() has to set: txtZinsen must become locked and hidden,
// and all boxes right-aligned. A forgotten call therefore shows up in a comparison.
struct TextBoxState {
    std::string text;
    bool locked = false;
    bool visible = true;
    Alignment alignment = Alignment::left;
    bool operator==(const TextBoxState&) const = default;
};

// Everything a user could see of the window.
struct WindowState {
    std::string windowCaption;
    std::map<CaptionedControl, std::string> captions;
    std::map<TextBox, TextBoxState> boxes;
    bool closed = false;
    // Memberwise equality lets a test take a snapshot and show with one comparison that a click
    // changed nothing at all.
    bool operator==(const WindowState&) const = default;
};

// Keeps each control's state as a real window would, and records the errors shown and what a
// screen reader was given to say.
class FakeWindow final : public WindowInterface {
public:
    WindowState state;
    std::vector<std::string> errors;
    std::vector<std::string> announcements;

    void setWindowCaption(std::string_view caption) override { state.windowCaption = caption; }
    // at() throws for a caption that was never set, so a click before initialize() fails loudly
    // here. The setters use operator[] instead and create the entry on first use.
    std::string caption(CaptionedControl control) const override { return state.captions.at(control); }
    void setCaption(CaptionedControl control, std::string_view caption) override {
        state.captions[control] = caption;
    }
    std::string text(TextBox box) const override { return state.boxes.at(box).text; }
    void setText(TextBox box, std::string_view text) override { state.boxes[box].text = text; }
    void setLocked(TextBox box, bool locked) override { state.boxes[box].locked = locked; }
    void setVisible(TextBox box, bool visible) override { state.boxes[box].visible = visible; }
    void setAlignment(TextBox box, Alignment alignment) override { state.boxes[box].alignment = alignment; }
    void close() override { state.closed = true; }
    void showError(std::string_view message) override { errors.emplace_back(message); }
    void announce(std::string_view message) override { announcements.emplace_back(message); }

    // A user typing into an input box.
    void type(TextBox box, const std::string& text) {
        // A fatal assertion in a helper returns only from the helper: the text stays as it was,
        // the test is marked as failed, but its body runs on.
        ASSERT_FALSE(state.boxes.at(box).locked) << "typed into a locked box";
        state.boxes[box].text = text;
    }
};

using namespace interest::test_separators;

class FrmZinsenTest : public testing::Test {
protected:
    // Declared before frm, which holds a reference to it: members are built in this order and
    // destroyed in reverse.
    FakeWindow window;
    FrmZinsen frm{window, kGerman};

    void SetUp() override { frm.initialize(); }

    // Works in entry mode only, since type() refuses locked boxes.
    void typeInputs(const std::string& kapital, const std::string& zinssatz, const std::string& tage) {
        window.type(TextBox::txtKapital, kapital);
        window.type(TextBox::txtZinssatz, zinssatz);
        window.type(TextBox::txtTage, tage);
    }

    const TextBoxState& box(TextBox which) const { return window.state.boxes.at(which); }
    std::string berechnenCaption() const { return window.state.captions.at(CaptionedControl::cmdBerechnen); }
};

TEST_F(FrmZinsenTest, InitializeWritesEveryCaptionAndStartsInEntryMode) {
    EXPECT_EQ(window.state.windowCaption, "Zinsberechnung");
    // Comparing whole maps catches a missing caption as well as one too many.
    const std::map<CaptionedControl, std::string> expected{
        {CaptionedControl::cmdBerechnen, "Berechnen"}, {CaptionedControl::cmdEnde, "Ende"},
        {CaptionedControl::lblUeberschrift, "Zinsberechnung"}, {CaptionedControl::lblKapital, "Kapital"},
        {CaptionedControl::lblZinssatz, "Zinssatz"}, {CaptionedControl::lblTage, "Tage"},
        {CaptionedControl::lblZinsen, "Zinsen"},
    };
    EXPECT_EQ(window.state.captions, expected);
    for (const TextBox input : kInputs) {
        // The braces give text, locked, visible and alignment, in that order.
        EXPECT_EQ(box(input), (TextBoxState{"0", false, true, Alignment::right}));
    }
    EXPECT_EQ(box(TextBox::txtZinsen), (TextBoxState{"", true, false, Alignment::right}));
    EXPECT_FALSE(window.state.closed);
    EXPECT_EQ(frm.values().dblZinsen, 0);
}

// 10000 * 5 * 90 / 36000 = 125: the rate is in percent and the year has 360 days.
TEST_F(FrmZinsenTest, CalculateShowsTheInterestAndLocksTheInputs) {
    typeInputs("10000", "5", "90");
    frm.cmdBerechnenClick();

    EXPECT_EQ(box(TextBox::txtZinsen), (TextBoxState{"125,00 €", true, true, Alignment::right}));
    EXPECT_EQ(berechnenCaption(), "Neu Berechnen");
    for (const TextBox input : kInputs) {
        EXPECT_TRUE(box(input).locked);
    }
    // The inputs keep what was typed, not regrouped or reformatted.
    EXPECT_EQ(box(TextBox::txtKapital).text, "10000");
    EXPECT_EQ(box(TextBox::txtZinssatz).text, "5");
    EXPECT_EQ(box(TextBox::txtTage).text, "90");
    EXPECT_EQ(frm.values().dblKapital, 10000);
    EXPECT_EQ(frm.values().dblZinssatz, 5);
    EXPECT_EQ(frm.values().dblTage, 90);
    EXPECT_EQ(frm.values().dblZinsen, 125);
    EXPECT_TRUE(window.errors.empty());
    // Once, naming what the amount is.
    EXPECT_EQ(window.announcements, std::vector<std::string>{"Zinsen: 125,00 €"});
}

TEST_F(FrmZinsenTest, CalculatesVariousInputs) {
    struct Case {
        std::string kapital, zinssatz, tage, zinsen;
    };
    // Covers zero, rounding, a negative capital, grouping, and blanks, a plus sign and an
    // exponent. 1000 * 5 * 30 / 36000 = 4.1666... is shown as 4,17. 1234567.5 * 2.5 * 360 / 36000
    // = 30864.1875 becomes 30.864,19. In the last row 1e2 means 100 days, which gives 13.888...
    // and so 13,89.
    const std::vector<Case> cases = {
        {"0", "0", "0", "0,00 €"},  // straight after start
        {"1000", "5", "360", "50,00 €"},
        {"1000", "5", "30", "4,17 €"},
        {"-1000", "5", "360", "-50,00 €"},
        {"1.234.567,5", "2,5", "360", "30.864,19 €"},
        {" 1000 ", "+5", "1e2", "13,89 €"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kapital + " / " + c.zinssatz + " / " + c.tage);
        typeInputs(c.kapital, c.zinssatz, c.tage);
        frm.cmdBerechnenClick();
        EXPECT_EQ(box(TextBox::txtZinsen).text, c.zinsen);
        // Back to entry mode, or the next round would type into locked boxes.
        frm.cmdBerechnenClick();
    }
}

TEST_F(FrmZinsenTest, SecondClickResetsTheInputsButKeepsTheValues) {
    typeInputs("10000", "5", "90");
    frm.cmdBerechnenClick();
    frm.cmdBerechnenClick();

    EXPECT_EQ(berechnenCaption(), "Berechnen");
    for (const TextBox input : kInputs) {
        // Equal to the state after initialize(), so the reset has also released the locks.
        EXPECT_EQ(box(input), (TextBoxState{"0", false, true, Alignment::right}));
    }
    EXPECT_EQ(box(TextBox::txtZinsen), (TextBoxState{"", true, false, Alignment::right}));
    // The window shows 0 again while the values still hold the finished calculation.
    EXPECT_EQ(frm.values().dblKapital, 10000);
    EXPECT_EQ(frm.values().dblZinsen, 125);
    // The reset is announced by nothing.
    EXPECT_EQ(window.announcements, std::vector<std::string>{"Zinsen: 125,00 €"});

    // And the cycle goes on: the next click calculates again.
    typeInputs("1000", "5", "360");
    frm.cmdBerechnenClick();
    EXPECT_EQ(box(TextBox::txtZinsen).text, "50,00 €");
    EXPECT_EQ(window.announcements, (std::vector<std::string>{"Zinsen: 125,00 €", "Zinsen: 50,00 €"}));
}

TEST_F(FrmZinsenTest, ClickIsIgnoredWhenAnyInputIsNotANumber) {
    // Under German separators the dot only groups digits in threes, so 1.0000 and 5.5 are both
    // refused. 1e400 is well formed but exceeds the range of a double.
    const std::vector<std::string> rejected = {"", "abc", "-", "1.0000", "5.5", "12 EUR", "$ 12", "inf", "1e400"};
    for (const TextBox bad : kInputs) {
        for (const std::string& text : rejected) {
            SCOPED_TRACE("\"" + text + "\" in input " + std::to_string(static_cast<int>(bad)));
            // Starts from three valid inputs and spoils just one, so each box is shown to stop the
            // click by itself.
            typeInputs("10000", "5", "90");
            window.type(bad, text);
            const WindowState before = window.state;
            frm.cmdBerechnenClick();
            EXPECT_EQ(window.state, before);
            // Still 0 even when only a later input is bad, because nothing is stored until all
            // three have been read.
            EXPECT_EQ(frm.values().dblKapital, 0);
            EXPECT_TRUE(window.errors.empty());
            EXPECT_TRUE(window.announcements.empty());
        }
    }
}

TEST_F(FrmZinsenTest, OverflowShowsAnErrorAndLeavesTheWindowAsItWas) {
    // Each input fits a double, but the product of about 1e600 is far beyond the largest one,
    // about 1.8e308.
    typeInputs("1e300", "1e300", "1");
    const WindowState before = window.state;
    frm.cmdBerechnenClick();

    // ASSERT rather than EXPECT, since errors[0] below must not be read from an empty vector.
    ASSERT_EQ(window.errors.size(), 1U);
    EXPECT_NE(window.errors[0].find("Überlauf"), std::string::npos);
    EXPECT_NE(window.errors[0].find("zu groß"), std::string::npos);
    EXPECT_EQ(window.state, before);
    EXPECT_EQ(frm.values().dblZinsen, 0);
    // The warning is what the user hears, and nothing besides.
    EXPECT_TRUE(window.announcements.empty());

    // Still in entry mode: correcting the input calculates.
    window.type(TextBox::txtZinssatz, "1e10");
    frm.cmdBerechnenClick();
    EXPECT_EQ(berechnenCaption(), "Neu Berechnen");
    // The 20 characters are five groups of three digits with their dots. The fifteenth digit is
    // rounded up from 7 to 8.
    EXPECT_EQ(box(TextBox::txtZinsen).text.substr(0, 20), "277.777.777.777.778.");
}

TEST_F(FrmZinsenTest, ModeIsTheCaptionReadOnEveryClick) {
    // Any caption but exactly "Berechnen" means result mode, so the click resets.
    for (const char* caption : {"Neu Berechnen", "berechnen", "Berechnen ", ""}) {
        SCOPED_TRACE(caption);
        typeInputs("10000", "5", "90");
        // Set behind the form's back: if it kept a mode flag of its own, it would still calculate
        // here.
        window.setCaption(CaptionedControl::cmdBerechnen, caption);
        frm.cmdBerechnenClick();
        EXPECT_EQ(berechnenCaption(), "Berechnen");
        // The typed 10000 is gone, so the click did reset and did not merely return.
        EXPECT_EQ(box(TextBox::txtKapital).text, "0");
    }
    window.setCaption(CaptionedControl::cmdBerechnen, "Berechnen");
    typeInputs("10000", "5", "90");
    frm.cmdBerechnenClick();
    EXPECT_EQ(box(TextBox::txtZinsen).text, "125,00 €");
}

TEST_F(FrmZinsenTest, EndeUnloadsTheWindowInEitherMode) {
    frm.cmdEndeClick();
    EXPECT_TRUE(window.state.closed);

    // A fresh window, because the first one is already marked as closed.
    FakeWindow other;
    FrmZinsen inResultMode{other, kGerman};
    inResultMode.initialize();
    // The starting zeros are valid input, so this click calculates and leads to result mode
    // without any typing.
    inResultMode.cmdBerechnenClick();
    inResultMode.cmdEndeClick();
    EXPECT_TRUE(other.state.closed);
}

// Builds its own window and form for each case, as the fixture is fixed to German separators.
TEST(FrmZinsenSeparators, ReadsAndWritesWithTheSeparatorsItWasGiven) {
    struct Case {
        interest::Separators separators;
        std::string kapital, zinsen;
    };
    // What is read may differ from what is written: the Swiss case takes a plain apostrophe but
    // writes U+2019, and the Swedish one takes the minus sign U+2212 but writes a hyphen.
    const std::vector<Case> cases = {
        {kUsEnglish, "1,234,567.5", "30,864.19 €"},
        {kFrench, "1\u202F234\u202F567,5", "30\u202F864,19 €"},
        {kSwissGerman, "1'234'567.5", "30\u2019864.19 €"},
        {kSwedish, "\u22121\u00A0234\u00A0567,5", "-30\u00A0864,19 €"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kapital);
        FakeWindow window;
        FrmZinsen frm{window, c.separators};
        frm.initialize();
        window.type(TextBox::txtKapital, c.kapital);
        // Whole numbers read alike under all these separators, so only the capital varies. 2 * 450
        // = 900 equals 2.5 * 360, hence the same 30864.1875 as in the German case above.
        window.type(TextBox::txtZinssatz, "2");
        window.type(TextBox::txtTage, "450");
        frm.cmdBerechnenClick();
        EXPECT_EQ(window.state.boxes.at(TextBox::txtZinsen).text, c.zinsen);
        // A screen reader says the amount as the box shows it.
        EXPECT_EQ(window.announcements, std::vector<std::string>{"Zinsen: " + c.zinsen});
    }
}

}  // namespace
