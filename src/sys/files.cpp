#include "sys/files.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace morvane::sys {

std::string describeFileError(const std::string& what, const std::string& path, int code) {
  return what + " " + path + "：" + (code != 0 ? std::generic_category().message(code) : "未知错误");
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(pathFromUtf8(path), ignored);
}

std::optional<std::string> readFile(const std::string& path, std::string& error) {
  errno = 0;
  std::ifstream in(pathFromUtf8(path), std::ios::binary);
  if (!in) {
    error = describeFileError("无法打开", path, errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    error = describeFileError("无法读取", path, errno);
    return std::nullopt;
  }
  return bytes;
}

bool createFolder(const std::string& path, std::string& error) {
  std::error_code code;
  std::filesystem::create_directory(pathFromUtf8(path), code);
  if (code) {
    error = "无法创建文件夹 " + path + "：" + code.message();
    return false;
  }
  return true;
}

}  // namespace morvane::sys
