#pragma once

#include "platform/file_system.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::testing {

// Hands every call on to another FileSystem. Test doubles that change one or two calls of a
// real file system derive from it and override only those, so a call added to FileSystem is
// forwarded here once and not in every double.
class ForwardingFileSystem : public FileSystem
{
public:
    // Forwards to `inner`, which must outlive this object.
    explicit ForwardingFileSystem(FileSystem& inner) : m_inner(inner) {}

    // Forwards to `inner` and keeps it alive as long as this object.
    explicit ForwardingFileSystem(std::unique_ptr<FileSystem> inner)
        : m_owned(std::move(inner)), m_inner(*m_owned)
    {
    }

    std::vector<Mount> mounts() override { return m_inner.mounts(); }
    std::string workingDirectory() override { return m_inner.workingDirectory(); }
    FsStatus listSubdirectories(const std::string& dir, std::vector<std::string>& out) override
    {
        return m_inner.listSubdirectories(dir, out);
    }
    using FileSystem::listFiles;
    FsStatus listFiles(const std::string& dir, std::vector<std::string>& out,
                       DirectoryIdentity& identity) override
    {
        return m_inner.listFiles(dir, out, identity);
    }
    FsStatus listDirectory(const std::string& dir, DirectoryListing& out) override
    {
        return m_inner.listDirectory(dir, out);
    }
    std::unique_ptr<DirectoryHandle> openDirectory(const std::string& dir,
                                                   FsStatus& status) override
    {
        return m_inner.openDirectory(dir, status);
    }

private:
    std::unique_ptr<FileSystem> m_owned; // before m_inner, which may refer to it
    FileSystem& m_inner;
};

// The real file system, started in a directory of the caller's choosing instead of the
// process's working directory.
class StartedInFileSystem : public ForwardingFileSystem
{
public:
    explicit StartedInFileSystem(std::string start)
        : ForwardingFileSystem(makePosixFileSystem()), m_start(std::move(start))
    {
    }

    std::string workingDirectory() override { return m_start; }

private:
    std::string m_start;
};

} // namespace quillet::testing
