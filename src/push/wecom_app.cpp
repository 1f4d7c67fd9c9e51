// The WeCom (Enterprise WeChat) application: the third channel of
// notify_mode, a text message or an article card to the members QYWX_AM
// names.
#include <algorithm>
#include <vector>

#include "push/channel_kit.h"
#include "push/service_addresses.h"
#include "push/wecom_api.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

// Every part between commas, empty ones included; blanks are kept.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

Delivery send(const PushContext& context, const Message& message) {
  console::Console& out = context.console;
  if (context.values["QYWX_AM"].empty()) {
    out.print("QYWX_AM 并未设置！！\n取消推送");
    return false;
  }
  const std::vector<std::string> parts = splitAtCommas(context.values["QYWX_AM"]);
  if (parts.size() != 4 && parts.size() != 5) {
    out.print("QYWX_AM 设置错误！！\n取消推送");
    return false;
  }
  const ServiceBase base = wecomBase(context);
  if (const auto refusal = plainAddressRefusal(base.url, base.setting)) {
    out.print(*refusal);
    return false;
  }
  WeCom wecom(parts[0], parts[1], parts[3], context.http, base.url);
  const std::string& users = parts[2];
  const std::string media = parts.size() == 5 ? parts[4] : "";
  std::string error;
  const auto result = media.empty() ? wecom.send_text(message.text, users, error)
                                    : wecom.send_mpnews(message.title, message.content, media, users, error);
  if (wecom.refusal().tooFast) return wecom.refusal();
  if (!result) {
    out.print(error);
    sayWhyItFailed(context, "企业微信应用", error);
    return false;
  }
  if (*result == "ok") {
    out.print("推送成功！");
    return true;
  }
  out.print("推送失败！错误信息如下：\n " + *result);
  sayWhyItFailed(context, "企业微信应用", text::printable(text::firstCharacters(*result, 200)));
  return false;
}

}  // namespace

extern const Channel kWecomApp = {
    .name = "wecom_app",
    .label = "企业微信",
    .section = "main",
    .keys = {"QYWX_AM", "QYWX_ORIGIN"},
    .configured = [](const ChannelValues& v) { return !v["QYWX_AM"].empty(); },
    .service = kWecomApi,  // QYWX_ORIGIN wins
    // A text message is cut at 2,048 bytes; an article (with a media id)
    // takes far more.
    .limit =
        [](const PushContext& context, const std::string& title) {
          const std::string& am = context.values["QYWX_AM"];
          return std::count(am.begin(), am.end(), ',') == 4 ? onText(Measure::Html, 20000, title)
                                                            : onText(Measure::Bytes, 2048, title);
        },
    .pace = [](const ChannelValues&) { return Pace{3.2}; },  // well under 30 a minute to one member
    .send = send,
    .blankLineFirst = false,
    .docs = {"WeCom application", "`QYWX_AM`, `QYWX_ORIGIN`", "`https://qyapi.weixin.qq.com/cgi-bin/…`"},
};

}  // namespace morvane::push
