#include "temptree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree(std::initializer_list<std::pair<std::string, std::string>> entries)
    : TempTree(Entries(entries))
{}

TempTree::TempTree(const Entries &entries)
{
    std::string tmpl = (fs::temp_directory_path() / "vxtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = tmpl + "/";
    for (const auto &[rel, bytes] : entries)
        write(rel, bytes);
}

TempTree::~TempTree()
{
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void TempTree::write(const std::string &relPath, const std::string &bytes) const
{
    const fs::path p = m_root + relPath;
    if (!relPath.empty() && relPath.back() == '/') {
        fs::create_directories(p);
        return;
    }
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
