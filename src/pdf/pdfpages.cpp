/*
 * Exports one C entry point that loads a PDF from memory and calls back with each page's text in
 * page order. It returns a VxPdfResult code.
 */
#include "pdf/pdfpages.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string>

namespace {

void quietPoppler(const std::string &, void *) {}

} // namespace

// C linkage and default visibility let the function be found by the name in VX_PDF_PAGES_SYMBOL.
extern "C" __attribute__((visibility("default"))) int
vexlorin_pdf_pages(const char *data, size_t size, void *context, VxPdfPageFn page)
{
    static std::once_flag quiet;
    // The library's debug and error output is silenced once, even when several threads read PDFs
    // at the same time.
    std::call_once(quiet, [] { poppler::set_debug_error_function(quietPoppler, nullptr); });
    // The loader takes an int length, so anything past INT_MAX is refused rather than truncated.
    if (size > size_t(INT_MAX))
        return VxPdfTooLarge;
    try {
        std::unique_ptr<poppler::document> doc(
            poppler::document::load_from_raw_data(data, int(size)));
        if (!doc)
            return VxPdfUnreadable;
        if (doc->is_locked())
            return VxPdfEncrypted;
        const int pages = doc->pages();
        for (int i = 0; i < pages; ++i) {
            std::unique_ptr<poppler::page> p(doc->create_page(i));
            if (!p) {
                // The callback still runs for an unreadable page, with null, so the calls keep
                // their one-per-page order.
                page(context, nullptr, 0);
                continue;
            }
            const poppler::byte_array utf8
                = p->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
            page(context, utf8.data(), utf8.size());
        }
    } catch (...) {
        // No exception crosses into the program, which was not built with this library.
        return VxPdfUnreadable;
    }
    return VxPdfRead;
}
