#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Why a regular expression cannot be used: the engine's message and where in the pattern the
// fault lies (a byte offset, 0 for the start).
struct RegexFault
{
    std::string message;
    size_t position = 0;

    // "missing ): (abc (at character 1)": one line for a notice or standard error.
    std::string text() const;
};

// Nothing when `pattern` compiles; patterns are UTF-8 and matched in linear time, so every
// pattern that passes can be searched without a limit on backtracking.
std::optional<RegexFault> regexFault(std::string_view pattern);
