#include "platform/posix_mounts.h"

#include <algorithm>
#include <array>
#include <map>

namespace quillet::posix {

std::string decodeMountField(std::string_view field)
{
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

namespace {

std::vector<std::string_view> splitBlanks(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool startsWithDir(std::string_view path, std::string_view dir)
{
    return path == dir || (path.size() > dir.size() && path.substr(0, dir.size()) == dir &&
                           path[dir.size()] == '/');
}

} // namespace

std::vector<Mount> parseMountInfo(std::string_view text)
{
    // Each line: id parent major:minor root mount-point options [optional...] - type source
    // super-options. The optional fields vary in number, so the type is found after "-".
    std::vector<Mount> mounts;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::vector<std::string_view> fields = splitBlanks(line);
        if (fields.size() < 7)
            continue;
        auto dash = std::find(fields.begin() + 6, fields.end(), "-");
        if (dash == fields.end() || dash + 1 == fields.end())
            continue;
        mounts.push_back({decodeMountField(fields[4]), decodeMountField(*(dash + 1))});
    }
    return mounts;
}

bool isPseudoMount(const Mount& mount)
{
    static constexpr std::array<std::string_view, 24> kPseudo = {
        "proc",       "sysfs",     "cgroup",     "cgroup2",         "devpts",      "mqueue",
        "debugfs",    "tracefs",   "securityfs", "pstore",          "bpf",         "configfs",
        "fusectl",    "hugetlbfs", "autofs",     "binfmt_misc",     "efivarfs",    "devtmpfs",
        "rpc_pipefs", "nsfs",      "selinuxfs",  "fuse.gvfsd-fuse", "fuse.portal", "squashfs"};
    const std::string& type = mount.fsType;
    const std::string& point = mount.mountPoint;
    if (std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end())
        return true;
    if (startsWithDir(point, "/proc") || startsWithDir(point, "/sys") ||
        startsWithDir(point, "/dev") || startsWithDir(point, "/etc"))
        return true;
    // /run holds runtime state in memory; removable media mounted below it (/run/media/...)
    // have a real filesystem type and stay.
    return (type == "tmpfs" || type == "ramfs") && startsWithDir(point, "/run");
}

std::vector<Mount> userMounts(const std::vector<Mount>& all)
{
    std::map<std::string, std::string> byPoint; // sorted by mount point bytes
    for (const Mount& m : all) {
        if (m.mountPoint.empty() || m.mountPoint[0] != '/' || isPseudoMount(m))
            continue;
        byPoint[m.mountPoint] = m.fsType; // a later mount on the same point covers the earlier
    }
    // The root is always there to go to, also when mountinfo cannot be read.
    byPoint.try_emplace("/", std::string());

    std::vector<Mount> out;
    out.reserve(byPoint.size());
    for (auto& [point, type] : byPoint)
        out.push_back({point, type});
    return out;
}

} // namespace quillet::posix
