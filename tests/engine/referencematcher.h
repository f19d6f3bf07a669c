#pragma once

#include <string>
#include <string_view>
#include <vector>

// The reference matcher: a comparison at every offset, counting line breaks byte by
// byte, and the context cut through a 200-byte buffer filled with 0x14. The product's fast
// matcher must give exactly these hit lines.
std::vector<std::string> referenceHitLines(std::string_view file, std::string_view pattern,
                                           bool caseSensitive, bool wholeWord);
