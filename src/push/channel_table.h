// The push channels, one row each, in the order of notify_mode: PushPlus,
// Telegram, the WeCom application and Bark (the four of [main]), then
// ServerChan, the WeCom group bot, DingTalk, Feishu, ntfy, Gotify, PushDeer,
// WxPusher, the webhook and e-mail. Settings, notify_mode, dispatch, the
// test push, the services' addresses and the sandbox walk this table.
#pragma once

#include <span>
#include <string_view>

#include "push/channel.h"

namespace morvane::push {

std::span<const Channel* const> channels();

// The row of the channel of that name in notify_mode; nullptr for none.
const Channel* channelNamed(std::string_view name);

}  // namespace morvane::push
