#include "push/channel_table.h"

#include <array>

namespace morvane::push {

// Each defined in the file named after it.
extern const Channel kPushplus;
extern const Channel kTelegramBot;
extern const Channel kWecomApp;
extern const Channel kBark;
extern const Channel kServerChan;
extern const Channel kWecomBot;
extern const Channel kDingtalkBot;
extern const Channel kFeishuBot;
extern const Channel kNtfy;
extern const Channel kGotify;
extern const Channel kPushDeer;
extern const Channel kWxPusher;
extern const Channel kWebhook;
extern const Channel kEmail;
extern const Channel kGoBot;
extern const Channel kQmsg;
extern const Channel kChronocat;
extern const Channel kPushMe;
extern const Channel kSynologyChat;
extern const Channel kWePlusBot;
extern const Channel kAibotk;
extern const Channel kOpeniLink;
extern const Channel kIGot;
extern const Channel kConsoleEcho;

namespace {

constexpr std::array kChannels = {
    &kPushplus,  &kTelegramBot, &kWecomApp,     &kBark,      &kServerChan, &kWecomBot,  &kDingtalkBot, &kFeishuBot,
    &kNtfy,      &kGotify,      &kPushDeer,     &kWxPusher,  &kWebhook,    &kEmail,     &kGoBot,       &kQmsg,
    &kChronocat, &kPushMe,      &kSynologyChat, &kWePlusBot, &kAibotk,     &kOpeniLink, &kIGot,        &kConsoleEcho,
};

}  // namespace

std::span<const Channel* const> channels() { return kChannels; }

const Channel* channelNamed(std::string_view name) {
  for (const Channel* channel : kChannels) {
    if (channel->name == name) return channel;
  }
  return nullptr;
}

}  // namespace morvane::push
