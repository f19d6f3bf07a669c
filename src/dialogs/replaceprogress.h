#pragma once

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace vx {
struct RunControl;
}

// Runs `work` (files written by a replace) on a thread of its own and returns once it has
// ended. A run that takes longer than a moment shows a modal progress box over `parent`, "%1
// of %2 files", whose Stop asks `control` to stop between two files; meanwhile the window goes
// on painting and answering. Captions from `languageFile` (built-in for an empty name).
void runReplaceWithProgress(QWidget *parent, const std::string &languageFile, size_t files,
                            vx::RunControl &control, const std::function<void()> &work);

// How long a run goes before its progress box shows, in milliseconds (tests set 0).
void setReplaceProgressDelay(int ms);
