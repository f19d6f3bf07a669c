// The search run's place in the window. These are hooks for the search run, which replaces
// this file with its own.
#include "mainwindow/mainform.h"

bool TVXMainForm::isSearching() const
{
    return false;
}

void TVXMainForm::ShowSearchDialog() {}

void TVXMainForm::StartSearch() {}

void TVXMainForm::StopSearch() {}

void TVXMainForm::StopScanner() {}
