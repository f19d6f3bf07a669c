/*
 * Builds the text lines of the system information report. Reading (readOsRelease, readMeminfo,
 * readMounts, and the uname, sysinfo and statvfs calls) is kept apart from the parsing functions,
 * which take the file text as an argument; gather() feeds the one into the other. The system box
 * gets the program lines, the kernel and distribution, the program's folders, a rule and the
 * memory lines; the disks box gets one block per local file system. A failed query gives an empty
 * optional, which figure() turns into nothing after the label.
 */
#include "common/systeminfo.h"

#include "common/programdir.h"
#include "common/version.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace vx::sysinfo {

namespace {

std::string readWhole(const char *path)
{
    // A missing or unreadable file gives empty text, which each caller treats as nothing known.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final line break adds no empty line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the
    // empty middle line.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// An os-release value: one pair of matching quotes removed, then each backslash escape.
std::string osReleaseValue(std::string_view raw)
{
    // Trailing CR, blanks and tabs go first, so a quote before them still counts as the closing
    // one.
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t'))
        raw.remove_suffix(1);
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        // The backslash is dropped and the next character kept as it is, e.g. A\"B gives A"B; a
        // lone backslash at the end stays.
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}

// The mounts file writes blank, tab, line break and backslash as "\" and three octal digits.
std::string unescapeOctal(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // All three digits must follow the backslash, e.g. "/mnt/my\040disk" becomes "/mnt/my
        // disk"; any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()
            && std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                           [](char c) { return c >= '0' && c <= '7'; })) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8
                        + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Link names under by-label/ write unsafe bytes as "\x" and two hex digits.
std::string unescapeHex(const std::string &name)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only a backslash, "x" and two hex digits are decoded, e.g. "My\x20Disk" gives "My Disk";
        // anything else is copied.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0
            && hex(name[i + 3]) >= 0) {
            out += char(hex(name[i + 2]) * 16 + hex(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The name of the link in folder that leads to device, or "".
std::string linkNameFor(const std::string &folder, const std::filesystem::path &device)
{
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; any error ends the
    // scan, and "" is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkEc;
        // Each link is resolved to its final target so it can be compared with the canonical
        // device path; links that do not resolve are skipped.
        const auto target = std::filesystem::canonical(it->path(), linkEc);
        if (!linkEc && target == device)
            return unescapeHex(it->path().filename().string());
    }
    return {};
}

std::string figure(const std::optional<uint64_t> &value, std::string_view separator,
                   std::string_view unit)
{
    // No value gives an empty figure, so the line ends after its label.
    if (!value)
        return {};
    return groupThousands(*value, separator) + std::string(unit);
}

} // namespace

std::string rule()
{
    return std::string(53, '-');
}

std::string groupThousands(uint64_t value, std::string_view separator)
{
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits from it to the
        // end: 1234567 gives "1,234,567", and 0 gives "0".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::vector<std::string> programLines()
{
    return {ProgramName, std::string("Version : ") + ProgramVersion};
}

std::vector<std::string> statusLines(std::string_view runStateName, const std::string &programDir)
{
    return {"Status : " + std::string(runStateName), "Path : " + programDir};
}

std::optional<KernelVersion> queryKernel()
{
    utsname names{};
    if (uname(&names) != 0)
        return std::nullopt;
    return KernelVersion{names.sysname, names.release, names.version, names.machine};
}

std::string distributionName(std::string_view osReleaseText)
{
    std::string pretty, name, version;
    for (std::string_view line : splitLines(osReleaseText)) {
        const size_t eq = line.find('=');
        // Comment lines and lines without "=" are skipped; a repeated key keeps its last value.
        if (line.starts_with('#') || eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string value = osReleaseValue(line.substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    // Without PRETTY_NAME, NAME and VERSION are joined by a blank when both are set, else
    // whichever one is set is used.
    if (!name.empty() && !version.empty())
        return name + ' ' + version;
    return name.empty() ? version : name;
}

std::string readOsRelease()
{
    std::string text = readWhole("/etc/os-release");
    // An empty /etc file also falls through to /usr/lib.
    return text.empty() ? readWhole("/usr/lib/os-release") : text;
}

std::vector<std::string> systemVersionLines(const std::optional<KernelVersion> &kernel,
                                            const std::string &distribution)
{
    if (!kernel)
        return {std::string()};
    return {"OS  : " + kernel->sysname + ' ' + kernel->machine, "Ver : " + kernel->release,
            "SP  : (Build " + kernel->version + ": " + distribution + ")"};
}

std::vector<std::string> directoryLines(const ProgramDir &dir)
{
    return {"Program Directory : " + dir.root(), "History Directory : " + dir.historyDir(),
            "Project Directory : " + dir.projectDir()};
}

std::optional<MemoryFigures> queryMemory(std::string_view meminfoText)
{
    struct sysinfo info
    {};
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    // A mem_unit of 0 is treated as 1; every sysinfo count is multiplied by it.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    MemoryFigures m;
    m.totalPhysical = uint64_t(info.totalram) * unit;
    // Free memory plus buffers is the fallback when meminfoText has no usable MemAvailable line.
    m.availablePhysical = (uint64_t(info.freeram) + info.bufferram) * unit;
    for (std::string_view line : splitLines(meminfoText)) {
        if (!line.starts_with("MemAvailable:"))
            continue;
        // The offset 13 skips "MemAvailable:". The number is in kilobytes and is converted to
        // bytes, kept no larger than the total, and the last such line wins.
        std::istringstream in{std::string(line.substr(13))};
        uint64_t kilobytes = 0;
        if (in >> kilobytes)
            m.availablePhysical = std::min(kilobytes * 1024, m.totalPhysical);
    }
    // Swap is added after availablePhysical is settled, so the commit figures use MemAvailable
    // too.
    m.totalCommit = m.totalPhysical + uint64_t(info.totalswap) * unit;
    m.availableCommit = m.availablePhysical + uint64_t(info.freeswap) * unit;
    return m;
}

std::string readMeminfo()
{
    return readWhole("/proc/meminfo");
}

std::vector<std::string> memoryLines(const std::optional<MemoryFigures> &memory,
                                     std::string_view separator)
{
    std::optional<uint64_t> load, availPhys, totalPhys, availCommit, totalCommit;
    if (memory) {
        const MemoryFigures &m = *memory;
        // The used share is in whole percent, rounded down: 8 GiB total with 2 GiB available gives
        // 75, and a total of 0 gives 0.
        load
            = m.totalPhysical ? (m.totalPhysical - m.availablePhysical) * 100 / m.totalPhysical : 0;
        availPhys = megabytes(m.availablePhysical);
        totalPhys = megabytes(m.totalPhysical);
        availCommit = megabytes(m.availableCommit);
        totalCommit = megabytes(m.totalCommit);
    }
    return {"Memory Usage : " + figure(load, separator, " %"),
            "Avail PhyMem : " + figure(availPhys, separator, " MB"),
            "Total PhyMem : " + figure(totalPhys, separator, " MB"),
            "Now Mem Load : " + figure(availCommit, separator, " MB"),
            "Max Mem Load : " + figure(totalCommit, separator, " MB")};
}

std::vector<MountEntry> parseMounts(std::string_view text)
{
    std::vector<MountEntry> entries;
    for (std::string_view line : splitLines(text)) {
        // Only device, mount point and type are taken; the options and the rest of the line are
        // ignored, and a line with fewer than three fields, such as an empty one, is skipped.
        std::array<std::string_view, 3> fields;
        size_t found = 0;
        while (found < fields.size()) {
            const size_t begin = line.find_first_not_of(" \t");
            if (begin == std::string_view::npos)
                break;
            line.remove_prefix(begin);
            const size_t end = std::min(line.find_first_of(" \t"), line.size());
            fields[found++] = line.substr(0, end);
            line.remove_prefix(end);
        }
        if (found == fields.size())
            entries.push_back(
                {unescapeOctal(fields[0]), unescapeOctal(fields[1]), unescapeOctal(fields[2])});
    }
    return entries;
}

bool isLocalFileSystem(const MountEntry &entry)
{
    // Kernel views and memory-backed file systems, network file systems, and read-only
    // images (optical discs, package images) that are no disk of the user's.
    static const std::set<std::string, std::less<>> notLocal
        = {"autofs", "binfmt_misc", "bpf",      "cgroup",     "cgroup2",    "configfs",  "debugfs",
           "devpts", "devtmpfs",    "efivarfs", "fusectl",    "hugetlbfs",  "mqueue",    "nsfs",
           "proc",   "pstore",      "ramfs",    "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",
           "tmpfs",  "tracefs",     "nfsd",     "fuse",       "nfs",        "nfs4",      "cifs",
           "smb3",   "smbfs",       "ncpfs",    "afs",        "ceph",       "glusterfs", "9p",
           "davfs",  "sshfs",       "squashfs", "iso9660",    "udf"};
    // FUSE file systems are typed "fuse." plus a subtype, so the prefix catches them beyond the
    // listed names.
    if (notLocal.contains(entry.type) || entry.type.starts_with("fuse."))
        return false;
    // A file system on a block device, or one that stacks or pools local disks.
    return entry.device.starts_with("/dev/") || entry.type == "overlay" || entry.type == "zfs";
}

std::vector<DiskFigures> queryDisks(std::string_view mountsText, const std::string &byIdFolder)
{
    std::vector<DiskFigures> disks;
    std::set<dev_t> seen;
    for (const MountEntry &entry : parseMounts(mountsText)) {
        if (!isLocalFileSystem(entry))
            continue;
        struct stat st
        {};
        // A mount point is skipped when stat cannot reach it, when it is not a directory (a
        // mounted file), or when its device number was already seen, so a bind mount of the same
        // file system is listed once. The local check runs first, so only local file systems fill
        // seen.
        if (stat(entry.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
            || !seen.insert(st.st_dev).second)
            continue;
        DiskFigures disk{entry, {}, {}, std::nullopt, std::nullopt};
        struct statvfs fs
        {};
        // A failed statvfs leaves both sizes empty. f_bavail counts the blocks an unprivileged
        // user may take and f_blocks all of them, both in f_frsize units.
        if (statvfs(entry.mountPoint.c_str(), &fs) == 0) {
            disk.freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
            disk.totalBytes = uint64_t(fs.f_blocks) * fs.f_frsize;
        }
        std::error_code ec;
        // Devices that are not paths, such as an overlay's, fail here and keep an empty label and
        // uuid.
        const auto device = std::filesystem::canonical(entry.device, ec);
        if (!ec) {
            disk.label = linkNameFor(byIdFolder + "by-label/", device);
            disk.uuid = linkNameFor(byIdFolder + "by-uuid/", device);
        }
        disks.push_back(std::move(disk));
    }
    return disks;
}

std::string readMounts()
{
    return readWhole("/proc/self/mounts");
}

std::vector<std::string> diskLines(const DiskFigures &disk, std::string_view separator)
{
    auto mb = [](const std::optional<uint64_t> &bytes) -> std::optional<uint64_t> {
        // Converts to whole megabytes while keeping an unknown size unknown.
        return bytes ? std::optional<uint64_t>(megabytes(*bytes)) : std::nullopt;
    };
    return {"Disk " + disk.mount.mountPoint + " :",
            "Name   : " + disk.label,
            "Serial : " + disk.uuid,
            "Type   : " + disk.mount.type,
            "Device : " + disk.mount.device,
            "Free Space  : " + figure(mb(disk.freeBytes), separator, " MB"),
            "Total Space : " + figure(mb(disk.totalBytes), separator, " MB"),
            rule()};
}

Report gather(const ProgramDir &dir, std::string_view separator)
{
    Report report;
    report.program = programLines();
    report.system = systemVersionLines(queryKernel(), distributionName(readOsRelease()));
    for (std::string &line : directoryLines(dir))
        report.system.push_back(std::move(line));
    report.system.push_back(rule());
    for (std::string &line : memoryLines(queryMemory(readMeminfo()), separator))
        report.system.push_back(std::move(line));
    // Each source is read once in this function; the disk list uses the default /dev/disk/ folder.
    for (const DiskFigures &disk : queryDisks(readMounts()))
        for (std::string &line : diskLines(disk, separator))
            report.disks.push_back(std::move(line));
    return report;
}

} // namespace vx::sysinfo
