#include "push/dispatch.h"

#include "push/report_parts.h"
#include "text/decimal.h"
#include "text/percent.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

namespace morvane::push {
namespace {

// How long one message may be, measured in what the service limits: the
// text, the address or the body as sent. `overhead` is what the message
// costs without its content (title, address, JSON around it); the content
// stands `copies` times in what is limited.
struct Limit {
  Measure measure;
  std::size_t limit;
  std::size_t overhead;
  std::size_t copies = 1;
};

// Services that state no limit get this, on the text with its title.
constexpr std::size_t kDefaultBytes = 20000;
Limit onText(Measure measure, std::size_t limit, const std::string& title) {
  return {measure, limit, costOf(title + "\n\n", measure)};
}
Limit defaultLimit(const PushContext&, const std::string& title) {
  return onText(Measure::Bytes, kDefaultBytes, title);
}

// A whole push that travels in an address is held well under the 8 KB that
// servers commonly take, the address counted as it is sent.
constexpr std::size_t kAddressBytes = 6000;

// One row per channel: its name in notify_mode, the name people know it
// by, whether its settings are present, the function that pushes through
// it, its limit and its pace (the interval its service documents between
// two messages, with a margin for the time a request takes to arrive); in
// dispatch order.
struct Channel {
  std::string_view name;
  std::string_view label;
  bool (*configured)(const settings::Settings&);
  Delivery (*send)(const PushContext&, const std::string&, const std::string&);
  Limit (*limit)(const PushContext&, const std::string& title);
  Pace (*pace)(const settings::Settings&);
};

constexpr std::array<Channel, 14> kChannels = {{
    // 5 a minute.
    {"pushplus", "PushPlus", [](const settings::Settings& s) { return !s.PUSH_PLUS_TOKEN.empty(); }, pushplus_bot,
     defaultLimit, [](const settings::Settings&) { return Pace{12.5}; }},
    // About one message a second to a chat, 20 a minute to a group or a
    // channel (a negative id or an @name).
    {"telegram_bot", "Telegram",
     [](const settings::Settings& s) { return !s.TG_BOT_TOKEN.empty() && !s.TG_USER_ID.empty(); }, telegram_bot,
     [](const PushContext&, const std::string& title) { return onText(Measure::Utf16Units, 4096, title); },
     [](const settings::Settings& s) {
       const bool group = s.TG_USER_ID.starts_with('-') || s.TG_USER_ID.starts_with('@');
       return Pace{group ? 3.2 : 1.1};
     }},
    // A text message is cut at 2,048 bytes; an article (with a media id)
    // takes far more. Well under 30 messages a minute to one member.
    {"wecom_app", "企业微信", [](const settings::Settings& s) { return !s.QYWX_AM.empty(); }, wecom_app,
     [](const PushContext& context, const std::string& title) {
       const std::string& am = context.settings.QYWX_AM;
       return std::count(am.begin(), am.end(), ',') == 4 ? defaultLimit(context, title)
                                                         : onText(Measure::Bytes, 2048, title);
     },
     [](const settings::Settings&) { return Pace{3.2}; }},
    {"bark", "Bark", [](const settings::Settings& s) { return !s.BARK.empty(); }, bark_push,
     [](const PushContext& context, const std::string& title) {
       return Limit{Measure::QueryEncoded, kAddressBytes,
                    text::percentEncodeAddress(barkAddress(context, title, "")).size()};
     },
     [](const settings::Settings&) { return Pace{}; }},
    // Free keys send 5 messages a day: each part as large as the service
    // takes (32 KB).
    {"serverchan", "ServerChan", [](const settings::Settings& s) { return !s.channels.PUSH_KEY.empty(); }, serverchan,
     [](const PushContext&, const std::string& title) { return onText(Measure::Bytes, 32000, title); },
     [](const settings::Settings&) { return Pace{}; }},
    // 2,048 bytes of text; 20 messages a minute.
    {"wecom_bot", "企业微信机器人", [](const settings::Settings& s) { return !s.channels.QYWX_KEY.empty(); }, wecom_bot,
     [](const PushContext&, const std::string& title) { return onText(Measure::Bytes, 2048, title); },
     [](const settings::Settings&) { return Pace{3.2}; }},
    // A body of 20,000 bytes; 20 messages a minute, past which the bot is
    // held for ten minutes.
    {"dingtalk_bot", "钉钉机器人", [](const settings::Settings& s) { return !s.channels.DD_BOT_TOKEN.empty(); },
     dingtalk_bot,
     [](const PushContext&, const std::string& title) {
       return Limit{Measure::JsonUtf8, 20000, dingtalkBody(title, "").size()};
     },
     [](const settings::Settings&) { return Pace{3.2}; }},
    // A body of 20 KB; 5 messages a second and 100 a minute.
    {"feishu_bot", "飞书机器人", [](const settings::Settings& s) { return !s.channels.FSKEY.empty(); }, feishu_bot,
     [](const PushContext& context, const std::string& title) {
       return Limit{Measure::JsonUtf8, 20000, feishuBody(context, title, "").size()};
     },
     [](const settings::Settings&) { return Pace{0.65}; }},
    // The body is the text alone; past 4,096 bytes ntfy keeps a message as
    // an attachment, or refuses it. A burst of 60, then one every 5 s.
    {"ntfy", "ntfy", [](const settings::Settings& s) { return !s.channels.NTFY_TOPIC.empty(); }, ntfy,
     [](const PushContext&, const std::string&) {
       return Limit{Measure::Bytes, 4096, 0};
     },
     [](const settings::Settings&) {
       return Pace{5.2, 60};
     }},
    {"gotify", "Gotify", [](const settings::Settings& s) { return !s.channels.GOTIFY_URL.empty(); }, gotify,
     defaultLimit, [](const settings::Settings&) { return Pace{}; }},
    // 60 a minute.
    {"pushdeer", "PushDeer", [](const settings::Settings& s) { return !s.channels.DEER_KEY.empty(); }, pushdeer,
     defaultLimit, [](const settings::Settings&) { return Pace{1.1}; }},
    // About 2 a second.
    {"wxpusher", "WxPusher", [](const settings::Settings& s) { return !s.channels.WXPUSHER_APP_TOKEN.empty(); },
     wxpusher, defaultLimit, [](const settings::Settings&) { return Pace{0.6}; }},
    // A report that travels in the address ("$content" there, maybe more
    // than once) is held to the address's measure.
    {"webhook", "Webhook", [](const settings::Settings& s) { return !s.channels.WEBHOOK_URL.empty(); }, webhook,
     [](const PushContext& context, const std::string& title) {
       const settings::ChannelSettings& channels = context.settings.channels;
       const std::size_t copies = webhookAddressCopies(channels);
       if (copies == 0) return defaultLimit(context, title);
       return Limit{Measure::AddressEncoded, kAddressBytes,
                    text::percentEncodeAddress(webhookAddress(channels, title, "")).size(), copies};
     },
     [](const settings::Settings&) { return Pace{}; }},
    {"email", "邮件", [](const settings::Settings& s) { return !s.channels.SMTP_SERVER.empty(); }, email, defaultLimit,
     [](const settings::Settings&) { return Pace{}; }},
}};

// The parts of one push for a channel, each within its limit.
std::vector<std::string> partsFor(const Limit& limit, const std::string& content) {
  const std::size_t room = limit.limit > limit.overhead ? (limit.limit - limit.overhead) / limit.copies : 0;
  return splitReport(content, std::max<std::size_t>(room, 1), limit.measure);
}

double secondsOf(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// One channel's share of a push: its parts in order, and how far it got.
struct Turn {
  const Channel* channel;
  Pacer* pacer;
  std::vector<std::string> parts;
  std::size_t next = 0;
  bool retried = false;  // the next part was refused as too fast once
  double waited = 0;     // seconds this push has waited for this channel
  bool sent = true;      // every part so far was accepted
};

// "企业微信机器人 的第 (2/5) 部分", or the channel alone for a single part.
std::string partName(const Turn& turn) {
  std::string name(turn.channel->label);
  if (turn.parts.size() > 1) {
    name += " 的第 (" + std::to_string(turn.next + 1) + "/" + std::to_string(turn.parts.size()) + ") 部分";
  }
  return name;
}

}  // namespace

std::vector<std::string> notifyMode(const settings::Settings& settings) {
  std::vector<std::string> mode;
  for (const Channel& channel : kChannels) {
    if (channel.configured(settings)) mode.emplace_back(channel.name);
  }
  return mode;
}

Pushes::Pushes(const PushContext& context, const std::vector<std::string>& notifyMode)
    : context_(context), notifyMode_(notifyMode) {}

std::vector<PushOutcome> Pushes::send(const std::string& title, const std::string& content) {
  return deliver(title, content + "\n\n" + footer_);
}

Pacer& Pushes::pacerFor(std::string_view name, Pace pace) {
  return pacers_.try_emplace(std::string(name), pace).first->second;
}

std::vector<PushOutcome> Pushes::deliver(const std::string& title, const std::string& content) {
  std::vector<Turn> turns;
  for (const std::string& name : notifyMode_) {
    for (const Channel& channel : kChannels) {
      if (channel.name != name) continue;
      turns.push_back({&channel, &pacerFor(channel.name, channel.pace(context_.settings)),
                       partsFor(channel.limit(context_, title), content)});
    }
  }
  console::Clock& clock = context_.clock;
  // Every part is sent, in order, even after one failed. Each channel keeps
  // its own pace: the next message goes to the channel that may send
  // soonest (the first in notify_mode among those that may send now), so
  // that a slow channel holds up the others no longer than it must.
  while (true) {
    const auto now = clock.monotonicNow();
    Turn* turn = nullptr;
    Pacer::TimePoint soonest;
    for (Turn& candidate : turns) {
      if (candidate.next == candidate.parts.size()) continue;
      const Pacer::TimePoint ready = candidate.pacer->readyAt(now);
      if (turn == nullptr || ready < soonest) {
        turn = &candidate;
        soonest = ready;
      }
    }
    if (turn == nullptr) break;
    const double wait = secondsOf(soonest - now);
    if (wait > 0) {
      if (turn->waited + wait > kMaxWaitSeconds) {
        const std::size_t left = turn->parts.size() - turn->next;
        context_.console.print(std::string(turn->channel->label) + "：为避开服务的频率限制还需等待，本次推送已等待 " +
                               std::to_string(static_cast<long long>(turn->waited)) + " 秒，不再等待：" +
                               std::to_string(turn->parts.size()) + " 部分中有 " + std::to_string(left) +
                               " 部分未发送");
        turn->sent = false;
        turn->next = turn->parts.size();
        continue;
      }
      clock.sleep(wait);
      turn->waited += wait;
    }
    const Delivery delivery = turn->channel->send(context_, title, turn->parts[turn->next]);
    const auto answered = clock.monotonicNow();
    turn->pacer->sent(answered);
    if (delivery.tooFast && !turn->retried) {
      // Once more, after the wait the answer names or the channel's interval
      // (a second at least, for a channel whose service names none).
      const double after = delivery.retryAfter.value_or(std::max(turn->pacer->pace().interval, 1.0));
      turn->retried = true;
      turn->pacer->holdUntil(answered + console::waitDuration(after));
      context_.console.print(partName(*turn) + "：发送过快被拒，" + text::formatDecimal(after) + " 秒后重发");
      continue;
    }
    if (!delivery.sent) {
      turn->sent = false;
      if (turn->parts.size() > 1) context_.console.print(partName(*turn) + "：未送达");
    }
    turn->retried = false;
    ++turn->next;
  }
  std::vector<PushOutcome> outcomes;
  outcomes.reserve(turns.size());
  for (const Turn& turn : turns) outcomes.push_back({std::string(turn.channel->label), turn.sent});
  return outcomes;
}

}  // namespace morvane::push
