// Files and folders by UTF-8 path. Every file is opened, used and closed
// within one call. Failures come back as false or nullopt with a
// console-ready description in `error`. Safe from any thread; callers
// serialise writes to the same file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::sys {

std::filesystem::path pathFromUtf8(std::string_view utf8);

bool fileExists(const std::string& path);

// The whole content as bytes.
std::optional<std::string> readFile(const std::string& path, std::string& error);

// Replaces the file's content so that a reader, a crash or a lost machine
// never meets a torn file: the bytes go to a temporary file beside it,
// which is flushed and renamed over the target.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

// Creates one folder when it does not exist yet (its parent must exist).
bool createFolder(const std::string& path, std::string& error);

}  // namespace morvane::sys
