#pragma once

#include <QIcon>

// The program's own icon in every size the executable carries, for the window list, task bar and
// Alt+Tab where no installed desktop entry names one.
QIcon programIcon();
