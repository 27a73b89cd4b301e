// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The window keeps its one size and place whoever asks for another: a frame that toggles the
// maximised state, a compositor that shows it full screen, a program that calls showMaximized().
#include "form_style.h"
#include "qt_window_fixture.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

namespace {

class OneSizeTest : public QtWindowTest {};

TEST_F(OneSizeTest, NoOtherSizeIsTakenWhoeverAsks) {
    struct Request {
        std::string what;
        std::function<void(QWindow&)> ask;
    };
    // Qt's offscreen platform, like a compositor, answers a maximised or full-screen state with the
    // screen's size, which reaches the window after the state.
    const std::vector<Request> requests{
        {"a frame's toggle to maximised", [](QWindow& frame) {
             frame.setWindowStates(frame.windowStates() ^ Qt::WindowMaximized);
         }},
        {"full screen", [](QWindow& frame) { frame.setWindowStates(Qt::WindowFullScreen); }},
        {"showMaximized", [](QWindow& frame) { frame.showMaximized(); }},
    };
    QWindow& handle = *window->form().windowHandle();
    const QRect geometry = handle.geometry();
    ASSERT_EQ(geometry.size(), kClientSize);
    for (const Request& request : requests) {
        SCOPED_TRACE(request.what);
        request.ask(handle);
        QTest::qWait(50);
        EXPECT_EQ(handle.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowNoState);
        EXPECT_EQ(handle.geometry(), geometry);
        EXPECT_EQ(window->form().size(), kClientSize);
        handle.setWindowStates(Qt::WindowNoState);
    }
}

TEST_F(OneSizeTest, TheFrameOffersNoMaximiseButton) {
    const Qt::WindowFlags flags = window->form().windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
}

}  // namespace
