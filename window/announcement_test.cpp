// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// What a screen reader is told of its own accord while the focus stays on Berechnen: each result
// once, as "Zinsen: 12,50 €", and nothing on a reset or on a click that calculates nothing; without
// a screen reader, nothing at all, and the window looks the same either way.
#include "announcer.h"
#include "qt_window_fixture.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using namespace interest::test_separators;
using Said = std::vector<std::string>;

// Stands in for a screen reader, which Qt's offscreen platform has none of: records what one would
// say of its own accord. That is the announcement events under Qt 6.8, and under Qt 6.4 the
// notifications that show (announcer.h). A window reaches it through link(), which tells the window
// whether it listens.
class ScreenReaderStandIn final : public QObject {
    Q_OBJECT

public:
    explicit ScreenReaderStandIn(QObject* parent = nullptr) : QObject(parent) {
        said_.clear();
        QApplication::instance()->installEventFilter(this);
    }
    ScreenReaderStandIn(const ScreenReaderStandIn&) = delete;
    ScreenReaderStandIn& operator=(const ScreenReaderStandIn&) = delete;
    ~ScreenReaderStandIn() override { QApplication::instance()->removeEventFilter(this); }

    static ScreenReaderLink link(bool listening = true) {
        listening_ = listening;
        return {&isListening, &deliver};
    }
    static const Said& said() { return said_; }
    // As a screen reader that the user stops, or starts again, while the window is open.
    static void setListening(bool listening) { listening_ = listening; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
            if (shown != nullptr && shown->role() == QAccessible::Notification) {
                said_.push_back(shown->text(QAccessible::Name).toStdString());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isListening() { return listening_; }

    static void deliver(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement) {
            const auto* announcement = static_cast<QAccessibleAnnouncementEvent*>(event);
            const bool polite = announcement->politeness() == QAccessible::AnnouncementPoliteness::Polite;
            said_.push_back((polite ? "" : "(over what it was saying) ") + announcement->message().toStdString());
        }
#else
        Q_UNUSED(event)
#endif
    }

    static inline bool listening_ = true;
    static inline Said said_;
};

class AnnouncementTest : public QtWindowTest {
protected:
    // As a keyboard user does it: Tab to Berechnen, then Space.
    void pressBerechnen() const {
        QPushButton* berechnen = button("cmdBerechnen");
        berechnen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(berechnen, Qt::Key_Space);
    }
    void calculateByKeyboard(const char* kapital, const char* zinssatz, const char* tage) const {
        typeInto("txtKapital", kapital);
        typeInto("txtZinssatz", zinssatz);
        typeInto("txtTage", tage);
        pressBerechnen();
    }

    // The names of the notifications a screen reader finds in the window now.
    Said notificationsInTheWindow() const {
        Said names;
        const QList<QWidget*> children = window->form().findChildren<QWidget*>();
        for (QWidget* child : children) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            if (accessible != nullptr && accessible->role() == QAccessible::Notification && child->isVisible()) {
                names.push_back(accessible->text(QAccessible::Name).toStdString());
            }
        }
        return names;
    }
};

TEST_F(AnnouncementTest, TheResultIsSaidOnceAndTheFocusStaysOnTheButton) {
    const ScreenReaderStandIn reader;
    open(kGerman, ScreenReaderStandIn::link());
    calculateByKeyboard("1000", "5", "90");

    EXPECT_EQ(ScreenReaderStandIn::said(), Said{"Zinsen: 12,50 €"});
    EXPECT_EQ(QApplication::focusWidget(), button("cmdBerechnen"));
    EXPECT_EQ(button("cmdBerechnen")->text(), "Neu Berechnen");
}

TEST_F(AnnouncementTest, AResetSaysNothingAndLeavesNothingOfTheLastResult) {
    const ScreenReaderStandIn reader;
    open(kGerman, ScreenReaderStandIn::link());
    calculateByKeyboard("1000", "5", "90");
    pressBerechnen();

    EXPECT_EQ(ScreenReaderStandIn::said(), Said{"Zinsen: 12,50 €"});
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_EQ(notificationsInTheWindow(), Said{});

    // The next result is said as the first was.
    calculateByKeyboard("10000", "5", "90");
    EXPECT_EQ(ScreenReaderStandIn::said(), (Said{"Zinsen: 12,50 €", "Zinsen: 125,00 €"}));
}

// A reader that stops listening, and comes back after the reset, must not find the withdrawn result.
TEST_F(AnnouncementTest, AResetWhileNoReaderListensLeavesNothingForTheNextOne) {
    const ScreenReaderStandIn reader;
    open(kGerman, ScreenReaderStandIn::link());
    calculateByKeyboard("1000", "5", "90");
    ASSERT_EQ(ScreenReaderStandIn::said(), Said{"Zinsen: 12,50 €"});

    ScreenReaderStandIn::setListening(false);
    pressBerechnen();
    ScreenReaderStandIn::setListening(true);

    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_EQ(notificationsInTheWindow(), Said{});
}

TEST_F(AnnouncementTest, AClickThatCalculatesNothingSaysNothing) {
    struct Case {
        const char* why;
        const char* kapital;
        const char* zinssatz;
        const char* tage;
    };
    // The overflow's warning is a message box, which screen readers read as it opens.
    const std::vector<Case> cases = {
        {"not a number", "abc", "5", "90"},
        {"overflow", "1e300", "1e300", "1"},
    };
    QTimer warningCloser;
    QObject::connect(&warningCloser, &QTimer::timeout, &warningCloser, [] {
        if (auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) warning->accept();
    });
    warningCloser.start(20);
    const ScreenReaderStandIn reader;
    open(kGerman, ScreenReaderStandIn::link());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        calculateByKeyboard(c.kapital, c.zinssatz, c.tage);
        EXPECT_EQ(ScreenReaderStandIn::said(), Said{});
        EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    }
}

TEST_F(AnnouncementTest, WithoutAScreenReaderNothingIsAddedAndTheWindowLooksTheSame) {
    const ScreenReaderStandIn reader;
    open(kGerman, ScreenReaderStandIn::link(/*listening=*/false));
    const QList<QWidget*> before = window->form().findChildren<QWidget*>();
    calculateByKeyboard("1000", "5", "90");
    EXPECT_EQ(ScreenReaderStandIn::said(), Said{});
    EXPECT_EQ(window->form().findChildren<QWidget*>(), before);
    const QImage withoutScreenReader = window->form().grab().toImage();

    open(kGerman, ScreenReaderStandIn::link());
    calculateByKeyboard("1000", "5", "90");
    ASSERT_EQ(ScreenReaderStandIn::said(), Said{"Zinsen: 12,50 €"});
    EXPECT_EQ(window->form().grab().toImage(), withoutScreenReader);
}

}  // namespace

#include "announcement_test.moc"
