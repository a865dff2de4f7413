/*
 * Forwards each virtual operation straight to its POSIX call, so results and errno come from that
 * call. The static helpers stat the path.
 */
#include "platform/FileSystemOps.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const int CFileSystemOps::kNewFileFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;

int CFileSystemOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t CFileSystemOps::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int CFileSystemOps::Sync(int fd) { return ::fsync(fd); }
int CFileSystemOps::Close(int fd) { return ::close(fd); }
// rename replaces the old name in one step.
int CFileSystemOps::Rename(const char* from, const char* to) { return std::rename(from, to); }
int CFileSystemOps::Remove(const char* path) { return ::unlink(path); }

void CFileSystemOps::KeepPermissions(const std::string& oldPath, int fd) {
    struct stat old {};
    // Only the 0777 permission bits are copied. When the old file cannot be stat'ed, the new file
    // keeps its own mode.
    if (::stat(oldPath.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 0777);
}

bool CFileSystemOps::MayWrite(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // At least one write bit must be set and access must also allow writing, so a file with no
    // write bits counts as read-only even for root.
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

int CFileSystemOps::SyncFolder(const char* path) {
    // The folder's fd is closed whether or not fsync fails, and fsync's result is returned.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    ::close(fd);
    return result;
}

CFileSystemOps& CFileSystemOps::System() {
    // The object is made once, on the first call, and shared by every later caller.
    static CFileSystemOps ops;
    return ops;
}
