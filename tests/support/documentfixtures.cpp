/*
 * Builds document and archive bytes in memory for tests. write drives libarchive with a setup
 * callback that picks the format and filters, and appendTo collects every written block into a
 * std::string. archive and compressed choose the format by name. docx, odt and epub lay out
 * minimal XML members and pass them to archive, while pdf assembles a PDF by hand together with
 * its cross-reference table. check turns libarchive failures into exceptions, so a bad format name
 * or option stops the fixture instead of yielding partial bytes.
 */
#include "documentfixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace fixtures {

namespace {

// The libarchive write callback: it appends each block to the string passed as client data and
// reports every byte as written.
la_ssize_t appendTo(struct archive *, void *client, const void *buffer, size_t length)
{
    static_cast<std::string *>(client)->append(static_cast<const char *>(buffer), length);
    return la_ssize_t(length);
}

void check(struct archive *a, int r)
{
    // Results of ARCHIVE_WARN and above pass. Failed and fatal results throw with libarchive's
    // message, or with a fixed text when there is none.
    if (r < ARCHIVE_WARN)
        throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "libarchive");
}

std::string write(const Members &members, const std::function<void(struct archive *)> &setUp)
{
    std::string out;
    struct archive *a = archive_write_new();
    // setUp runs before open, because libarchive takes the format and filters before the archive
    // is opened.
    setUp(a);
    // A last block of 1 byte means no padding, so the output ends where the data ends instead of
    // being rounded up to a whole block.
    archive_write_set_bytes_in_last_block(a, 1);
    // &out is the client data that appendTo receives.
    check(a, archive_write_open(a, &out, nullptr, appendTo, nullptr));
    for (const auto &[path, bytes] : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, path.c_str());
        archive_entry_set_size(e, la_int64_t(bytes.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // A fixed mtime and permission make the output bytes the same on every run.
        archive_entry_set_mtime(e, 1700000000, 0);
        check(a, archive_write_header(a, e));
        // An empty member gets a header only.
        if (!bytes.empty())
            archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(e);
    }
    // Closing flushes the remaining data through appendTo, so out is complete only after this
    // call.
    check(a, archive_write_close(a));
    archive_write_free(a);
    return out;
}

std::string xmlEscape(const std::string &text)
{
    std::string out;
    // Escapes only <, & and >, since the text goes into element content and never into an
    // attribute.
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string archive(const std::string &format, const Members &members)
{
    return write(members, [&](struct archive *a) {
        // Accepted names are zip, zip-stored, zip-encrypted, tar, tar.gz, tar.zst, 7z and cpio.
        // Any other name starting with zip or tar gets the plain format without extras, and every
        // other name throws invalid_argument.
        if (format.starts_with("zip")) {
            check(a, archive_write_set_format_zip(a));
            if (format == "zip-stored")
                check(a, archive_write_set_options(a, "zip:compression=store"));
            if (format == "zip-encrypted") {
                check(a, archive_write_set_options(a, "zip:encryption=zipcrypt"));
                check(a, archive_write_set_passphrase(a, "secret"));
            }
        } else if (format.starts_with("tar")) {
            check(a, archive_write_set_format_pax_restricted(a));
            if (format == "tar.gz")
                check(a, archive_write_add_filter_gzip(a));
            else if (format == "tar.zst")
                check(a, archive_write_add_filter_zstd(a));
        } else if (format == "7z") {
            check(a, archive_write_set_format_7zip(a));
        } else if (format == "cpio") {
            check(a, archive_write_set_format_cpio_newc(a));
        } else {
            throw std::invalid_argument(format);
        }
    });
}

std::string compressed(const std::string &filter, const std::string &bytes)
{
    // A single member named data in the raw format, so the output is just the filtered stream of
    // bytes.
    return write({{"data", bytes}}, [&](struct archive *a) {
        check(a, archive_write_set_format_raw(a));
        if (filter == "gzip")
            check(a, archive_write_add_filter_gzip(a));
        else if (filter == "bzip2")
            check(a, archive_write_add_filter_bzip2(a));
        else if (filter == "xz")
            check(a, archive_write_add_filter_xz(a));
        else if (filter == "zstd")
            check(a, archive_write_add_filter_zstd(a));
        else
            throw std::invalid_argument(filter);
    });
}

std::string docx(const std::vector<std::string> &paragraphs)
{
    std::string body;
    for (const auto &p : paragraphs) {
        // Each paragraph in two runs, the second after a tab, as Word splits text.
        const size_t half = p.size() / 2;
        body += "<w:p><w:pPr/><w:r><w:t xml:space=\"preserve\">" + xmlEscape(p.substr(0, half))
                + "</w:t></w:r><w:r><w:t>" + xmlEscape(p.substr(half)) + "</w:t></w:r></w:p>";
    }
    const std::string document
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:body>"
          + body + "<w:sectPr/></w:body></w:document>";
    // Only three members are written; the content types and relations hold no entries.
    return archive("zip", {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                           {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships/>"},
                           {"word/document.xml", document}});
}

std::string odt(const std::vector<std::string> &paragraphs)
{
    std::string body;
    // The first paragraph becomes a heading and the rest become plain paragraphs.
    bool heading = true;
    for (const auto &p : paragraphs) {
        // Two blanks in a row are written as ODF writes them: one blank and a <text:s/>.
        std::string text = xmlEscape(p);
        // Each pair of blanks becomes " <text:s/>". For example, four blanks give " <text:s/>
        // <text:s/>", and three give " <text:s/> ".
        for (size_t at; (at = text.find("  ")) != std::string::npos;)
            text.replace(at, 2, " <text:s/>");
        body += heading ? "<text:h text:outline-level=\"1\">" + text + "</text:h>\n  "
                        : "<text:p text:style-name=\"P1\">" + text + "</text:p>\n  ";
        heading = false;
    }
    const std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<office:document-content "
                                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">\n"
                                " <office:automatic-styles/>\n <office:body>\n  <office:text>\n  "
                                + body
                                + "</office:text>\n </office:body>\n</office:document-content>\n";
    // The mimetype member comes first and every member is stored uncompressed.
    return archive("zip-stored", {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                  {"content.xml", content},
                                  {"styles.xml", "<?xml version=\"1.0\"?><styles/>"}});
}

std::string epub(const std::vector<std::vector<std::string>> &chapters)
{
    // The two fixed members come first, with mimetype at the very front.
    Members members{{"mimetype", "application/epub+zip"},
                    {"META-INF/container.xml",
                     "<?xml version=\"1.0\"?><container version=\"1.0\" "
                     "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                     "<rootfile full-path=\"OEBPS/content.opf\" "
                     "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    std::string manifest, spine;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const std::string id = "c" + std::to_string(i);
        // The files' names sort against the spine's order.
        const std::string file = "text/ch " + std::to_string(chapters.size() - i) + ".xhtml";
        std::string html = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
                           "title</title><style>p { margin: 0 }</style></head>\n<body>\n";
        for (const auto &p : chapters[i])
            html += "  <p>" + xmlEscape(p) + "</p>\n";
        html += "</body></html>\n";
        members.emplace_back("OEBPS/" + file, html);
        std::string href = file;
        // The blank in the file name is written as %20 in the href, so a reader must decode it to
        // find the member.
        href.replace(href.find(' '), 1, "%20");
        manifest += "<item id=\"" + id + "\" href=\"" + href
                    + "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
    }
    // content.opf is appended last, so the reverse below leaves it in place. The begin() + 2 keeps
    // the two fixed members first, and only the chapter files change order.
    members.emplace_back("OEBPS/content.opf",
                         "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                         "version=\"3.0\"><metadata/><manifest>"
                             + manifest + "</manifest><spine>" + spine + "</spine></package>");
    // Chapters stored in the order of their names, the reverse of the spine's.
    std::reverse(members.begin() + 2, members.end() - 1);
    return archive("zip", members);
}

std::string pdf(const std::vector<std::vector<std::string>> &pages)
{
    std::vector<std::string> objects; // object n is objects[n - 1]
    const size_t n = pages.size();
    // Object numbers run as follows: 1 is the catalog, 2 the page tree, page i is 3 + 2i, its
    // content is 4 + 2i, and the font comes after all pages. For example, two pages give pages 3
    // and 5, contents 4 and 6, and font 7.
    const size_t font = 3 + 2 * n;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < n; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (size_t i = 0; i < n; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                          "/Font << /F1 "
                          + std::to_string(font) + " 0 R >> >> /Contents "
                          + std::to_string(4 + 2 * i) + " 0 R >>");
        std::string stream = "BT /F1 12 Tf 16 TL 72 720 Td\n";
        for (const auto &line : pages[i]) {
            std::string text;
            for (const char c : line) {
                // Backslash-escapes the three characters that would end or escape a PDF literal
                // string.
                if (c == '(' || c == ')' || c == '\\')
                    text += '\\';
                text += c;
            }
            // Tj shows the line, and T* moves down by the 16-point leading that TL set.
            stream += "(" + text + ") Tj T*\n";
        }
        stream += "ET";
        // Length is the stream's byte count, which the stream keyword must be preceded by.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream
                          + "\nendstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Records each object's byte offset for the cross-reference table.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // Entry 0 heads the free list, so the table has objects.size() + 1 entries.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char entry[24];
        // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation number, "n", and
        // a two-character line end.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    // startxref gives the byte offset of the xref keyword recorded above.
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1)
           + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace fixtures
