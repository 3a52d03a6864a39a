#pragma once

#include "platform/file_system.h"

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillet::testing {

// An in-memory file system that can fail any call with any errno. Directories are absolute
// paths; files are names inside them. Renames follow the no-replace rule of the real one.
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

    std::vector<Mount> mounts() override { return mountList; }
    std::string workingDirectory() override { return cwd; }

    FsStatus listSubdirectories(const std::string& dir, std::vector<std::string>& out) override
    {
        ++listSubdirectoriesCalls;
        return list(subdirs, dir, out);
    }

    FsStatus listFiles(const std::string& dir, std::vector<std::string>& out) override
    {
        ++listFilesCalls;
        return list(files, dir, out);
    }

    std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                   FsStatus& status) override
    {
        if (openErrno != 0) {
            status = fail(openErrno, FsOperation::Rename, true);
            return nullptr;
        }
        status = FsStatus::success();
        return std::make_unique<Handle>(*this, dir);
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
        const std::set<std::string>& names = entries[dir];
        out.assign(names.begin(), names.end());
        return FsStatus::success();
    }

    class Handle : public DirectoryHandle
    {
    public:
        Handle(FakeFileSystem& fs, std::string dir) : m_fs(fs), m_dir(std::move(dir)) {}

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
            if (names.count(to) || m_fs.subdirs[m_dir].count(to))
                return fail(EEXIST, FsOperation::Rename);
            names.erase(from);
            names.insert(to);
            m_fs.renames.emplace_back(from, to);
            return FsStatus::success();
        }

    private:
        FakeFileSystem& m_fs;
        std::string m_dir;
    };
};

} // namespace quillet::testing
