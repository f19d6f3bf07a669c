#pragma once

#include <QIcon>

// The program's icon in every size rendered at build time, for the window and the task bar.
QIcon applicationIcon();
