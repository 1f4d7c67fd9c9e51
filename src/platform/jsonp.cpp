#include "platform/jsonp.h"

#include <re2/re2.h>

namespace morvane::platform {
namespace {

RE2::Options membershipOptions() {
  RE2::Options options;
  options.set_dot_nl(true);
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  return options;
}

std::optional<std::string> firstCapture(const RE2& rule, std::string_view text) {
  std::string capture;
  if (!RE2::PartialMatch(text, rule, &capture)) return std::nullopt;
  return capture;
}

}  // namespace

std::optional<std::string> cutMembershipJson(std::string_view text) {
  static const RE2 rule(R"(jsonp_.*?\((.*?)\);)", membershipOptions());
  return firstCapture(rule, text);
}

std::optional<std::string> cutUserInfoJson(std::string_view text) {
  static const RE2 rule(R"(GetJDUserInfoUnion.*?\((.*?)\))");
  return firstCapture(rule, text);
}

}  // namespace morvane::platform
