#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A temporary directory filled from (relative path, bytes) pairs; removed when it goes.
// A path ending in "/" makes an empty directory.
class TempTree
{
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    TempTree(std::initializer_list<std::pair<std::string, std::string>> entries = {});
    explicit TempTree(const Entries &entries);
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    void write(const std::string &relPath, const std::string &bytes) const;
    // Folders all named `name`, `depth` deep one inside the other, with an empty "deep.c" at
    // the bottom: paths longer than the system takes. Made and removed through descriptors.
    void makeNested(const std::string &name, int depth);
    // Absolute path of the root, with a trailing "/".
    const std::string &root() const { return m_root; }
    std::string path(const std::string &relPath) const { return m_root + relPath; }

private:
    std::string m_root;
    std::string m_nested;
};

std::string readFileBytes(const std::string &path);

// `size` bytes of data, the same for the same seed: a file with more distinct trigrams than a
// text has.
std::string dataBytes(unsigned seed, size_t size);
