#include "result_box.h"

#include "form_style.h"

#include <QEvent>

#include <algorithm>

namespace {

// One pixel at 96 dots per inch: the steps in which a long text is drawn smaller.
constexpr double kPointStep = 0.75;

}  // namespace

ResultBox::ResultBox(QWidget* parent) : NumberBox(parent), regular_(font()) {}

void ResultBox::changeEvent(QEvent* event) {
    // A font given from outside is the one to draw in while the text fits.
    if (event->type() == QEvent::FontChange && !adjusting()) {
        regular_ = font();
    }
    NumberBox::changeEvent(event);
}

void ResultBox::fitFont() {
    QFont shown = regular_;
    while (!fits(shown) && shown.pointSizeF() > kResultSmallestPointSize) {
        shown.setPointSizeF(std::max(kResultSmallestPointSize, shown.pointSizeF() - kPointStep));
    }
    if (shown != font()) {
        setFont(shown);
    }
}
