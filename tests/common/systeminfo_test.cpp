// The lines of the system information dialog: their formats from fixed figures, and what
// this machine gives.
#include "common/systeminfo.h"

#include "common/programdir.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace vx::sysinfo;

namespace {

using Lines = std::vector<std::string>;

// The lines of one block of the disk box that starts with "Disk " + mountPoint + " :".
Lines diskBlockOf(const Lines &disks, const std::string &mountPoint)
{
    // The header line starts the block. Fewer than eight lines from it, header included, give an
    // empty result rather than a short block; eight is the length diskLines returns.
    const auto begin = std::find(disks.begin(), disks.end(), "Disk " + mountPoint + " :");
    if (begin == disks.end() || disks.end() - begin < 8)
        return {};
    return Lines(begin, begin + 8);
}

} // namespace

TEST(SystemInfo, GroupsThousands)
{
    struct Case
    {
        uint64_t value;
        const char *separator;
        const char *text;
    };
    // Digits are grouped in threes from the right and the separator is put in whole, so a
    // separator of several bytes works like a comma. The largest uint64_t value checks the widest
    // number.
    const std::vector<Case> cases = {
        {0, ",", "0"},
        {7, ",", "7"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {3072, ",", "3,072"},
        {100000, ",", "100,000"},
        {1234567, ".", "1.234.567"},
        {18446744073709551615ull, ",", "18,446,744,073,709,551,615"},
        {1000000, "\u202f", "1\u202f000\u202f000"}, // a separator of several bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(groupThousands(c.value, c.separator), c.text);
    }
}

TEST(SystemInfo, MemoryLinesInWholeMegabytes)
{
    // 3221225472 bytes are 3072 MB, and 1048575 KB fall just short of 1024 MB and show as 1,023,
    // so megabytes are cut down, not rounded. The load is (3221225472 - 1073740800) / 3221225472,
    // about 66.7 %, shown as 66. The commit figures fill the last two lines: availableCommit, 1500
    // MB, is "Now Mem Load" and totalCommit, 5120 MB, is "Max Mem Load".
    const MemoryFigures threeGigabytes{.totalPhysical = 3221225472ull,
                                       .availablePhysical = 1048575ull * 1024, // 1023.99 MB
                                       .totalCommit = 3221225472ull + 2147483648ull,
                                       .availableCommit = 1048576ull * 1500};
    EXPECT_EQ(memoryLines(threeGigabytes, ","),
              (Lines{"Memory Usage : 66 %", "Avail PhyMem : 1,023 MB", "Total PhyMem : 3,072 MB",
                     "Now Mem Load : 1,500 MB", "Max Mem Load : 5,120 MB"}));
    // A failed query keeps the five lines, empty after the colon.
    EXPECT_EQ(memoryLines(std::nullopt, ","),
              (Lines{"Memory Usage : ", "Avail PhyMem : ", "Total PhyMem : ", "Now Mem Load : ",
                     "Max Mem Load : "}));
}

TEST(SystemInfo, DistributionNameFromOsRelease)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *distribution;
    };
    // The cases trace the order of choice: PRETTY_NAME first, then NAME followed by VERSION, then
    // NAME alone. Quotes of either kind are removed and backslash escapes inside them undone,
    // lines starting with '#' and a trailing CR are ignored, and an empty value counts as absent.
    const std::vector<Case> cases = {
        {"pretty name",
         "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"name and version", "NAME=Fedora\nVERSION=\"39 (Workstation)\"\n",
         "Fedora 39 (Workstation)"},
        {"name only", "NAME='Arch Linux'\n", "Arch Linux"},
        {"escapes in quotes", "PRETTY_NAME=\"A \\\"quoted\\\" \\$name\"\n", "A \"quoted\" $name"},
        {"comments and CR LF", "# PRETTY_NAME=no\r\nPRETTY_NAME=Alpine Linux v3.19\r\n",
         "Alpine Linux v3.19"},
        {"empty value falls back", "PRETTY_NAME=\nNAME=Void\n", "Void"},
        {"nothing", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distributionName(c.text), c.distribution);
    }
}

TEST(SystemInfo, SystemVersionLines)
{
    // The fields follow uname's order: sysname, release, version, machine. The OS line joins the
    // first and last, and the SP line wraps the version and the distribution name.
    const KernelVersion kernel{"Linux", "6.1.0-18-amd64", "#1 SMP Debian 6.1.76-1", "x86_64"};
    EXPECT_EQ(systemVersionLines(kernel, "Debian GNU/Linux 12 (bookworm)"),
              (Lines{"OS  : Linux x86_64", "Ver : 6.1.0-18-amd64",
                     "SP  : (Build #1 SMP Debian 6.1.76-1: Debian GNU/Linux 12 (bookworm))"}));
    // A kernel that cannot be asked leaves one empty line in place of the three.
    EXPECT_EQ(systemVersionLines(std::nullopt, "Debian"), Lines{""});
}

TEST(SystemInfo, ParsesMountLines)
{
    // The text is in the /proc/mounts layout: device, mount point, type, options. The octal
    // escapes \040, \011, \134 and \012 become space, tab, backslash and newline. The one-field
    // line and the blank line yield no entry, which leaves four.
    const std::string text = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                             "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
                             "tmpfs /run tmpfs rw 0 0\n"
                             "/dev/sdc1 /a\\011tab\\134back\\012line xfs rw 0 0\n"
                             "broken-line\n"
                             "\n";
    const std::vector<MountEntry> entries = parseMounts(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].device, "/dev/sda1");
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].type, "ext4");
    EXPECT_EQ(entries[1].mountPoint, "/media/My Disk");
    EXPECT_EQ(entries[2].type, "tmpfs");
    EXPECT_EQ(entries[3].mountPoint, "/a\ttab\\back\nline");
}

TEST(SystemInfo, LocalFileSystems)
{
    struct Case
    {
        MountEntry entry;
        bool local;
    };
    // Disk file systems with a device behind them count as local, and so do overlay and zfs,
    // though their sources are not device paths. Kernel pseudo file systems, network shares, fuse
    // mounts other than fuseblk, squashfs and iso9660 do not count, nor does ext4 mounted from
    // "none".
    const std::vector<Case> cases = {
        {{"/dev/sda1", "/", "ext4"}, true},
        {{"/dev/mapper/vg-home", "/home", "xfs"}, true},
        {{"/dev/nvme0n1p1", "/boot/efi", "vfat"}, true},
        {{"/dev/sdb1", "/media/usb", "fuseblk"}, true},
        {{"overlay", "/", "overlay"}, true},
        {{"tank/home", "/home", "zfs"}, true},
        {{"proc", "/proc", "proc"}, false},
        {{"sysfs", "/sys", "sysfs"}, false},
        {{"devtmpfs", "/dev", "devtmpfs"}, false},
        {{"tmpfs", "/run", "tmpfs"}, false},
        {{"cgroup2", "/sys/fs/cgroup", "cgroup2"}, false},
        {{"server:/export", "/mnt/nfs", "nfs4"}, false},
        {{"//server/share", "/mnt/smb", "cifs"}, false},
        {{"user@host:", "/mnt/ssh", "fuse.sshfs"}, false},
        {{"portal", "/run/user/1000/doc", "fuse.portal"}, false},
        {{"/dev/loop3", "/snap/core/1", "squashfs"}, false},
        {{"/dev/sr0", "/media/cdrom", "iso9660"}, false},
        {{"none", "/mnt/x", "ext4"}, false}, // no device behind it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.mountPoint + " " + c.entry.type);
        EXPECT_EQ(isLocalFileSystem(c.entry), c.local);
    }
}

TEST(SystemInfo, EachLocalFileSystemOnceWithItsLabel)
{
    // ids/ holds by-label and by-uuid link folders. A link counts for a disk when it points at the
    // disk's device, so the /dev/zero link is passed over, and \x20 in a label name is read as a
    // space.
    TempTree tree{
        {"disk/sub/", ""}, {"disk/file", "x"}, {"ids/by-label/", ""}, {"ids/by-uuid/", ""}};
    std::filesystem::create_symlink("/dev/null", tree.path("ids/by-label/My\\x20Disk"));
    std::filesystem::create_symlink("/dev/null", tree.path("ids/by-uuid/1234-ABCD"));
    std::filesystem::create_symlink("/dev/zero", tree.path("ids/by-uuid/other"));
    const std::string root = tree.path("disk");
    // Of these five mounts only the tree's own folder stays: proc is not local, sub shares root's
    // file system, file names a single file, and gone does not exist.
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "/dev/null "
                               + root
                               + " ext4 rw 0 0\n"
                                 "/dev/null "
                               + root
                               + "/sub ext4 rw 0 0\n" // same file system
                                 "/dev/null "
                               + root
                               + "/file ext4 rw 0 0\n" // a single file
                                 "/dev/null "
                               + root + "/gone ext4 rw 0 0\n";
    const std::vector<DiskFigures> disks = queryDisks(mounts, tree.path("ids/"));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].mount.mountPoint, root);
    EXPECT_EQ(disks[0].label, "My Disk");
    EXPECT_EQ(disks[0].uuid, "1234-ABCD");
    // Both sizes come back because statvfs can query the real folder.
    ASSERT_TRUE(disks[0].freeBytes && disks[0].totalBytes);
    EXPECT_LE(*disks[0].freeBytes, *disks[0].totalBytes);
}

TEST(SystemInfo, DiskBlock)
{
    // 5368709120 bytes are 5,120 MB and 107374182400 bytes are 102,400 MB. The empty label leaves
    // "Name   : " bare, and the uuid fills the Serial line.
    const DiskFigures disk{
        {"/dev/sda2", "/home", "ext4"}, "", "0b1c-77", 5368709120ull, 107374182400ull};
    EXPECT_EQ(diskLines(disk, ","),
              (Lines{"Disk /home :", "Name   : ", "Serial : 0b1c-77", "Type   : ext4",
                     "Device : /dev/sda2", "Free Space  : 5,120 MB", "Total Space : 102,400 MB",
                     rule()}));
    // Every block ends with this rule of 53 dashes.
    EXPECT_EQ(rule(), std::string(53, '-'));
    // A file system whose space cannot be asked shows nothing after those colons.
    const DiskFigures unknown{{"/dev/sdb1", "/mnt", "xfs"}, "Data", "", std::nullopt, std::nullopt};
    const Lines lines = diskLines(unknown, ",");
    EXPECT_EQ(lines[1], "Name   : Data");
    EXPECT_EQ(lines[5], "Free Space  : ");
    EXPECT_EQ(lines[6], "Total Space : ");
}

TEST(SystemInfo, StatusLines)
{
    EXPECT_EQ(statusLines("vxSearchComplete", "/opt/vx/"),
              (Lines{"Status : vxSearchComplete", "Path : /opt/vx/"}));
    EXPECT_EQ(statusLines("", "/opt/vx/"), (Lines{"Status : ", "Path : /opt/vx/"}));
}

TEST(SystemInfo, LinesOnThisMachine)
{
    // The temporary tree serves as the program folder. Its root ends with a slash, so the history
    // and project folders below are plain joins.
    TempTree home;
    const ProgramDir dir(home.root());
    const Report report = gather(dir, ",");

    EXPECT_EQ(report.program, (Lines{"Vexlorin", "Version : 0.72"}));

    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // There are twelve system lines: three from the kernel, three folders, the rule and the five
    // memory lines, so Total PhyMem is at index 9.
    ASSERT_GE(report.system.size(), 12u);
    EXPECT_EQ(report.system[0], std::string("OS  : ") + names.sysname + ' ' + names.machine);
    EXPECT_EQ(report.system[1], std::string("Ver : ") + names.release);
    EXPECT_TRUE(report.system[2].starts_with(std::string("SP  : (Build ") + names.version + ": "));
    EXPECT_TRUE(report.system[2].ends_with(")"));
    EXPECT_EQ(report.system[3], "Program Directory : " + home.root());
    EXPECT_EQ(report.system[4], "History Directory : " + home.root() + "history/");
    EXPECT_EQ(report.system[5], "Project Directory : " + home.root() + "project/");
    EXPECT_EQ(report.system[6], rule());
    struct sysinfo info
    {};
    ASSERT_EQ(::sysinfo(&info), 0);
    // The cast to uint64_t comes before the product, so totalram times mem_unit is worked out in
    // 64 bits.
    const uint64_t total = megabytes(uint64_t(info.totalram) * info.mem_unit);
    EXPECT_EQ(report.system[9], "Total PhyMem : " + groupThousands(total, ",") + " MB");
    EXPECT_TRUE(report.system[7].starts_with("Memory Usage : "));
    EXPECT_TRUE(report.system[7].ends_with(" %"));
    EXPECT_EQ(report.system.size(), 12u);

    // One block of eight lines per local file system; "/" is among them when it is local.
    ASSERT_EQ(report.disks.size() % 8, 0u);
    // Each block's first line is its header and its eighth line is its rule.
    for (size_t i = 0; i < report.disks.size(); i += 8) {
        SCOPED_TRACE(report.disks[i]);
        EXPECT_TRUE(report.disks[i].starts_with("Disk "));
        EXPECT_EQ(report.disks[i + 7], rule());
    }
    // Only the first local mount entry at "/" is checked; on a machine whose root is not local,
    // this part checks nothing.
    for (const MountEntry &entry : parseMounts(readMounts())) {
        if (entry.mountPoint != "/" || !isLocalFileSystem(entry))
            continue;
        const Lines block = diskBlockOf(report.disks, "/");
        ASSERT_EQ(block.size(), 8u);
        EXPECT_EQ(block[3], "Type   : " + entry.type);
        EXPECT_EQ(block[4], "Device : " + entry.device);
        struct statvfs fs
        {};
        // Only the total is compared, since free space can change between gather() and this call.
        ASSERT_EQ(statvfs("/", &fs), 0);
        EXPECT_EQ(block[6],
                  "Total Space : "
                      + groupThousands(megabytes(uint64_t(fs.f_blocks) * fs.f_frsize), ",")
                      + " MB");
        break;
    }
}
