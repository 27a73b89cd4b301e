#pragma once

#include <QString>

// The folder that holds Qt's own translations for this build: the installed Qt's on Linux, a
// resource folder built into the program where the program travels without Qt (Windows).
QString qtTextsFolder();
