#include "push/dispatch.h"

#include "push/channel_kit.h"
#include "push/channel_table.h"
#include "push/push_transport.h"
#include "push/report_parts.h"
#include "push/service_addresses.h"
#include "text/decimal.h"
#include "text/flag_words.h"
#include "text/lines.h"
#include "text/percent.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace morvane::push {
namespace {

// The parts of one push for a channel, each within its limit.
std::vector<std::string> partsFor(const Limit& limit, const std::string& content) {
  const std::size_t room = limit.limit > limit.overhead ? (limit.limit - limit.overhead) / limit.copies : 0;
  return splitReport(content, std::max<std::size_t>(room, 1), limit.measure);
}

double secondsOf(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// One channel's share of a push: what it is given, its parts in order, and
// how far it got.
struct Turn {
  const Channel* channel;
  PushContext context;
  Pacer* pacer;
  std::vector<std::string> parts;
  std::size_t next = 0;
  bool retried = false;  // the next part was refused as too fast once
  // Seconds this push has spent on this channel waiting for its pace and
  // on requests that failed (one that timed out among them).
  double spent = 0;
  bool sent = true;  // every part so far was accepted
};

// The parts of a turn that were not sent, and the turn ended.
std::size_t endTurn(Turn& turn) {
  const std::size_t left = turn.parts.size() - turn.next;
  turn.sent = false;
  turn.next = turn.parts.size();
  return left;
}

// "企业微信机器人 的第 (2/5) 部分", or the channel alone for a single part.
std::string partName(const Turn& turn) {
  std::string name(turn.channel->label);
  if (turn.parts.size() > 1) {
    name += " 的第 (" + std::to_string(turn.next + 1) + "/" + std::to_string(turn.parts.size()) + ") 部分";
  }
  return name;
}

// A channel's own settings, out of every setting.
ChannelValues valuesOf(const Channel& channel, const SettingLookup& settings) {
  ChannelValues values;
  for (const std::string_view key : channel.keys) {
    if (!key.empty()) values.set(key, settings(key));
  }
  if (!channel.mainKey.empty()) values.set(channel.mainKey, settings(channel.mainKey));
  return values;
}

// What that channel is given: its own settings and its service's address
// (the user's own server where the setting that names one is set).
PushContext contextFor(const Channel& channel, const PushSetup& world, net::HttpClient& http) {
  ChannelValues values = valuesOf(channel, world.settings);
  ServiceBase service = world.services.of(channel.service);
  if (const std::string_view setting = channel.service.setting; !setting.empty()) {
    service = values[setting].empty() ? ServiceBase{withoutFinalSlash(service.url), service.setting}
                                      : ServiceBase{withoutFinalSlash(values[setting]), setting};
  }
  return {std::move(values), std::move(service), http, world.console, world.clock, world.mail};
}

// One message through a channel with what it is given.
Delivery sendWith(const Channel& channel, const PushContext& context, const std::string& title,
                  const std::string& content) {
  if (channel.blankLineFirst) context.console.print("\n");
  const std::string text = withTitle(title, content);
  return channel.send(context, {title, content, text});
}

}  // namespace

std::vector<std::string> notifyMode(const SettingLookup& settings) {
  std::vector<std::string> mode;
  for (const Channel* channel : channels()) {
    if (channel->configured(valuesOf(*channel, settings))) mode.emplace_back(channel->name);
  }
  return mode;
}

Limit limitFor(const Channel& channel, const PushSetup& world, const std::string& title) {
  return channel.limit(contextFor(channel, world, world.http), title);
}

Delivery sendOne(const Channel& channel, const PushSetup& world, const std::string& title, const std::string& content) {
  PushTransport http(world.http, world.console, world.clock, std::string(world.userAgent));
  http.forChannel(channel.label, Pushes::kMaxWaitSeconds);
  return sendWith(channel, contextFor(channel, world, http), title, content);
}

Pushes::Pushes(const PushSetup& world, const std::vector<std::string>& notifyMode)
    : world_(world), notifyMode_(notifyMode) {}

std::vector<PushOutcome> Pushes::send(const std::string& title, const std::string& content) {
  return deliver(title, content + "\n\n" + footer_);
}

Pacer& Pushes::pacerFor(std::string_view name, Pace pace) {
  return pacers_.try_emplace(std::string(name), pace).first->second;
}

std::vector<PushOutcome> Pushes::deliver(const std::string& title, const std::string& content) {
  if (!hitokotoSaid_ && text::readFlagWord(world_.settings("HITOKOTO")).value_or(false)) {
    hitokotoSaid_ = true;
    world_.console.print("HITOKOTO 已设置：本程序的推送不附加一言，只发送报告本身");
  }
  const std::string skippedTitles = world_.settings("SKIP_PUSH_TITLE");
  for (const std::string_view skipped : text::splitLines(skippedTitles)) {
    if (!text::trimBlanks(skipped).empty() && text::trimBlanks(skipped) == text::trimBlanks(title)) {
      world_.console.print(title + " 在SKIP_PUSH_TITLE环境变量内，跳过推送！");
      return {};
    }
  }
  PushTransport http(world_.http, world_.console, world_.clock, std::string(world_.userAgent));
  std::vector<Turn> turns;
  for (const std::string& name : notifyMode_) {
    const Channel* channel = channelNamed(name);
    if (channel == nullptr) continue;
    PushContext context = contextFor(*channel, world_, http);
    Pacer* pacer = &pacerFor(channel->name, channel->pace(context.values));
    std::vector<std::string> parts = partsFor(channel->limit(context, title), content);
    turns.push_back({channel, std::move(context), pacer, std::move(parts)});
  }
  console::Clock& clock = world_.clock;
  console::Console& out = world_.console;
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
    const double wait = std::max(secondsOf(soonest - now), 0.0);
    if (turn->spent + wait > kMaxWaitSeconds) {
      std::string line(turn->channel->label);
      line += wait > 0 ? "：为避开服务的频率限制还需等待，本次推送已等待 " : "：本次推送的等待与失败的请求已用去 ";
      line += std::to_string(static_cast<long long>(turn->spent));
      line += wait > 0 ? " 秒，不再等待：" : " 秒，不再发送：";
      line += std::to_string(turn->parts.size());
      line += " 部分中有 ";
      line += std::to_string(endTurn(*turn));
      line += " 部分未发送";
      out.print(line);
      continue;
    }
    if (wait > 0) {
      clock.sleep(wait);
      turn->spent += wait;
    }
    const auto asked = clock.monotonicNow();
    http.forChannel(turn->channel->label, kMaxWaitSeconds - turn->spent);
    const Delivery delivery = sendWith(*turn->channel, turn->context, title, turn->parts[turn->next]);
    const auto answered = clock.monotonicNow();
    turn->pacer->sent(answered);
    // A failed request's time counts, and a pause before a repeat that
    // went through.
    const double paused = http.pausedSinceAsked();
    turn->spent += delivery.sent ? paused : secondsOf(answered - asked);
    if (delivery.tooFast && !turn->retried) {
      // Once more, after the wait the answer names or the channel's interval
      // (a second at least, for a channel whose service names none).
      const double after = delivery.retryAfter.value_or(std::max(turn->pacer->pace().interval, 1.0));
      turn->retried = true;
      turn->pacer->holdUntil(answered + console::waitDuration(after));
      if (turn->spent + after <= kMaxWaitSeconds) {
        out.print(partName(*turn) + "：发送过快被拒，" + text::formatDecimal(after) + " 秒后重发");
      } else {
        // Not resent: the cap's line follows at the channel's next turn.
        out.print("推送失败！");
        out.print(partName(*turn) + "：发送过快被拒，服务要求 " + text::formatDecimal(after) +
                  " 秒后重发，超过本次推送的等待上限");
      }
      continue;
    }
    if (delivery.tooFast) {
      out.print("推送失败！");
      out.print(partName(*turn) + "：重发后仍被拒为发送过快（" + delivery.why + "），未送达");
    } else if (!delivery.sent && turn->parts.size() > 1) {
      out.print(partName(*turn) + "：未送达");
    }
    if (!delivery.sent) turn->sent = false;
    turn->retried = false;
    ++turn->next;
    // A service that took the request and never answered would hold up
    // every part as long.
    if (http.timedOutSinceAsked() && !delivery.sent && turn->next < turn->parts.size()) {
      const std::string total = std::to_string(turn->parts.size());
      const std::size_t left = endTurn(*turn);
      out.print(std::string(turn->channel->label) + "：请求超时，不再发送余下的部分：" + total + " 部分中有 " +
                std::to_string(left) + " 部分未发送");
    }
  }
  std::vector<PushOutcome> outcomes;
  outcomes.reserve(turns.size());
  for (const Turn& turn : turns) outcomes.push_back({std::string(turn.channel->label), turn.sent});
  return outcomes;
}

}  // namespace morvane::push
