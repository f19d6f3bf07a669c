/*
 * Creates a uniquely named directory under the system temp folder with mkdtemp, fills it through
 * write, and deletes it in the destructor. makeNested builds a chain of same-named folders by
 * opening each one and creating the next relative to its descriptor, so no long path is ever
 * passed to the system. The destructor takes that chain down the same way before remove_all clears
 * the rest. readFileBytes and dataBytes are standalone helpers for reading results and making
 * repeatable random content.
 */
#include "temptree.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

void makeNestedAt(int fd, const std::string &name, int depth)
{
    if (::mkdirat(fd, name.c_str(), 0700) != 0)
        throw std::runtime_error("mkdirat failed");
    const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sub < 0)
        throw std::runtime_error("openat failed");
    // With depth 3 and name "a", this makes a, a/a and a/a/a, then an empty deep.c inside the
    // innermost folder.
    if (depth > 1)
        makeNestedAt(sub, name, depth - 1);
    else
        ::close(::openat(sub, "deep.c", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ::close(sub);
}

void removeNestedAt(int fd, const std::string &name)
{
    const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sub >= 0) {
        // Recursion goes down first, so the innermost folder and its deep.c are removed before
        // each parent. At the bottom the openat fails, which ends the recursion.
        removeNestedAt(sub, name);
        ::unlinkat(sub, "deep.c", 0);
        ::close(sub);
    }
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

void TempTree::makeNested(const std::string &name, int depth)
{
    const int root = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_nested = name;
    makeNestedAt(root, name, depth);
    ::close(root);
}

TempTree::~TempTree()
{
    if (!m_nested.empty()) {
        const int root = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        removeNestedAt(root, m_nested);
        ::close(root);
    }
    std::error_code ec;
    // The error_code overload is used so the destructor never throws.
    fs::remove_all(m_root, ec);
}

void TempTree::write(const std::string &relPath, const std::string &bytes) const
{
    const fs::path p = m_root + relPath;
    // A relative path ending in "/" only creates the directory; no file is written.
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

std::string dataBytes(unsigned seed, size_t size)
{
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char &c : s)
        c = char(rng());
    return s;
}
