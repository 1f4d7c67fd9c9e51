#include "platform/offer.h"

#include <re2/re2.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/jsonp.h"
#include "platform/random_draws.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::platform {

using text::displayText;
using text::Json;
using text::memberAt;
using text::parseJson;

namespace {

std::string offerBody(const std::string& venderId) {
  return text::percentEncode(R"({"venderId":")") + venderId + text::percentEncode(R"(","channel":406})");
}

// Steps up to the rule list; what could not be read goes into `answer`.
void readCard(const std::string& body, CardAnswer& answer) {
  const auto json = cutMembershipJson(body);
  if (!json) {
    answer.failure = "查询入会礼包失败：应答中没有 JSONP 内容";
    return;
  }
  const auto parsed = parseJson(*json);
  if (!parsed) {
    answer.failure = "查询入会礼包失败：应答不是 JSON";
    return;
  }
  const Json* cardName = memberAt(*parsed, {"result", "shopMemberCardInfo", "venderCardName"});
  if (cardName == nullptr) {
    answer.failure = "查询入会礼包失败：应答缺少 venderCardName";
    return;
  }
  answer.cardName = displayText(*cardName);
  const Json* status = memberAt(*parsed, {"result", "userInfo", "openCardStatus"});
  const Json* rules = memberAt(*parsed, {"result", "interestsRuleList"});
  if (status == nullptr || rules == nullptr) {
    answer.failure =
        std::string("查询入会礼包失败：应答缺少 ") + (status == nullptr ? "openCardStatus" : "interestsRuleList");
    return;
  }
  answer.card = Card{*status, *rules};
}

// The first rule whose prize name holds "京豆", or nullptr; throws on a rule
// without a readable prize name.
const Json* firstBeanRule(const Json& rules) {
  for (const Json& rule : rules) {
    const Json* prize = memberAt(rule, {"prizeName"});
    if (prize == nullptr || !prize->is_string()) throw std::runtime_error("入会礼包规则缺少 prizeName");
    if (prize->get<std::string>().find("京豆") != std::string::npos) return &rule;
  }
  return nullptr;
}

// The gift's beans; a count no gift can be (negative, or beyond
// kMaxGiftBeans) is not a whole number of beans either.
long long beansOf(const Json& rule) {
  const Json* discount = memberAt(rule, {"discountString"});
  if (discount == nullptr) throw std::runtime_error("入会礼包规则缺少 discountString");
  std::optional<long long> beans;
  if (discount->is_number_unsigned()) {
    if (discount->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxGiftBeans)) {
      beans = static_cast<long long>(discount->get<std::uint64_t>());
    }
  } else if (discount->is_number_integer()) {
    beans = discount->get<long long>();
  } else if (discount->is_string()) {
    beans = text::parseWholeNumber(discount->get<std::string>());
  }
  if (!beans || *beans < 0 || *beans > kMaxGiftBeans) {
    throw std::runtime_error("discountString 不是整数：" + displayText(*discount));
  }
  return *beans;
}

long long activityOf(const Json& rule) {
  const Json* activity = memberAt(rule, {"interestsInfo", "activityId"});
  if (activity == nullptr) throw std::runtime_error("入会礼包规则缺少 activityId");
  const bool fits =
      activity->is_number_unsigned()
          ? activity->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max())
          : activity->is_number_integer();
  if (!fits) throw std::runtime_error("activityId 不是整数：" + displayText(*activity));
  return activity->get<long long>();
}

}  // namespace

std::string joinAddress(const Endpoints& endpoints, const std::string& shopId) {
  return "https://" + endpoints.shopSite + "/?shopId=" + text::percentEncode(shopId);
}

std::string cancelAddress(const Endpoints& endpoints, const std::string& venderId) {
  return "https://" + endpoints.memberSite + "/member/memberCloseAccount?venderId=" + venderId;
}

std::optional<std::string> getVenderId(const PlatformClient& client, const std::string& shopId,
                                       const net::Headers& headers, std::string& error) {
  static const RE2 rule(R"(venderId: '(\d+)')");
  // The shop page, the id encoded so that it stays one value.
  const net::HttpResult result = platformGet(client, joinAddress(client.endpoints, shopId), headers);
  if (!result.response) {
    error = "获取店铺 venderId 失败：" + result.error;
    return std::nullopt;
  }
  std::string venderId;
  if (!RE2::PartialMatch(result.response->body, rule, &venderId)) {
    error = "获取店铺 venderId 失败：店铺页面中没有 venderId（shopId " + shopId + "）";
    return std::nullopt;
  }
  return venderId;
}

CardAnswer getShopOpenCardInfo(const PlatformClient& client, const std::string& venderId, const net::Headers& headers) {
  const net::HttpResult result =
      platformGet(client,
                  "https://" + client.endpoints.apiHost +
                      "/client.action?appid=jd_shop_member&functionId=getShopOpenCardInfo&body=" + offerBody(venderId) +
                      "&client=H5&clientVersion=9.2.0&uuid=&jsonp=" + callbackName(client.random, client.timestamp),
                  headers);
  CardAnswer answer;
  if (!result.response) {
    answer.failure = "查询入会礼包失败：" + result.error;
    return answer;
  }
  answer.answered = true;
  readCard(result.response->body, answer);
  return answer;
}

namespace {

// decideOffer's work; the readers of the rules throw std::runtime_error with
// the console line.
OfferDecision decide(const Card& card, long long threshold, bool onlyRecord) {
  if (card.interestsRuleList.is_null()) return {OfferVerdict::NoBeanGift};
  if (!card.interestsRuleList.is_array()) throw std::runtime_error("interestsRuleList 不是列表");
  if (card.interestsRuleList.empty()) return {OfferVerdict::NoGifts};
  const Json* rule = firstBeanRule(card.interestsRuleList);
  if (rule == nullptr) return {OfferVerdict::NoBeanGift};
  OfferDecision decision;
  decision.beans = beansOf(*rule);
  decision.activityId = activityOf(*rule);
  decision.reachesThreshold = decision.beans >= threshold;
  if (onlyRecord) {
    decision.verdict = OfferVerdict::RecordOnly;
  } else if (!decision.reachesThreshold) {
    decision.verdict = OfferVerdict::BelowThreshold;
  } else if (card.openCardStatus == 1) {
    decision.verdict = OfferVerdict::AlreadyMember;
  } else if (decision.activityId > kLastActivityCode) {
    decision.verdict = OfferVerdict::Join;
  } else {
    decision.verdict = OfferVerdict::NotAnActivity;
  }
  return decision;
}

}  // namespace

std::optional<OfferDecision> decideOffer(const Card& card, long long threshold, bool onlyRecord, std::string& error) {
  try {
    return decide(card, threshold, onlyRecord);
  } catch (const std::runtime_error& fault) {
    error = fault.what();
    return std::nullopt;
  }
}

bool passesToNextAccount(const OfferDecision& decision) {
  return decision.verdict == OfferVerdict::AlreadyMember ||
         (decision.verdict == OfferVerdict::NotAnActivity && decision.activityId == 1);
}

}  // namespace morvane::platform
