#pragma once

#include "separators.h"
#include "window_interface.h"

// The behaviour of the calculator window frmZinsen: its three event handlers.
// It knows no toolkit; it reads and writes the window only through WindowInterface.
// The mode is the caption of cmdBerechnen itself: "Berechnen" is entry mode, anything else result mode.
class FrmZinsen {
public:
    // The window's values; they start at 0 and only a calculation writes them.
    struct Values {
        double dblKapital = 0;
        double dblTage = 0;
        double dblZinssatz = 0;
        double dblZinsen = 0;
    };

    FrmZinsen(WindowInterface& window, interest::Separators separators);

    void initialize();
    void cmdBerechnenClick();
    void cmdEndeClick();

    const Values& values() const { return values_; }

private:
    void calculate();
    void reset();

    WindowInterface& window_;
    interest::Separators separators_;
    Values values_;
};
