#pragma once

#include <string>
#include <vector>

namespace vx {

// An editor the program knows how to start at a line: its program name and the command
// template for the Editor setting (%f the file, %l the line).
struct KnownEditor
{
    std::string program;
    std::string commandTemplate;
};

// The table, in order of preference, xdg-open last.
const std::vector<KnownEditor> &knownEditors();

// Templates of the known editors found in the directories of pathVariable (a PATH value), in
// table order.
std::vector<std::string> installedEditorTemplates(const std::string &pathVariable);

// The template to use when the Editor setting is empty or the stored default: the first
// installed known editor, xdg-open when none is found.
std::string defaultEditorTemplate(const std::string &pathVariable);

} // namespace vx
