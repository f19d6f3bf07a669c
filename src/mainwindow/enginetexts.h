#pragma once

#include "common/shownforms.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The engine's fixed words as the window shows them: its status panel texts, the file label,
// the progress lines of the file view and the count line that ends each block of a result
// page. The main window sets them from its language file when it loads its texts; they hold
// for the run, as its other texts do. Until then every text shows as it is. The result lines
// themselves, and so the result files, keep the fixed words. User-interface thread only.
namespace vx::enginetexts {

void set(ShownForms engine, ShownForms countLine);
// A status, label or progress text as shown; bytes that are no text of the engine (a path)
// stay as they are.
std::string shown(std::string_view text);
QString shown(const QString &text);
// A result line that is a block's count line, as shown; nothing for any other line.
std::optional<std::string> shownCountLine(std::string_view line);

} // namespace vx::enginetexts
