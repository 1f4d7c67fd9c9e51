#include "push/channel.h"

namespace morvane::push {

const std::string& ChannelValues::operator[](std::string_view key) const {
  static const std::string kUnset;
  const auto found = values_.find(key);
  return found != values_.end() ? found->second : kUnset;
}

void ChannelValues::set(std::string_view key, std::string value) { values_[std::string(key)] = std::move(value); }

std::string withTitle(std::string_view title, std::string_view content) {
  std::string text;
  text.reserve(title.size() + 2 + content.size());
  return text.append(title).append("\n\n").append(content);
}

Limit onText(Measure measure, std::size_t limit, const std::string& title) {
  return {measure, limit, costOf(withTitle(title, ""), measure)};
}

Limit defaultLimit(const PushContext&, const std::string& title) {
  constexpr std::size_t kDefaultBytes = 20000;
  return onText(Measure::Bytes, kDefaultBytes, title);
}

}  // namespace morvane::push
