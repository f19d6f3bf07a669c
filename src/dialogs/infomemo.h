#pragma once

#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

// A read-only text box of the information dialogs: fixed-pitch, so that the colons of its
// lines stand in one column, and never wrapping. Sized for columns x rows characters.
QPlainTextEdit *makeInfoMemo(const char *name, int columns, int rows, QWidget *parent);
// A box whose lines never change: no scroll bars, and just large enough for its lines.
void fitInfoMemo(QPlainTextEdit *memo);
// Replaces the box's text with the lines, shown from the top.
void setInfoLines(QPlainTextEdit *memo, const std::vector<std::string> &lines);
