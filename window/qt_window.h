#pragma once

#include "announcer.h"
#include "behaviour.h"
#include "form.h"
#include "separators.h"
#include "window_interface.h"

// The window frmZinsen on Qt Widgets: carries out the window operations on the form's controls
// and hands the clicks to the behaviour. It holds no state of the calculation.
class QtWindow final : private WindowInterface {
public:
    explicit QtWindow(interest::Separators separators, ScreenReaderLink screenReader = {});

    // The top-level widget; its controls are found by their object names.
    QWidget& form() { return form_; }
    void show();

private:
    void setWindowCaption(std::string_view caption) override;
    std::string caption(CaptionedControl control) const override;
    void setCaption(CaptionedControl control, std::string_view caption) override;
    std::string text(TextBox box) const override;
    void setText(TextBox box, std::string_view text) override;
    void setLocked(TextBox box, bool locked) override;
    void setVisible(TextBox box, bool visible) override;
    void setAlignment(TextBox box, Alignment alignment) override;
    void close() override;
    void showError(std::string_view message) override;
    void announce(std::string_view message) override;

    Form form_;
    Announcer announcer_;
    FrmZinsen behaviour_;
};
