// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The form as drawn and as a screen reader and a task bar meet it: every control's name, place,
// font and colour, the window's icon, and the names the boxes are announced by.
#include "form_style.h"
#include "qt_window_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <iterator>
#include <vector>

namespace {

class FormTest : public QtWindowTest {};

// Places and names are written out here a second time, apart from the literals in Form's
// constructor, so moving or adding a control means changing both.
TEST_F(FormTest, EveryControlHasItsNameAndPlace) {
    struct Control {
        const char* name;
        QRect geometry;
    };
    // In the order screen readers list them.
    const std::vector<Control> expected = {
        {"lblUeberschrift", {16, 8, 217, 33}}, {"lblKapital", {16, 56, 145, 25}},
        {"txtKapital", {200, 56, 169, 25}},    {"lblZinssatz", {16, 96, 145, 25}},
        {"txtZinssatz", {200, 88, 169, 25}},   {"lblTage", {16, 128, 145, 25}},
        {"txtTage", {200, 120, 169, 25}},      {"cmdBerechnen", {200, 168, 169, 25}},
        {"lblZinsen", {16, 208, 145, 25}},     {"txtZinsen", {200, 208, 169, 25}},
        {"cmdEnde", {368, 264, 113, 41}},
    };
    calculate("10000", "5", "90");  // every text set, so nothing may have resized itself
    QWidget& form = window->form();
    // Direct children come back in the order they were created, unless one is raised or lowered,
    // so comparing by index checks the constructor's creation order as well as the names.
    const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Stops the test on a mismatch, because the loop below indexes controls by the positions of
    // expected and would run past the end of a shorter list.
    ASSERT_EQ(controls.size(), std::ssize(expected));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const QWidget* control = controls[static_cast<qsizetype>(i)];
        EXPECT_EQ(control->objectName(), expected[i].name);
        EXPECT_EQ(control->geometry(), expected[i].geometry);
    }
    // This search is recursive where the one above was not; equal counts therefore mean that no
    // control contains another widget.
    EXPECT_EQ(form.findChildren<QWidget*>().size(), std::ssize(expected)) << "a control has controls of its own";
    EXPECT_EQ(form.objectName(), "frmZinsen");
    EXPECT_EQ(form.windowTitle(), "Zinsberechnung");
    EXPECT_EQ(form.size(), QSize(489, 325));
    // Equal minimum and maximum sizes are what setFixedSize leaves behind, and they keep the
    // window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST_F(FormTest, FontsAndColoursAreThoseOfTheDesign) {
    for (const char* name : {"lblKapital", "lblZinssatz", "lblTage", "lblZinsen", "txtKapital", "txtZinssatz",
                             "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        // A QFont reports the family that was asked for, not the one the system substitutes, so
        // this holds on a machine without Arial too.
        const QFont font = find<QWidget>(name)->font();
        EXPECT_EQ(font.family(), "Arial");
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75);
        EXPECT_EQ(font.weight(), QFont::Normal);
    }
    const QFont heading = find<QLabel>("lblUeberschrift")->font();
    EXPECT_EQ(heading.family(), "Arial");
    EXPECT_DOUBLE_EQ(heading.pointSizeF(), 12);
    EXPECT_EQ(heading.weight(), QFont::Bold);
    for (const char* name : {"cmdBerechnen", "cmdEnde"}) {
        // Qt sets this attribute when setFont gives a widget a font of its own; while it is unset,
        // the button follows the default font.
        EXPECT_FALSE(button(name)->testAttribute(Qt::WA_SetFont)) << name << " carries a font of its own";
    }
    for (const char* name : {"lblUeberschrift", "lblKapital", "lblZinssatz", "lblTage", "lblZinsen"}) {
        EXPECT_TRUE(find<QLabel>(name)->alignment() & Qt::AlignLeft) << name;
    }

    // The result box really is drawn light grey, not just asked to be.
    calculate("10000", "5", "90");
    // The box is hidden until a calculation succeeds, hence the call above. The sampled point lies
    // inside the 169 by 25 box, at mid-height and 20 pixels from its left edge, clear of the
    // frame.
    const QImage drawn = box("txtZinsen")->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 12), kResultBackground);
    // The counter-check: if the theme painted every box in this grey, the line above would pass
    // without the result box's own palette.
    EXPECT_NE(box("txtKapital")->grab().toImage().pixelColor(20, 12), kResultBackground);
}

TEST_F(FormTest, ButtonsAreDrawnInAProportionalFont) {
    for (const char* name : {"cmdBerechnen", "cmdEnde"}) {
        // QFontInfo describes the font the system really matched, whereas the button's QFont only
        // holds the request, so a fixed-pitch substitute shows up only here.
        const QFontInfo drawn(button(name)->font());
        EXPECT_FALSE(drawn.fixedPitch()) << name << " is drawn in " << drawn.family().toStdString()
                                         << "; the Debian package fonts-dejavu-core brings a sans-serif default";
    }
}

TEST_F(FormTest, TheWindowCarriesTheProgramsIcon) {
    const QIcon icon = window->form().windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Further sizes may be present; only these five must be, and the 48 by 48 one is sampled
    // below.
    EXPECT_THAT(icon.availableSizes(), testing::IsSupersetOf({QSize(16, 16), QSize(32, 32), QSize(48, 48),
                                                              QSize(64, 64), QSize(128, 128)}));
    // Not the generic one: the icon's green frame.
    EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(4, 24), QColor(0x2e, 0x7d, 0x5b));
}

TEST_F(FormTest, ScreenReadersHearTheBoxesByTheirLabelsAndTheFormAsAWindow) {
    calculate("10000", "5", "90");  // the result box is shown, so all four are there to be read
    struct Case {
        const char* box;
        const char* name;
    };
    for (const Case& c : {Case{"txtKapital", "Kapital"}, Case{"txtZinssatz", "Zinssatz"}, Case{"txtTage", "Tage"},
                          Case{"txtZinsen", "Zinsen"}}) {
        // Qt creates the interface on demand and keeps ownership of it, so the test must not
        // delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box(c.box));
        ASSERT_NE(accessible, nullptr) << c.box;
        // The name is expected from the label tied to the box by setBuddy in Form's constructor;
        // without that tie the box would have no label to be announced by.
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name) << c.box;
        EXPECT_EQ(accessible->role(), QAccessible::EditableText) << c.box;
    }
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&window->form());
    ASSERT_NE(form, nullptr);
    // This role comes from the factory that Form installs in its constructor, since Qt's default
    // for a plain QWidget is another one.
    EXPECT_EQ(form->role(), QAccessible::Window);
    EXPECT_EQ(form->text(QAccessible::Name), "Zinsberechnung");
    // Five labels, four text boxes and two buttons make 11.
    EXPECT_EQ(form->childCount(), 11);
}

}  // namespace
