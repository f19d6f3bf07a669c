#pragma once

#include "boxanswerer.h"
#include "testhome.h"

#include <QStringList>

#include <functional>
#include <memory>

class TVXMainForm;
struct SearchRequest;

// Creates the window with the command line, shows it and lets its start action run.
std::unique_ptr<TVXMainForm> startWindow(const QStringList &arguments = {});
// Lets posted calls and other threads run until done() holds (false after a long bound).
bool runUntil(const std::function<bool()> &done);
// Runs one search in the window and waits until it ends and its history entry is written.
bool searchAndSave(TVXMainForm &window, const SearchRequest &request);
// Settings that keep history, never beep and speak the shipped English language file.
void writeEnglishSettings(const TestHome &home);
