// Atomic replacement and its temporary files on POSIX systems. Only the
// "*at" forms of the calls that have them (mkdirat, renameat, unlinkat,
// readlinkat, fstatat): some sandboxes, Android's app filter among them,
// allow nothing else, and they do the same everywhere.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "sys/file_texts.h"
#include "sys/files.h"
#include "sys/system.h"
#include "sys/temporary_files.h"

namespace morvane::sys {
namespace {

constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; `path` itself when it is none.
std::optional<std::string> finalTarget(const std::string& path, std::string& error) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::fstatat(AT_FDCWD, current.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
      return current;
    }
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlinkat(AT_FDCWD, current.c_str(), target.data(), target.size());
    if (length < 0) {
      error = describeFileError("无法读取链接", path, errno);
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    if (!target.starts_with('/')) target.insert(0, folderOf(current) + "/");
    current = target;
  }
  error = describeFileError("无法读取链接", path, ELOOP);
  return std::nullopt;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Flushes a folder's entries, so that a rename inside it survives a power loss.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  static std::atomic<unsigned> counter{0};
  const auto target = finalTarget(path, error);
  if (!target) return false;
  struct stat original {};
  const bool exists = ::stat(target->c_str(), &original) == 0;
  const std::string temporary = temporaryName(*target, processId(), counter.fetch_add(1));

  // An existing file may hold secrets: its replacement is private until it
  // carries the original's owner and permission bits.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
  if (fd < 0) {
    error = describeFileError("无法写入", path, errno);
    return false;
  }
  int failure = 0;
  if (!writeAll(fd, bytes)) failure = errno;
  if (failure == 0 && exists) {
    // Only a privileged process may give the file away; others keep theirs.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM) failure = errno;
    if (failure == 0 && ::fchmod(fd, original.st_mode & 07777) != 0) failure = errno;
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::renameat(AT_FDCWD, temporary.c_str(), AT_FDCWD, target->c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlinkat(AT_FDCWD, temporary.c_str(), 0);
    error = describeFileError("无法写入", path, failure);
    return false;
  }
  syncFolder(folderOf(*target));
  return true;
}

std::optional<std::string> readFile(const std::string& path, std::string& error, std::uintmax_t maxBytes,
                                    ReadFault* fault) {
  ReadFault ignored = ReadFault::None;
  ReadFault& why = fault != nullptr ? *fault : ignored;
  // Without O_NONBLOCK, opening a named pipe waits for a writer for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = ReadFault::CannotOpen;
    error = describeFileError("无法打开", path, errno);
    return std::nullopt;
  }
  struct stat status {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &status) != 0) {
    why = ReadFault::CannotRead;
    error = describeFileError("无法读取", path, errno);
  } else if (!S_ISREG(status.st_mode)) {
    why = ReadFault::NotRegularFile;
    error = describeReadRefusal(path, why, maxBytes);
  } else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    why = ReadFault::TooLarge;
    error = describeReadRefusal(path, why, maxBytes);
  } else {
    bytes.emplace();
    bytes->reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        why = ReadFault::CannotRead;
        error = describeFileError("无法读取", path, errno);
        bytes.reset();
        break;
      }
      if (got == 0) break;
      bytes->append(buffer, static_cast<std::size_t>(got));
      if (bytes->size() > maxBytes) {  // it grew while being read
        why = ReadFault::TooLarge;
        error = describeReadRefusal(path, why, maxBytes);
        bytes.reset();
        break;
      }
    }
  }
  ::close(fd);
  if (bytes) why = ReadFault::None;
  return bytes;
}

bool appendToFile(const std::string& path, std::string_view bytes, std::string& error) {
  // O_NONBLOCK: a named pipe without a reader fails at once (ENXIO) instead
  // of waiting for one; regular files ignore it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno == ENXIO ? describeAppendRefusal(path) : describeFileError("无法写入", path, errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = describeAppendRefusal(path);
    return false;
  }
  int failure = 0;
  bool cutOff = true;
  if (!writeAll(fd, bytes)) {
    failure = errno;
    // Whatever part went in is cut off again, so that the next entry does
    // not continue a torn one.
    cutOff = ::ftruncate(fd, status.st_size) == 0;
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    error = describeFileError("无法写入", path, failure) + (cutOff ? "" : "（已写入的部分无法撤回）");
    return false;
  }
  return true;
}

int removeStaleTemporaries(const std::string& path) {
  std::string ignored;
  const auto target = finalTarget(path, ignored);
  if (!target) return 0;
  const std::string folder = folderOf(*target);
  const std::string name = nameOf(*target);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const auto owner = temporaryOwner(entry->d_name, name);
    if (!owner) continue;
    // Our own id is stale too: this runs before this process writes any, and
    // a container may give every run the same id.
    const bool running = *owner != processId() && (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno == EPERM);
    if (!running && ::unlinkat(AT_FDCWD, (folder + "/" + entry->d_name).c_str(), 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

bool createFolder(const std::string& path, std::string& error) {
  if (::mkdirat(AT_FDCWD, path.c_str(), 0777) == 0) return true;
  const int failure = errno;
  if (failure == EEXIST && isFolder(path)) return true;
  error = "无法创建文件夹 " + path + "：" + std::system_category().message(failure);
  return false;
}

bool renameFile(const std::string& from, const std::string& to, std::string& reason) {
  if (::renameat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()) == 0) return true;
  reason = std::system_category().message(errno);
  return false;
}

bool removeFile(const std::string& path, std::string& reason) {
  if (::unlinkat(AT_FDCWD, path.c_str(), 0) == 0 || errno == ENOENT) return true;
  reason = std::system_category().message(errno);
  return false;
}

}  // namespace morvane::sys
