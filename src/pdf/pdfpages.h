#pragma once

#include <cstddef>

// The text of a PDF's pages, from a module of its own (vexlorin-pdf.so) that the readers load
// the first time a PDF is read: the PDF library and the twenty libraries it needs would
// otherwise be loaded by every search at its start, PDF or not.

extern "C" {

enum VxPdfResult { VxPdfRead = 0, VxPdfUnreadable = 1, VxPdfEncrypted = 2, VxPdfTooLarge = 3 };

// Called once per page, in order, with the page's text as UTF-8 (null for a page that cannot
// be read).
typedef void (*VxPdfPageFn)(void *context, const char *utf8, size_t size);

// Reads the PDF in data (which it reads in place) and hands each page's text to page.
typedef int (*VxPdfPagesFn)(const char *data, size_t size, void *context, VxPdfPageFn page);

#define VX_PDF_PAGES_SYMBOL "vexlorin_pdf_pages"
}
