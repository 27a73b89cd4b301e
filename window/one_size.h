#pragma once

class QWindow;

// Keeps a window of one size out of the maximised and full-screen states, whoever asks for them:
// the frame Qt draws on Wayland (its maximise button, a double-click on its title) or a
// compositor that offers full screen for any window (KWin's window menu). The window never takes
// the size that comes with the state, and the state goes back after the window's next paint. A
// workaround, listed in docs/platform_workarounds.md.
void keepOneSize(QWindow& window);
