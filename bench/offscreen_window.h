#pragma once
// What the benchmarks that drive the real window share: Qt's offscreen platform unless another
// is asked for, the window's controls by name, and a count from the command line.
#include "qt_window.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

// A benchmark that cannot go on: a control missing, a wrong result, a bad argument.
class BenchFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Before the QApplication: no display is needed unless QT_QPA_PLATFORM names one.
inline void useOffscreenPlatformUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

template <typename Widget>
Widget& control(QtWindow& window, const char* name) {
    auto* widget = window.form().findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        throw BenchFailure(std::string("the window has no control ") + name);
    }
    return *widget;
}

// The count given as the argument, `fallback` without one; a count outside 1..most is refused.
inline long countFrom(const char* argument, long fallback, long most, const char* what) {
    if (argument == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long count = std::strtol(argument, &end, 10);
    if (*end != '\0' || count < 1 || count > most) {
        throw BenchFailure(std::string("not a number of ") + what + ": " + argument);
    }
    return count;
}

}  // namespace bench
