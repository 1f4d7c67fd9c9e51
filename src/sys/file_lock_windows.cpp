/*
 * Takes an exclusive lock on a whole file without waiting and keeps its handle open for the
 * object's life. state_ starts as Failed, so the constructor's error paths set only error_.
 */
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "sys/file_lock.h"
#include "sys/files.h"
#include "sys/wide_text.h"

namespace morvane::sys {
namespace {

HANDLE asHandle(long long value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }

}  // namespace

FileLock::FileLock(const std::string& path) {
  // Full sharing lets a second process open the file too, so a competing run shows up at
  // LockFileEx as Taken, not as a failed open.
  HANDLE file = ::CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = describeFileError("无法打开", path, ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT);
    return;
  }
  handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
  OVERLAPPED whole{};
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    state_ = State::Held;
  } else if (::GetLastError() == ERROR_LOCK_VIOLATION) {
    state_ = State::Taken;
  } else {
    error_ = describeFileError("无法锁定", path, EIO);
  }
}

FileLock::~FileLock() {
  if (handle_ != -1) ::CloseHandle(asHandle(handle_));  // closing the handle drops the lock
}

FileLock::FileLock(FileLock&& other) noexcept
    : state_(other.state_), error_(std::move(other.error_)), handle_(other.handle_) {
  // Without this, both objects' destructors would close the same handle.
  other.handle_ = -1;
}

}  // namespace morvane::sys
