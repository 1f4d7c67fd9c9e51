/*
 * Holds the file helpers that need no system-specific calls: UTF-8 path conversion, queries,
 * failure texts and temporary names. temporaryName and temporaryOwner form a pair: replaceFile
 * creates files under the first's names, and removeStaleTemporaries reads the process id back
 * through the second, so the format must change in both.
 */
#include "sys/files.h"

#include "sys/file_texts.h"
#include "sys/temporary_files.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

namespace morvane::sys {

std::string describeFileError(const std::string& what, const std::string& path, int code) {
  return what + " " + path + "：" + (code != 0 ? std::generic_category().message(code) : "未知错误");
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
  // The char8_t string makes the path read its bytes as UTF-8; a plain std::string would be read
  // in the native narrow encoding.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.generic_u8string();
  return std::string(utf8.begin(), utf8.end());
}

bool fileExists(const std::string& path) {
  // With an error_code the query does not throw; a failed one reads as false.
  std::error_code ignored;
  return std::filesystem::exists(pathFromUtf8(path), ignored);
}

bool isRegularFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(pathFromUtf8(path), ignored);
}

bool isFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(pathFromUtf8(path), ignored);
}

bool isReadableNonEmptyFile(const std::string& path) {
  const std::filesystem::path file = pathFromUtf8(path);
  std::error_code failed;
  // On failure file_size returns the largest value, not 0, so the error code needs its own test.
  if (!std::filesystem::is_regular_file(file, failed) || std::filesystem::file_size(file, failed) == 0 || failed) {
    return false;
  }
  return std::ifstream(file, std::ios::binary).is_open();
}

std::string describeReadRefusal(const std::string& path, ReadFault fault, std::uintmax_t maxBytes) {
  if (fault == ReadFault::NotRegularFile) return "无法读取 " + path + "：不是普通文件";
  // The shift rounds down to whole MiB: a limit of 1572864 bytes shows as 1.
  return "无法读取 " + path + "：文件超过 " + std::to_string(maxBytes >> 20) + " MiB";
}

std::string describeAppendRefusal(const std::string& path) { return "无法写入 " + path + "：不是普通文件"; }

namespace {
constexpr std::string_view kTemporaryMark = ".tmp-";
}  // namespace

std::string temporaryName(const std::string& target, long pid, unsigned counter) {
  return target + std::string(kTemporaryMark) + std::to_string(pid) + "-" + std::to_string(counter);
}

// For name "Readme.md", the entry "Readme.md.tmp-412-3" gives 412, while "Readme.md.tmp-412-" and
// "Readme.md.tmp-0-3" give nullopt. Ids below 1 must not pass, since kill takes them for process
// groups.
std::optional<long> temporaryOwner(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name)) return std::nullopt;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(kTemporaryMark)) return std::nullopt;
  entry.remove_prefix(kTemporaryMark.size());
  long pid = 0;
  const auto [end, failure] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
  if (failure != std::errc() || end == entry.data() || *end != '-' || pid <= 0) return std::nullopt;
  const std::string_view counter(end + 1, static_cast<std::size_t>(entry.data() + entry.size() - end - 1));
  if (counter.empty() || counter.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return pid;
}

}  // namespace morvane::sys
