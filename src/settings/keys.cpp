#include "settings/keys.h"

namespace morvane::settings {
namespace {

using K = KeyKind;
constexpr InChannels kInChannels{};

const auto kKeys = std::to_array<Key>({
    {"JD_COOKIE", K::Text, &Settings::JD_COOKIE, 10, std::nullopt, "已获取并使用Env环境 Cookie", false,
     "login cookies: `pt_key=…;pt_pin=…;` per account, joined by `&`", "",
     "各账号 Cookie：pt_key=…;pt_pin=…; 多个账号用 & 连接"},
    {"openCardBean", K::WholeNumber, &Settings::openCardBean, 0, "0", "已获取并使用Env环境 openCardBean:", true,
     "bean threshold: join when the gift gives at least this", "10", "入会门槛：礼包京豆不少于此数才入会"},
    {"sleepNum", K::Decimal, &Settings::sleepNum, 0, "0", "已获取并使用Env环境 sleepNum:", true,
     "pause between requests, in seconds", "1.5", "两次请求之间的间隔（秒）"},
    {"record", K::Flag, &Settings::record, 1, "True", "已获取并使用Env环境 record:", true,
     "write record files and `Readme.md`", "true", "写入 log/ 下的记录文件与本说明"},
    {"onlyRecord", K::Flag, &Settings::onlyRecord, 1, "False", "已获取并使用Env环境 onlyRecord:", true,
     "record qualifying shops, never join", "false", "只记录达到门槛的店铺，不入会"},
    {"memory", K::Flag, &Settings::memory, 1, "True", "已获取并使用Env环境 memory:", true,
     "keep positions and resume an interrupted run", "true", "记录进度，中断后从上次位置继续"},
    {"printlog", K::Flag, &Settings::printlog, 1, "True", "已获取并使用Env环境 printlog:", true,
     "true (or unset) hides the detail lines", "true", "true 时隐藏详细日志"},
    {"isRemoteSid", K::Flag, &Settings::isRemoteSid, 1, "True", "已获取并使用Env环境 isRemoteSid:", true,
     "take the maker's published shop list instead of `shopid.txt`", "false",
     "使用作者发布的 shopid 列表代替 shopid.txt"},
    {"TG_BOT_TOKEN", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_BOT_TOKEN", false,
     "Telegram bot token", "", "Telegram 推送：机器人的 token"},
    {"TG_USER_ID", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_USER_ID", false, "Telegram chat id",
     "", "Telegram 推送：接收消息的会话 id"},
    {"PUSH_PLUS_TOKEN", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 PUSH_PLUS_TOKEN", false,
     "PushPlus token", "", "PushPlus 推送"},
    {"TG_PROXY_IP", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_PROXY_IP", false,
     "HTTP proxy host for Telegram", "", "Telegram 推送所用的 HTTP 代理的主机"},
    {"TG_PROXY_PORT", K::Text, kInChannels, 1, "", "已获取并使用Env环境 TG_PROXY_PORT", false,
     "HTTP proxy port for Telegram", "", "Telegram 推送所用的 HTTP 代理的端口"},
    {"TG_API_HOST", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_API_HOST", false,
     "replacement Telegram Bot API base address (`https://host`, no final `/`)", "", "Telegram Bot API 的替代地址"},
    {"QYWX_AM", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 QYWX_AM", false,
     "Enterprise WeChat: `corpid,secret,users,agentid[,media_id]`", "",
     "企业微信应用推送：corpid,secret,接收人,agentid[,media_id]"},
    {"Concurrent", K::Flag, &Settings::Concurrent, 1, "True", "已获取并使用Env环境 Concurrent", true,
     "all accounts work on a shop at once", "false", "所有账号同时处理同一店铺"},
    {"BARK", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 BARK", false, "Bark device key", "",
     "Bark 推送"},
    // The scheduler panels' names.
    {"TG_PROXY_HOST", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_PROXY_HOST", false, "", "", "",
     "TG_PROXY_IP"},
    {"TG_PROXY_AUTH", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 TG_PROXY_AUTH", false,
     "`user:password` for the Telegram proxy (never printed)", "", ""},
    {"QYWX_ORIGIN", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 QYWX_ORIGIN", false,
     "the WeCom API's base address, like `TG_API_HOST` for Telegram", "", ""},
    {"BARK_PUSH", K::Text, kInChannels, 1, std::nullopt, "已获取并使用Env环境 BARK_PUSH", false,
     "may also be a whole `https://host/key` address (the scheme in any letter case; so may `BARK`): that sets "
     "the Bark server as well",
     "", "", "BARK"},
});
}  // namespace

KindNames namesOf(KeyKind kind) {
  switch (kind) {
    case KeyKind::Text:
      return {"text", "文本"};
    case KeyKind::WholeNumber:
      return {"whole number", "整数"};
    case KeyKind::Decimal:
      return {"decimal", "小数"};
    case KeyKind::Flag:
      return {"flag", "开关"};
  }
  return {};
}

std::span<const Key> keys() { return kKeys; }

const Key* keyNamed(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string_view storedAs(const Key& key) { return key.aliasOf.empty() ? key.name : key.aliasOf; }

}  // namespace morvane::settings
