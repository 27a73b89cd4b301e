// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The input region that keeps a click off the maximise button of Qt's own Wayland frame: only on the
// frame whose layout is known, and following the frame when it comes, changes or goes after the
// window is shown.
#include "wayland_frame.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QTest>
#include <QWindow>

#include <array>

namespace {

constexpr QMargins kBradientMargins{3, 30, 3, 3};
constexpr QSize kSurface{376, 253};
// The middle of bradient's maximise button, and of its close and minimise buttons beside it.
constexpr QPoint kMaximise{kSurface.width() - 8 - 18 - 5 - 9, 15};
constexpr QPoint kClose{kSurface.width() - 8 - 9, 15};
constexpr QPoint kMinimise{kSurface.width() - 8 - (3 * 18) - (2 * 5) + 9, 15};

TEST(WaylandFrameTest, OnlyBradientOfTheQtVersionsMeasuredLosesItsMaximiseButton) {
    const QRegion region = inputRegionWithoutMaximise({QStringLiteral("bradient"), 4, kBradientMargins, kSurface});
    EXPECT_FALSE(region.contains(kMaximise));
    for (const QPoint point : {kClose, kMinimise, QPoint(0, 0), QPoint(100, 15), QPoint(200, 200)}) {
        EXPECT_TRUE(region.contains(point)) << point.x() << "," << point.y();
    }
    EXPECT_FALSE(inputRegionWithoutMaximise({QStringLiteral("bradient"), 8, kBradientMargins, kSurface})
                     .contains(kMaximise));

    struct Other {
        const char* why;
        QtFrame frame;
    };
    const std::array others{
        Other{"another plugin of the same margins", {QStringLiteral("adwaita"), 8, kBradientMargins, kSurface}},
        Other{"a plugin Qt does not name", {QString(), 8, kBradientMargins, kSurface}},
        Other{"a Qt not measured", {QStringLiteral("bradient"), 9, kBradientMargins, kSurface}},
        Other{"an older Qt", {QStringLiteral("bradient"), 3, kBradientMargins, kSurface}},
        Other{"no frame yet, or the compositor's", {QStringLiteral("bradient"), 8, QMargins(), kSurface}},
        Other{"other margins", {QStringLiteral("bradient"), 8, QMargins(4, 32, 4, 4), kSurface}},
    };
    for (const Other& other : others) {
        EXPECT_TRUE(inputRegionWithoutMaximise(other.frame).isEmpty()) << other.why;
    }
}

// A compositor that offers to draw the frame answers after the window is shown: until then Qt
// draws none, and then perhaps its own.
TEST(WaylandFrameTest, TheRegionFollowsAFrameThatComesLateAndGoes) {
    QWindow window;
    window.resize(kSurface);
    QMargins margins;
    followFrame(window, [&margins](const QWindow&) {
        return QtFrame{QStringLiteral("bradient"), 8, margins, kSurface};
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.mask().isEmpty()) << "a region before there is a frame";

    margins = kBradientMargins;
    window.requestUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.mask().isEmpty(); }));
    EXPECT_FALSE(window.mask().contains(kMaximise));
    EXPECT_TRUE(window.mask().contains(kClose));

    margins = QMargins();
    window.resize(kSurface - QSize(1, 1));
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.mask().isEmpty(); }))
        << "the region stays after the frame went";
}

}  // namespace
