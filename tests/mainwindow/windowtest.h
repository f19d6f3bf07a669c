#pragma once

#include "boxanswerer.h"
#include "testhome.h"

#include <QStringList>

#include <functional>
#include <memory>

class TVXMainForm;

// Creates the window with the command line, shows it and lets its start action run.
std::unique_ptr<TVXMainForm> startWindow(const QStringList &arguments = {});
// Lets posted calls and other threads run until done() holds (false after a long bound).
bool runUntil(const std::function<bool()> &done);
