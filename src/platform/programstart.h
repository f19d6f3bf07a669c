#pragma once

#include "common/editorcommand.h"

#include <QString>

// Starts a program from its argument list, never through a shell, and does not wait for it.
// Returns the system's message when it could not be started, an empty text when it runs.
QString startDetachedProgram(const vx::ProgramCall &call);
