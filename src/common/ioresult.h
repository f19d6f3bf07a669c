#pragma once

#include <string>

// The outcome of writing one of the program's files. A failure carries a numeric code (0 for
// ordinary file errors) and a message; errorText() is how the window reports it.
struct IoResult
{
    int code = 0;
    std::string message; // empty on success

    bool ok() const { return message.empty(); }
    explicit operator bool() const { return ok(); }

    // "Write ErrorCode: " + code + CR + message
    std::string errorText() const
    {
        return "Write ErrorCode: " + std::to_string(code) + '\r' + message;
    }

    static IoResult success() { return {}; }
    static IoResult failure(std::string message, int code = 0)
    {
        return {code, std::move(message)};
    }
};
