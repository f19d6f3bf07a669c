#pragma once

// The program's name and version as its windows show them.
namespace vx {

inline constexpr const char *ProgramName = "Vexlorin";
inline constexpr const char *ProgramVersion = "0.72";

} // namespace vx
