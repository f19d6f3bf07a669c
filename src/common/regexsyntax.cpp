#include "common/regexsyntax.h"

#include <re2/re2.h>

std::string RegexFault::text() const
{
    return message + " (at character " + std::to_string(position + 1) + ")";
}

std::optional<RegexFault> regexFault(std::string_view pattern)
{
    RE2::Options options;
    options.set_log_errors(false);
    const RE2 re(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (re.ok())
        return std::nullopt;
    // The engine names the faulty piece of the pattern; its first occurrence is the fault.
    const std::string &piece = re.error_arg();
    size_t position = piece.empty() ? std::string_view::npos : pattern.find(piece);
    if (position == std::string_view::npos)
        position = pattern.size();
    return RegexFault{re.error(), position};
}
