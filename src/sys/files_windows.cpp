// Atomic replacement and its temporary files on Windows, through the wide
// (UTF-16) file API, so that Chinese names work whatever the system's code
// page.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "sys/file_texts.h"
#include "sys/files.h"
#include "sys/system.h"
#include "sys/temporary_files.h"
#include "sys/wide_text.h"

namespace morvane::sys {
namespace {

// Both separators count, since callers may pass either. "data/a.txt" gives "data", a bare "a.txt"
// gives ".", and "/a.txt" gives an empty text, which still names the root once the caller adds
// "/".
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The errno value closest to a Windows error, so that messages read as they
// do on other systems (the system's own texts are in its code page).
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // Any error not listed is reported as a general input/output error, so the text stays vague
    // but never claims a wrong cause.
    default:
      return EIO;
  }
}

// Writes in pieces of at most 1 GiB because WriteFile counts in a DWORD: 2.5 GiB takes at least
// three calls. A short write only moves the view forward by what went in, and the loop carries on.
// Empty input succeeds without a call. On false, GetLastError still holds the cause, so callers
// must read it before any other call.
bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The attributes a replacement carries over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A path for the wide API, with the system's own separators.
std::wstring widePath(const std::string& utf8) {
  std::wstring wide = wideFromUtf8(utf8);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// Moves the temporary file over the target. An existing target is replaced
// with ReplaceFileW, which keeps its security and creation time; its
// attributes are set again afterwards, as not every implementation of
// ReplaceFileW keeps them.
bool moveOver(const std::wstring& temporary, const std::wstring& target) {
  // Read before the move, because afterwards the target's old attributes can no longer be asked
  // for.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // ReplaceFileW needs an existing target, so a new file goes straight to MoveFileExW, which is
  // also the second try when ReplaceFileW fails. If both fail, the error left for replaceFile is
  // that of the move.
  const bool replaced =
      (exists &&
       ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
      ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) return false;
  if (exists && (attributes & kKeptAttributes) != 0) {
    const DWORD now = ::GetFileAttributesW(target.c_str());
    // Only the kept bits are put back; the rest stay as they are now. If the old file was hidden
    // and the new one has just the archive bit, the result is hidden without archive. A failure
    // here is ignored, as the new contents are already in place.
    if (now != INVALID_FILE_ATTRIBUTES && (now & kKeptAttributes) != (attributes & kKeptAttributes)) {
      ::SetFileAttributesW(target.c_str(), (now & ~kKeptAttributes) | (attributes & kKeptAttributes));
    }
  }
  return true;
}

bool processRuns(long pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // Access denied means that the process exists but may not be opened, so it counts as running and
  // its files are left alone.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  // A process object can outlive its process while someone holds a handle, so opening it proves
  // nothing. The wait of zero milliseconds times out only while the process has not ended.
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

}  // namespace

// Writes a temporary file completely, flushes and closes it, then moves it over the target. Until
// the move, a failure leaves the target untouched. On failure the temporary file is deleted and
// `error` names the target, not the temporary file.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  // Shared by all threads, so that two writes of the same path at once get different temporary
  // names.
  static std::atomic<unsigned> counter{0};
  const std::string temporary = temporaryName(path, processId(), counter.fetch_add(1));
  const std::wstring wideTemporary = widePath(temporary);
  const std::wstring wideTarget = widePath(path);

  // CREATE_NEW refuses a name that is already there, so no other file is overwritten. Nothing has
  // been created when this fails, hence no deletion in that branch.
  HANDLE file =
      ::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = describeFileError("无法写入", path, errnoOf(::GetLastError()));
    return false;
  }
  DWORD failure = 0;
  // The flush comes before the move, so that the target's name does not come to stand for data
  // still waiting in the cache. The error is saved here because CloseHandle may change it. The
  // handle shares nothing, so it must be closed before the file can be moved.
  if (!writeAll(file, bytes) || !::FlushFileBuffers(file)) failure = ::GetLastError();
  ::CloseHandle(file);
  if (failure == 0 && !moveOver(wideTemporary, wideTarget)) failure = ::GetLastError();
  if (failure != 0) {
    ::DeleteFileW(wideTemporary.c_str());
    error = describeFileError("无法写入", path, errnoOf(failure));
    return false;
  }
  return true;
}

// Returns the whole file or nullopt, never a part. A file of exactly `maxBytes` is accepted.
// `fault` may be null; otherwise it is set on every path, to None on success.
std::optional<std::string> readFile(const std::string& path, std::string& error, std::uintmax_t maxBytes,
                                    ReadFault* fault) {
  ReadFault ignored = ReadFault::None;
  ReadFault& why = fault != nullptr ? *fault : ignored;
  HANDLE file = ::CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Saved first, since the attribute query below can overwrite the last error.
    const DWORD failure = ::GetLastError();
    // A folder cannot be opened as a file at all.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      why = ReadFault::NotRegularFile;
      error = describeReadRefusal(path, why, maxBytes);
    } else {
      why = ReadFault::CannotOpen;
      error = describeFileError("无法打开", path, errnoOf(failure));
    }
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  std::optional<std::string> bytes;
  // Pipes, consoles and other devices are turned away before the size is asked for, as they have
  // no fixed size and a read could block.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    why = ReadFault::NotRegularFile;
    error = describeReadRefusal(path, why, maxBytes);
  } else if (!::GetFileSizeEx(file, &size)) {
    why = ReadFault::CannotRead;
    error = describeFileError("无法读取", path, errnoOf(::GetLastError()));
  } else if (static_cast<std::uintmax_t>(size.QuadPart) > maxBytes) {
    why = ReadFault::TooLarge;
    error = describeReadRefusal(path, why, maxBytes);
  } else {
    bytes.emplace();
    // The limit has been checked by now, so the reservation cannot exceed `maxBytes`.
    bytes->reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        why = ReadFault::CannotRead;
        error = describeFileError("无法读取", path, errnoOf(::GetLastError()));
        bytes.reset();
        break;
      }
      if (got == 0) break;
      bytes->append(buffer, got);
      // The size checked above is only a snapshot. Checking after each piece keeps the excess to
      // one buffer of 64 KiB.
      if (bytes->size() > maxBytes) {  // it grew while being read
        why = ReadFault::TooLarge;
        error = describeReadRefusal(path, why, maxBytes);
        bytes.reset();
        break;
      }
    }
  }
  ::CloseHandle(file);
  if (bytes) why = ReadFault::None;
  return bytes;
}

// Adds to the end of the file, creating it if needed. FILE_APPEND_DATA without general write
// access makes each write land at the current end, whatever the file pointer says.
bool appendToFile(const std::string& path, std::string_view bytes, std::string& error) {
  const std::wstring wide = widePath(path);
  HANDLE file = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = describeFileError("无法写入", path, errnoOf(::GetLastError()));
    return false;
  }
  // The length before the write, kept as the point to cut back to if the write fails halfway.
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
    ::CloseHandle(file);
    error = describeAppendRefusal(path);
    return false;
  }
  DWORD failure = 0;
  if (!writeAll(file, bytes)) failure = ::GetLastError();
  ::CloseHandle(file);
  if (failure == 0) return true;
  // Whatever part went in is cut off again, so that the next entry does not
  // continue a torn one (an append-only handle cannot set the end).
  bool cutOff = false;
  HANDLE again = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (again != INVALID_HANDLE_VALUE) {
    // With 100 bytes before and 30 of 50 written, the end goes back to 100. If this fails, the
    // message says that the part stays.
    cutOff = ::SetFilePointerEx(again, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(again);
    ::CloseHandle(again);
  }
  error = describeFileError("无法写入", path, errnoOf(failure)) + (cutOff ? "" : "（已写入的部分无法撤回）");
  return false;
}

// Deletes the temporary files of `path` whose writer no longer runs and returns how many went. A
// folder that cannot be listed counts as 0, and a file that cannot be deleted is passed over.
int removeStaleTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string name = nameOf(path);
  WIN32_FIND_DATAW entry{};
  HANDLE listing = ::FindFirstFileW(widePath(folder + "/*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string entryName = utf8FromWide(entry.cFileName);
    const auto owner = temporaryOwner(entryName, name);
    // In a do-while loop, continue goes to the condition, so FindNextFileW still moves to the next
    // entry.
    if (!owner) continue;
    // Our own id is stale too: this runs before this process writes any.
    const bool running = *owner != processId() && processRuns(*owner);
    if (!running && ::DeleteFileW(widePath(folder + "/" + entryName).c_str())) ++removed;
  } while (::FindNextFileW(listing, &entry));
  ::FindClose(listing);
  return removed;
}

// Makes one level only, so the parent must exist. A folder that is already there is a success.
bool createFolder(const std::string& path, std::string& error) {
  std::error_code code;
  std::filesystem::create_directory(pathFromUtf8(path), code);
  if (!code) return true;
  error = "无法创建文件夹 " + path + "：" + code.message();
  return false;
}

// An existing file at `to` is replaced. Unlike createFolder's `error`, `reason` is only the
// system's text, without the path.
bool renameFile(const std::string& from, const std::string& to, std::string& reason) {
  std::error_code code;
  std::filesystem::rename(pathFromUtf8(from), pathFromUtf8(to), code);
  if (!code) return true;
  reason = code.message();
  return false;
}

// A file that is already gone counts as removed, since the library reports no error for it.
bool removeFile(const std::string& path, std::string& reason) {
  std::error_code code;
  std::filesystem::remove(pathFromUtf8(path), code);
  if (!code) return true;
  reason = code.message();
  return false;
}

}  // namespace morvane::sys
