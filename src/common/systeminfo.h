#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProgramDir;

// The figures the system information dialog shows, read from the kernel and /proc, and the
// lines it shows them in. No widgets: the dialog only puts the lines into its text boxes.
// Every figure is read once, when asked; a failed query leaves its lines empty after the
// colon (or one empty line where the whole system version would stand).
namespace vx::sysinfo {

// The rule between the entries: 53 "-".
std::string rule();
// value as "###,##0": groups of three digits joined by separator, at least one digit.
std::string groupThousands(uint64_t value, std::string_view separator);
// Whole megabytes (bytes / 1,048,576, rounded down).
constexpr uint64_t megabytes(uint64_t bytes)
{
    return bytes / 1048576;
}

// "Vexlorin", "Version : 0.72".
std::vector<std::string> programLines();
// "Status : " + the run state's name (empty for states without one), "Path : " + folder.
std::vector<std::string> statusLines(std::string_view runStateName, const std::string &programDir);

// --- operating system
struct KernelVersion
{
    std::string sysname; // "Linux"
    std::string release; // "6.1.0-18-amd64"
    std::string version; // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
    std::string machine; // "x86_64"
};
std::optional<KernelVersion> queryKernel();
// The distribution's name from the text of an os-release file: PRETTY_NAME, else NAME and
// VERSION; quotes and backslash escapes of the format removed. Empty when neither is given.
std::string distributionName(std::string_view osReleaseText);
// /etc/os-release, else /usr/lib/os-release; empty when neither can be read.
std::string readOsRelease();
// "OS  : " + system and machine; "Ver : " + kernel release; "SP  : (Build " + kernel build +
// ": " + distribution + ")". One empty line when the kernel could not be asked.
std::vector<std::string> systemVersionLines(const std::optional<KernelVersion> &kernel,
                                            const std::string &distribution);
// The three folders of the program, where the two system folders stood.
std::vector<std::string> directoryLines(const ProgramDir &dir);

// --- memory, in bytes
struct MemoryFigures
{
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0; // what can be had without swapping (MemAvailable)
    uint64_t totalCommit = 0;       // physical memory and swap together
    uint64_t availableCommit = 0;
};
// sysinfo(), with MemAvailable from meminfoText when it holds one (free memory alone counts
// the page cache as used).
std::optional<MemoryFigures> queryMemory(std::string_view meminfoText);
std::string readMeminfo();
// "Memory Usage : " load " %"; "Avail PhyMem : ", "Total PhyMem : ", "Now Mem Load : ",
// "Max Mem Load : " in MB. The two load lines count physical memory and swap together.
std::vector<std::string> memoryLines(const std::optional<MemoryFigures> &memory,
                                     std::string_view separator);

// --- file systems
struct MountEntry
{
    std::string device;
    std::string mountPoint;
    std::string type;
};
// The lines of /proc/self/mounts, in order; the octal escapes of blanks, tabs, line breaks
// and backslashes undone.
std::vector<MountEntry> parseMounts(std::string_view text);
// Kernel views, memory-backed and network file systems: not a local disk.
bool isLocalFileSystem(const MountEntry &entry);

struct DiskFigures
{
    MountEntry mount;
    std::string label;                  // file-system label, when the system names one
    std::string uuid;                   // its identifier, the volume serial of this system
    std::optional<uint64_t> freeBytes;  // available to the user
    std::optional<uint64_t> totalBytes; // size of the file system
};
// Each local file system once (bind mounts and mounts of single files left out), in mount
// order. mountsText: the text of /proc/self/mounts; byIdFolder: where the system keeps its
// by-label/ and by-uuid/ links to devices.
std::vector<DiskFigures> queryDisks(std::string_view mountsText,
                                    const std::string &byIdFolder = "/dev/disk/");
std::string readMounts();
// "Disk " + mount point + " :", "Name   : ", "Serial : ", "Type   : ", "Device : ",
// "Free Space  : ", "Total Space : ", the rule.
std::vector<std::string> diskLines(const DiskFigures &disk, std::string_view separator);

// What the dialog's three text boxes start with on this machine.
struct Report
{
    std::vector<std::string> program; // programLines()
    std::vector<std::string> system;  // system version, directories, rule, memory
    std::vector<std::string> disks;   // one block per local file system
};
Report gather(const ProgramDir &dir, std::string_view separator);

} // namespace vx::sysinfo
