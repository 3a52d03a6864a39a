#pragma once

#include "support/forwarding_file_system.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::testing {

// Wraps a real FileSystem and fails chosen rename calls with a chosen errno. A failure is
// returned before the wrapped rename runs, so a failed call leaves the disk exactly as it was:
// that is what a rename failure means to the run, and what a no-loss check relies on.
class FaultInjectingFileSystem : public ForwardingFileSystem
{
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    std::map<int, int> renameErrno; // 0-based rename call index (over all handles) -> errno
    int openErrno = 0;              // errno for openDirectory, 0 to pass through

    int renameCalls = 0;                                      // every call, failed or not
    std::vector<std::pair<std::string, std::string>> renames; // successful ones, in order

    std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                   FsStatus& status) override
    {
        if (openErrno != 0) {
            status = {openErrno, fileErrorCodeForErrno(openErrno, FsOperation::Rename, true)};
            return nullptr;
        }
        std::unique_ptr<DirectoryHandle> inner = ForwardingFileSystem::openDirectory(dir, status);
        if (!inner)
            return nullptr;
        return std::make_unique<Handle>(*this, std::move(inner));
    }

private:
    class Handle : public DirectoryHandle
    {
    public:
        Handle(FaultInjectingFileSystem& fs, std::unique_ptr<DirectoryHandle> inner)
            : m_fs(fs), m_inner(std::move(inner))
        {
        }

        DirectoryIdentity identity() const override { return m_inner->identity(); }

        FsStatus renameNoReplace(const std::string& from, const std::string& to) override
        {
            int call = m_fs.renameCalls++;
            if (auto it = m_fs.renameErrno.find(call); it != m_fs.renameErrno.end())
                return {it->second, fileErrorCodeForErrno(it->second, FsOperation::Rename)};
            FsStatus status = m_inner->renameNoReplace(from, to);
            if (status.ok())
                m_fs.renames.emplace_back(from, to);
            return status;
        }

    private:
        FaultInjectingFileSystem& m_fs;
        std::unique_ptr<DirectoryHandle> m_inner;
    };
};

} // namespace quillet::testing
