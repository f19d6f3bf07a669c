#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::readers {

enum class DocumentKind { Pdf, WordXml, OpenDocument, Epub };

// The text of a document in reading order: a line per paragraph; a PDF's pages follow each
// other with a line holding one form feed between them.
struct DocumentText
{
    std::string text;
    // A PDF's pages: the 1-based line each page begins on; empty for other documents.
    std::vector<uint64_t> pageLines;
    // Why there is no text (encrypted, damaged); empty when there is.
    std::string error;
};

// `memberLimit` bounds what one member of a document's zip container may expand to.
DocumentText documentText(DocumentKind kind, std::string_view bytes, uint64_t memberLimit);

// The page of a 1-based line of a PDF's text, from 1; 0 without pages.
int pageOfLine(const std::vector<uint64_t> &pageLines, uint64_t line);

} // namespace vx::readers
