#pragma once

#include <string>
#include <string_view>

// What the window's behaviour needs of a window. The Qt window provides it, tests fake it.
// Texts are UTF-8.

// The controls that show a caption: the buttons and the labels.
enum class CaptionedControl {
    cmdBerechnen, cmdEnde, lblUeberschrift, lblKapital, lblZinssatz, lblTage, lblZinsen
};
enum class TextBox { txtKapital, txtZinssatz, txtTage, txtZinsen };
enum class Alignment { left, right };

class WindowInterface {
public:
    virtual ~WindowInterface() = default;

    virtual void setWindowCaption(std::string_view caption) = 0;
    virtual std::string caption(CaptionedControl control) const = 0;
    virtual void setCaption(CaptionedControl control, std::string_view caption) = 0;
    virtual std::string text(TextBox box) const = 0;
    virtual void setText(TextBox box, std::string_view text) = 0;
    // Locked: the user can focus, select and copy the text but not change it.
    virtual void setLocked(TextBox box, bool locked) = 0;
    virtual void setVisible(TextBox box, bool visible) = 0;
    virtual void setAlignment(TextBox box, Alignment alignment) = 0;
    // Closes the window, which ends the program.
    virtual void close() = 0;
    // Shows an error to the user and returns once they have read it.
    virtual void showError(std::string_view message) = 0;
    // Has a screen reader, if one runs, say the message once, after what it is saying now, without
    // moving the focus. Without a screen reader it does nothing.
    virtual void announce(std::string_view message) = 0;

protected:
    WindowInterface() = default;
    WindowInterface(const WindowInterface&) = default;
    WindowInterface& operator=(const WindowInterface&) = default;
};
