#include "run/banner.h"

namespace morvane::run {
namespace {

// Takes a string because "═" is several bytes in UTF-8 and does not fit the fill constructor's
// single char; a count of zero or less gives an empty string.
std::string repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

}  // namespace

std::string scriptHeader(const std::string& version) {
  const std::string rule = repeat("═", 40);
  const std::string blank = "║" + std::string(38, ' ') + "║";
  const std::string title = "M o r v a n e";  // 13 cells, centred in 38
  // 12 + 13 + 13 fills the 38 cells between the borders, so a title of another length needs new
  // padding.
  const std::string boxedTitle = "║" + std::string(12, ' ') + title + std::string(13, ' ') + "║";
  return "\n" + rule + "\n" + blank + "\n" + boxedTitle + "\n" + blank + "\n" + rule + "\n@Version: " + version;
}

std::string closingRemarks() {
  return "使用说明：程序目录下的 Readme.md\n"
         "最新通知与 shopid 列表：项目仓库 publish/ 目录\n"
         "问题反馈：请到项目仓库提交 issue";
}

}  // namespace morvane::run
