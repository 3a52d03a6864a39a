#pragma once

#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillet::testing {

// An in-memory file system that can fail any call with any errno. Directories are absolute
// paths; files are names inside them. It behaves like the real one where callers could come
// to rely on a difference: a directory nobody made lists and opens as ENOENT, a rename to the
// file's own name succeeds while the file is there, renames never replace, and a listing
// comes back in the directory's own order (a scrambled one, as a hashed directory gives),
// not sorted.
class FakeFileSystem : public FileSystem
{
public:
    using Entries = std::map<std::string, std::set<std::string>>; // dir -> names in it

    std::vector<Mount> mountList{{"/", "ext4"}};
    std::string cwd = "/";
    Entries files;   // dir -> file names
    Entries subdirs; // dir -> subdirectory names

    std::map<std::string, int> listErrno; // dir -> errno for both listings
    std::map<int, int> renameErrno;       // 0-based rename call index -> errno
    int openErrno = 0;                    // errno for openDirectory

    int renameCalls = 0;
    std::function<void(int call)> onRename; // runs at the start of every rename call
    int listFilesCalls = 0;                 // readings of a file list
    int listSubdirectoriesCalls = 0;        // readings of a directory list
    std::vector<std::pair<std::string, std::string>> renames; // successful ones, in order

    void addFile(const std::string& dir, const std::string& name) { files[dir].insert(name); }

    // A directory exists when it has an entry in `files` or `subdirs`, is listed among its
    // parent's subdirectories, or is a mount point or the root.
    bool exists(const std::string& dir) const
    {
        if (dir == "/" || files.count(dir) || subdirs.count(dir))
            return true;
        for (const Mount& m : mountList)
            if (m.mountPoint == dir)
                return true;
        const std::size_t slash = dir.rfind('/');
        if (slash == std::string::npos || slash + 1 == dir.size())
            return false;
        const std::string parent = slash == 0 ? "/" : dir.substr(0, slash);
        auto it = subdirs.find(parent);
        return it != subdirs.end() && it->second.count(dir.substr(slash + 1));
    }

    // The identity a listing of `dir` reports; the same until replaceDirectory(dir).
    DirectoryIdentity identityOf(const std::string& dir)
    {
        auto [it, added] = m_identities.try_emplace(dir);
        if (added)
            it->second = {1, ++m_lastInode};
        return it->second;
    }

    // Another directory now stands at `dir` (the old one moved away, a new one made there):
    // the same names, a new identity.
    void replaceDirectory(const std::string& dir) { m_identities[dir] = {1, ++m_lastInode}; }

    std::vector<Mount> mounts() override { return mountList; }
    std::string workingDirectory() override { return cwd; }

    FsStatus listSubdirectories(const std::string& dir, std::vector<std::string>& out) override
    {
        ++listSubdirectoriesCalls;
        return list(subdirs, dir, out);
    }

    using FileSystem::listFiles;
    FsStatus listFiles(const std::string& dir, std::vector<std::string>& out,
                       DirectoryIdentity& identity) override
    {
        ++listFilesCalls;
        FsStatus status = list(files, dir, out);
        identity = status.ok() ? identityOf(dir) : DirectoryIdentity{};
        return status;
    }

    std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                   FsStatus& status) override
    {
        const int err = openErrno != 0 ? openErrno : exists(dir) ? 0 : ENOENT;
        if (err != 0) {
            status = fail(err, FsOperation::Rename, true);
            return nullptr;
        }
        status = FsStatus::success();
        return std::make_unique<Handle>(*this, dir, identityOf(dir));
    }

    static FsStatus fail(int err, FsOperation op, bool dirGone = false)
    {
        return {err, fileErrorCodeForErrno(err, op, dirGone)};
    }

private:
    // Both listings fail alike for a directory in listErrno, as a real unreadable one does.
    FsStatus list(Entries& entries, const std::string& dir, std::vector<std::string>& out)
    {
        out.clear();
        if (auto it = listErrno.find(dir); it != listErrno.end())
            return fail(it->second, FsOperation::Listing);
        if (!exists(dir))
            return fail(ENOENT, FsOperation::Listing);
        if (auto it = entries.find(dir); it != entries.end())
            out.assign(it->second.begin(), it->second.end());
        // Hash order, like a large ext4 directory: neither sorted nor the order of creation.
        std::hash<std::string> hash;
        std::sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
            const std::size_t ha = hash(a), hb = hash(b);
            return ha != hb ? ha < hb : a < b;
        });
        return FsStatus::success();
    }

    std::map<std::string, DirectoryIdentity> m_identities;
    std::uint64_t m_lastInode = 0;

    class Handle : public DirectoryHandle
    {
    public:
        Handle(FakeFileSystem& fs, std::string dir, DirectoryIdentity identity)
            : m_fs(fs), m_dir(std::move(dir)), m_identity(identity)
        {
        }

        DirectoryIdentity identity() const override { return m_identity; }

        FsStatus renameNoReplace(const std::string& from, const std::string& to) override
        {
            int call = m_fs.renameCalls++;
            if (m_fs.onRename)
                m_fs.onRename(call);
            if (auto it = m_fs.renameErrno.find(call); it != m_fs.renameErrno.end())
                return fail(it->second, FsOperation::Rename);
            if (!isPlainFileName(from) || !isPlainFileName(to))
                return fail(EINVAL, FsOperation::Rename);
            auto& names = m_fs.files[m_dir];
            if (!names.count(from))
                return fail(ENOENT, FsOperation::Rename);
            if (from == to)
                return FsStatus::success();
            if (names.count(to) || m_fs.subdirs[m_dir].count(to))
                return fail(EEXIST, FsOperation::Rename);
            names.erase(from);
            names.insert(to);
            m_fs.renames.emplace_back(from, to);
            return FsStatus::success();
        }

        // Every entry, files and subdirectories, as a reading of the directory gives them.
        FsStatus listNames(std::vector<std::string>& out) override
        {
            std::vector<std::string> subdirectories;
            FsStatus status = m_fs.list(m_fs.files, m_dir, out);
            if (status.ok())
                status = m_fs.list(m_fs.subdirs, m_dir, subdirectories);
            out.insert(out.end(), subdirectories.begin(), subdirectories.end());
            return status;
        }

    private:
        FakeFileSystem& m_fs;
        std::string m_dir;
        DirectoryIdentity m_identity;
    };
};

} // namespace quillet::testing
