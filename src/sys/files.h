// Files and folders by UTF-8 path. Every file is opened, used and closed
// within one call. Failures come back as false or nullopt with a
// console-ready description in `error`. Safe from any thread; callers
// serialise writes to the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::sys {

std::filesystem::path pathFromUtf8(std::string_view utf8);
// The path as UTF-8 with "/" between its parts, whatever the system's own
// encoding and separator.
std::string utf8FromPath(const std::filesystem::path& path);

// "<what> <path>：<the system's text for errno value `code`>", or "未知错误"
// for code 0 (a stream failed without saying why).
std::string describeFileError(const std::string& what, const std::string& path, int code);

bool fileExists(const std::string& path);
// What is at `path`, links followed: a regular file; a folder.
bool isRegularFile(const std::string& path);
bool isFolder(const std::string& path);
// A regular file, links followed, that holds something and can be opened
// for reading.
bool isReadableNonEmptyFile(const std::string& path);

// Why a read failed, for the callers that treat the causes apart.
enum class ReadFault {
  None,
  CannotOpen,      // missing, or no permission
  NotRegularFile,  // a folder, a named pipe, a device: refused at once
  TooLarge,        // more than the caller's limit
  CannotRead,      // opened, but reading failed
};

inline constexpr std::uintmax_t kAnySize = static_cast<std::uintmax_t>(-1);

// The whole content of a regular file as bytes. Anything else (a folder, a
// named pipe, a device) is refused without blocking, and so is a file
// larger than `maxBytes`, before it is read. `fault`, when given, says why
// a read failed.
std::optional<std::string> readFile(const std::string& path, std::string& error, std::uintmax_t maxBytes = kAnySize,
                                    ReadFault* fault = nullptr);

// Replaces the file's content so that a reader, a crash or a lost machine
// never meets a torn file: the bytes go to a temporary file beside the
// target ("<name>.tmp-<pid>-<n>"), which is flushed and renamed over it, and
// the folder is flushed after the rename. A symbolic link is followed: its
// final target is replaced and the link stays. An existing file keeps its
// permission bits (and its owner, where the process may set it); the
// temporary file is readable by the owner alone until then.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

// Appends the bytes at the end of the file, creating it when it does not
// exist yet, in one write: lines appended by different processes never mix.
// The append is whole or not at all: a short write (a full disk) is cut off
// again. Anything but a regular file is refused without blocking.
bool appendToFile(const std::string& path, std::string_view bytes, std::string& error);

// Removes the temporary files that replaceFile left beside `path` when a
// process died between writing and renaming them: those of its naming whose
// process no longer runs. Returns how many went.
int removeStaleTemporaries(const std::string& path);

// Creates one folder when it does not exist yet (its parent must exist).
bool createFolder(const std::string& path, std::string& error);

// Renames a file, replacing what `to` names; on failure `reason` says why
// (the system's words).
bool renameFile(const std::string& from, const std::string& to, std::string& reason);

// Removes a file; one that is not there is no failure. On failure `reason`
// says why.
bool removeFile(const std::string& path, std::string& reason);

}  // namespace morvane::sys
