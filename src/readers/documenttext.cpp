/*
 * Extracts plain text from PDF, Word XML, OpenDocument and EPUB files. The three zip-based kinds
 * go through readContainer, which pulls the wanted members out of the zip under one shared byte
 * limit. pugixml then parses each member, and xmlText walks the tree, feeding a TextSink according
 * to the XmlRules of that dialect. PDFs go to a separately loaded module, found and loaded once
 * per process; its per-page callback builds the text and the line each page starts on. Failures
 * come back as text in DocumentText::error.
 */
#include "readers/documenttext.h"

#include "readers/archivereader.h"

#include "common/programdir.h"
#include "pdf/pdfpages.h"

#include <dlfcn.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <mutex>

namespace vx::readers {

namespace {

using Members = std::map<std::string, std::string, std::less<>>;

// The members of a document's zip container that `wanted` names, all of them together at
// most `limit` bytes; an error text when the container cannot be read.
std::string readContainer(std::string_view bytes, uint64_t limit,
                          const std::function<bool(const std::string &)> &wanted, Members &members)
{
    // Members the predicate declines are never read into memory; the reader passes over them on
    // the next header.
    ArchiveReader reader(bytes, false);
    uint64_t total = 0;
    std::string data;
    for (;;) {
        switch (reader.next()) {
        case ArchiveReader::Next::End:
            // Reaching the end reports no error even when nothing wanted was found; callers look
            // for their members themselves.
            return {};
        case ArchiveReader::Next::Failed:
            return "not a readable document: " + reader.error();
        case ArchiveReader::Next::Member:
            break;
        }
        if (!wanted(reader.path()))
            continue;
        // One encrypted wanted member ends the whole read.
        if (reader.encrypted())
            return "encrypted";
        // The limit is what is left of the shared total, so all wanted members together stay
        // within limit, and a member that would pass it ends the read. Stopped cannot occur, as no
        // keepGoing is given.
        switch (reader.read(data, limit - total, {})) {
        case ArchiveReader::Data::Whole:
            break;
        case ArchiveReader::Data::TooLarge:
            return "its text expands beyond the size limit";
        case ArchiveReader::Data::Failed:
        case ArchiveReader::Data::Stopped:
            return "not a readable document: " + reader.error();
        }
        total += data.size();
        // A path seen twice keeps the later member's bytes; data is reset after the move so the
        // next read starts from an empty string.
        members[reader.path()] = std::move(data);
        data = {};
    }
}

std::string_view localName(const char *name)
{
    // Strips a namespace prefix: "w:p" gives "p", "text:s" gives "s"; a name without a colon is
    // returned whole.
    std::string_view n(name);
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How one XML dialect lays its text out, by the local names of its elements.
struct XmlRules
{
    std::initializer_list<std::string_view> paragraphs; // end a line
    std::initializer_list<std::string_view> breaks;     // a line break within a paragraph
    std::initializer_list<std::string_view> tabs;
    std::initializer_list<std::string_view> skipped; // nothing below them is text
    std::string_view textElement;  // when set, only character data right inside it is text
    std::string_view spaceElement; // ODF's run of blanks, its count in attribute "c"
    bool collapseSpace = false;    // runs of white space read as one blank, as in HTML
};

// Word text comes only from character data directly inside t elements, and nothing below Fallback
// or delText is read.
const XmlRules kWordRules{{"p"}, {"br", "cr"}, {"tab"}, {"Fallback", "delText"}, "t", {}, false};
// ODF collapses white space and reads its text:s elements as runs of blanks; anything under
// tracked changes or notes configuration is dropped.
const XmlRules kOdfRules{
    {"p", "h"}, {"line-break"}, {"tab"}, {"tracked-changes", "notes-configuration"}, {}, "s", true};
const XmlRules kHtmlRules{{"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "dt", "dd",
                           "blockquote", "pre", "section", "article", "table", "ul", "ol"},
                          {"br"},
                          {"td", "th"},
                          {"head", "script", "style"},
                          {},
                          {},
                          true};

class TextSink
{
public:
    explicit TextSink(std::string &out, bool collapse)
        : m_out(out)
        , m_collapse(collapse)
    {}
    // In collapse mode a blank only marks a pending space, and only once the line has text.
    // Leading blanks therefore vanish, "a \n  b" becomes "a b", and trailing blanks are never
    // written. Without collapse each CR or LF ends a line, and other blanks are copied.
    void text(std::string_view t)
    {
        for (const char c : t) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (m_collapse && blank) {
                m_pendingBlank = m_lineHasText;
                continue;
            }
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            put(c);
        }
    }
    void put(char c)
    {
        // The pending blank is written only when text follows it, so no line ends in one.
        if (m_pendingBlank) {
            m_out += ' ';
            m_pendingBlank = false;
        }
        m_out += c;
        m_lineHasText = true;
    }
    void endLine()
    {
        m_out += '\n';
        m_lineHasText = false;
        m_pendingBlank = false;
    }
    // A paragraph's end: a line break unless the line is empty after an earlier break.
    void endParagraph()
    {
        if (m_lineHasText)
            endLine();
    }

private:
    std::string &m_out;
    const bool m_collapse;
    bool m_lineHasText = false;
    bool m_pendingBlank = false;
};

// Walks the tree without recursion: a document may nest elements deeper than a stack allows.
void xmlText(const pugi::xml_node &root, const XmlRules &rules, std::string &out)
{
    TextSink sink(out, rules.collapseSpace);
    pugi::xml_node node = root.first_child();
    while (node) {
        bool descend = false;
        // Break, tab and space elements write their output and are not descended into; skipped
        // elements are not descended into either.
        if (node.type() == pugi::node_element) {
            const std::string_view name = localName(node.name());
            if (oneOf(name, rules.breaks))
                sink.endLine();
            else if (oneOf(name, rules.tabs))
                sink.put('\t');
            else if (!rules.spaceElement.empty() && name == rules.spaceElement) {
                // The attribute is looked up by its literal prefixed name. A missing count gives
                // 1, and clamping makes c="100000" write 1000 blanks and c="0" write 1.
                const int count = std::clamp(node.attribute("text:c").as_int(1), 1, 1000);
                for (int i = 0; i < count; ++i)
                    sink.put(' ');
            } else
                descend = !oneOf(name, rules.skipped);
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            // With a textElement set, character data whose parent has any other local name is
            // ignored.
            if (rules.textElement.empty() || localName(node.parent().name()) == rules.textElement)
                sink.text(node.value());
        }
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbing out: each element left behind, including one just visited without descending,
        // ends a paragraph when its name is a paragraph name. The walk then moves to the next
        // sibling, or up to the parent, and stops on reaching root.
        while (node) {
            if (node.type() == pugi::node_element
                && oneOf(localName(node.name()), rules.paragraphs))
                sink.endParagraph();
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
            if (node == root)
                node = {};
        }
    }
    // Ends the last line when text came after the last paragraph element or outside any.
    sink.endParagraph();
}

bool parseXml(pugi::xml_document &doc, const std::string &bytes)
{
    // parse_ws_pcdata keeps whitespace-only text nodes, so the blank in "<b>a</b> <i>b</i>" still
    // separates the words.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    return bool(doc.load_buffer(bytes.data(), bytes.size(), options));
}

DocumentText xmlDocument(std::string_view bytes, uint64_t limit, const std::string &member,
                         const XmlRules &rules)
{
    DocumentText result;
    Members members;
    result.error = readContainer(
        bytes, limit, [&](const std::string &p) { return p == member; }, members);
    // A container error is returned as it is; a member that is missing or does not parse is
    // reported by its name.
    if (!result.error.empty())
        return result;
    const auto it = members.find(member);
    pugi::xml_document doc;
    if (it == members.end() || !parseXml(doc, it->second)) {
        result.error = "not a readable document: no " + member;
        return result;
    }
    xmlText(doc, rules, result.text);
    return result;
}

// "%20" and the like in a link, and the link's target beside the file that holds it.
std::string resolveHref(std::string_view base, std::string_view href)
{
    // Drops a "#fragment", decodes %XX escapes and joins the result to the directory of base.
    // Example: base "OEBPS/content.opf" and href "Text/ch%201.xhtml#top" give "OEBPS/Text/ch
    // 1.xhtml".
    href = href.substr(0, std::min(href.find('#'), href.size()));
    std::string decoded;
    for (size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size() + 0
            && isxdigit(static_cast<unsigned char>(href[i + 1]))
            && isxdigit(static_cast<unsigned char>(href[i + 2]))) {
            decoded += char(std::stoi(std::string(href.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            decoded += href[i];
    }
    const size_t slash = base.rfind('/');
    const std::string dir(slash == std::string_view::npos ? std::string_view()
                                                          : base.substr(0, slash + 1));
    return cleanMemberPath(dir + decoded);
}

bool isHtmlName(std::string_view name)
{
    // A case-sensitive match on the three extensions.
    for (std::string_view ext : {".xhtml", ".html", ".htm"})
        if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext)
            return true;
    return false;
}

// The chapters in the order of the book's spine; every HTML member in archive order when the
// package names none.
DocumentText epubDocument(std::string_view bytes, uint64_t limit)
{
    DocumentText result;
    Members members;
    std::vector<std::string> order;
    result.error = readContainer(
        bytes, limit,
        [&](const std::string &p) {
            // The predicate runs once per regular member in archive order, so order lists every
            // HTML member as it appears, for the fallback below.
            const bool html = isHtmlName(p);
            if (html)
                order.push_back(p);
            return html || p.ends_with(".opf") || p == "META-INF/container.xml";
        },
        members);
    if (!result.error.empty())
        return result;
    std::vector<std::string> spine;
    pugi::xml_document container;
    const auto containerIt = members.find("META-INF/container.xml");
    if (containerIt != members.end() && parseXml(container, containerIt->second)) {
        // The first rootfile's full-path names the package file; a missing one gives an empty path
        // that matches no member.
        const std::string opfPath
            = cleanMemberPath(container.select_node("//*[local-name()='rootfile']")
                                  .node()
                                  .attribute("full-path")
                                  .value());
        pugi::xml_document opf;
        const auto opfIt = members.find(opfPath);
        if (opfIt != members.end() && parseXml(opf, opfIt->second)) {
            std::map<std::string, std::string> hrefs;
            // Maps manifest ids to member paths resolved beside the package file, so spine idrefs
            // can be looked up.
            for (const auto &item :
                 opf.select_nodes("//*[local-name()='manifest']/*[local-name()='item']"))
                hrefs[item.node().attribute("id").value()]
                    = resolveHref(opfPath, item.node().attribute("href").value());
            for (const auto &ref :
                 opf.select_nodes("//*[local-name()='spine']/*[local-name()='itemref']")) {
                const auto h = hrefs.find(ref.node().attribute("idref").value());
                // Spine entries whose target was not read from the container are dropped.
                if (h != hrefs.end() && members.count(h->second))
                    spine.push_back(h->second);
            }
        }
    }
    // Without a usable spine, every HTML member is read in archive order.
    if (spine.empty())
        spine = order;
    for (const auto &name : spine) {
        pugi::xml_document doc;
        // Every name here came from members already read, so the lookup finds an entry; a chapter
        // that does not parse adds nothing, and the others still do.
        if (parseXml(doc, members[name]))
            xmlText(doc, kHtmlRules, result.text);
    }
    return result;
}

// The PDF module beside the program: <bin>/../lib/vexlorin/ when installed, the build's own
// lib/vexlorin/ when the program runs from its build folder (never a build folder's path for a
// program that does not lie in it).
VxPdfPagesFn pdfModule(std::string &problem)
{
    // The module is looked for and loaded once per process; every later call returns the same
    // function or the same failure text.
    static std::once_flag once;
    static VxPdfPagesFn pages = nullptr;
    static std::string missing;
    std::call_once(once, [] {
        const std::string exeDir = ProgramDir::executableDir();
        const std::string buildDir = VX_BUILD_DIR "/";
        // A program whose directory lies under the build directory uses that build's lib folder;
        // any other program uses the lib folder one level above its own directory.
        const std::string path = exeDir.compare(0, buildDir.size(), buildDir) == 0
                                     ? buildDir + "lib/vexlorin/vexlorin-pdf.so"
                                     : exeDir + "../lib/vexlorin/vexlorin-pdf.so";
        // RTLD_NOW resolves every symbol at load, so a module with unmet dependencies fails here
        // rather than during a read.
        void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            pages = reinterpret_cast<VxPdfPagesFn>(::dlsym(module, VX_PDF_PAGES_SYMBOL));
        if (!pages) {
            const char *why = ::dlerror();
            // Uses dlerror's text when there is one, and the path otherwise.
            missing = "the PDF reader cannot be loaded: " + std::string(why ? why : path);
        }
    });
    problem = missing;
    return pages;
}

DocumentText pdfDocument(std::string_view bytes)
{
    DocumentText result;
    const VxPdfPagesFn pages = pdfModule(result.error);
    if (!pages)
        return result;
    struct Pages
    {
        DocumentText &result;
        uint64_t line = 1;
    } into{result};
    // The module calls this once per page with that page's text; context carries result and the
    // running line number.
    const auto page = [](void *context, const char *utf8, size_t size) {
        Pages &p = *static_cast<Pages *>(context);
        // Every page after the first is preceded by one form-feed line. Example: page 1 "a\nb"
        // becomes "a\nb\n" and moves line from 1 to 3. Page 2 then writes "\f\n", line becomes 4,
        // and pageLines is {1, 4}.
        if (!p.result.pageLines.empty()) {
            p.result.text += "\f\n";
            ++p.line;
        }
        p.result.pageLines.push_back(p.line);
        // A page with no text still records its start line but adds no line of its own.
        if (!utf8)
            return;
        std::string text(utf8, size);
        // Lines end in LF alone: a CR would count as a line of its own. Poppler ends a page
        // with blank lines and a form feed of its own; the page ends with its last line.
        std::erase(text, '\r');
        std::erase(text, '\f');
        // Trailing line ends and spaces are trimmed and one LF is put back, so each page ends
        // exactly with its last line.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        text += '\n';
        p.line += uint64_t(std::count(text.begin(), text.end(), '\n'));
        p.result.text += text;
    };
    // The document reads the bytes in place, so they outlive it.
    switch (pages(bytes.data(), bytes.size(), &into, page)) {
    case VxPdfRead:
        break;
    case VxPdfEncrypted:
        result.error = "encrypted";
        break;
    case VxPdfTooLarge:
        result.error = "too large a PDF";
        break;
    // Any other result code from the module.
    default:
        result.error = "not a readable PDF";
        break;
    }
    return result;
}

} // namespace

DocumentText documentText(DocumentKind kind, std::string_view bytes, uint64_t memberLimit)
{
    switch (kind) {
    case DocumentKind::Pdf:
        return pdfDocument(bytes);
    case DocumentKind::WordXml:
        return xmlDocument(bytes, memberLimit, "word/document.xml", kWordRules);
    case DocumentKind::OpenDocument:
        return xmlDocument(bytes, memberLimit, "content.xml", kOdfRules);
    case DocumentKind::Epub:
        return epubDocument(bytes, memberLimit);
    }
    // Reached only for a value outside the enum; it gives empty text and no error.
    return {};
}

int pageOfLine(const std::vector<uint64_t> &pageLines, uint64_t line)
{
    const auto it = std::upper_bound(pageLines.begin(), pageLines.end(), line);
    return int(it - pageLines.begin());
}

} // namespace vx::readers
