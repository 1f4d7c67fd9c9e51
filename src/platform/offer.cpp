#include "platform/offer.h"

#include <re2/re2.h>

#include "platform/jsonp.h"
#include "platform/random_draws.h"
#include "records/record_files.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::platform {

using text::displayText;
using text::Json;
using text::memberAt;
using text::parseJson;
namespace {

constexpr char kNoBeans[] = "\t\t└查询该店入会没有送豆，不入会";
constexpr char kOnlyRecord[] = "已开启仅记录，不入会。";

std::string offerBody(const std::string& venderId) {
  return text::percentEncode(R"({"venderId":")") + venderId + text::percentEncode(R"(","channel":406})");
}

struct CardInfo {
  std::string venderCardName;
  Json openCardStatus;
  Json interestsRuleList;
};

// Steps up to the rule list; failures go to the caller.
std::optional<CardInfo> readCard(run::RunContext& context, const std::string& body, int user_num,
                                 std::string& failure) {
  const auto json = cutMembershipJson(body);
  if (!json) {
    failure = "查询入会礼包失败：应答中没有 JSONP 内容";
    return std::nullopt;
  }
  const auto answer = parseJson(*json);
  if (!answer) {
    failure = "查询入会礼包失败：应答不是 JSON";
    return std::nullopt;
  }
  const Json* cardName = memberAt(*answer, {"result", "shopMemberCardInfo", "venderCardName"});
  if (cardName == nullptr) {
    failure = "查询入会礼包失败：应答缺少 venderCardName";
    return std::nullopt;
  }
  CardInfo card{displayText(*cardName), nullptr, nullptr};
  if (user_num == 1)
    context.console.printinfo("\t└查询入会礼包【" + card.venderCardName + "】", context.settings.printlog);
  const Json* status = memberAt(*answer, {"result", "userInfo", "openCardStatus"});
  const Json* rules = memberAt(*answer, {"result", "interestsRuleList"});
  if (status == nullptr || rules == nullptr) {
    failure = std::string("查询入会礼包失败：应答缺少 ") + (status == nullptr ? "openCardStatus" : "interestsRuleList");
    return std::nullopt;
  }
  card.openCardStatus = *status;
  card.interestsRuleList = *rules;
  return card;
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
  if (!activity->is_number_integer()) throw std::runtime_error("activityId 不是整数：" + displayText(*activity));
  return activity->get<long long>();
}

// Steps from the rule list on: the record files and the decision.
OfferPair decide(run::RunContext& context, const CardInfo& card, const std::string& venderId, const std::string& shopid,
                 const std::string& userName, int user_num) {
  const settings::Settings& settings = context.settings;
  if (!card.interestsRuleList.is_array()) throw std::runtime_error("interestsRuleList 不是列表");
  if (card.interestsRuleList.empty()) return {0, 0};
  const Json* rule = firstBeanRule(card.interestsRuleList);
  if (rule == nullptr) {
    if (user_num == 1) context.console.printinfo(kNoBeans, settings.printlog);
    return {0, 0};
  }
  const long long getBean = beansOf(*rule);
  const long long activityId = activityOf(*rule);
  const std::string join = joinAddress(context, shopid);
  const std::string cancel = cancelAddress(context, venderId);
  const std::string threshold = std::to_string(settings.openCardBean.value_or(0));
  const std::string& today = context.values.today;
  const std::string beans = std::to_string(getBean);

  context.files.outfile("shopid-" + today + ".txt", shopid, records::WriteMode::Append);
  if (user_num == 1) {
    context.files.outfile("入会汇总.txt",
                          "[" + console::nowtime(context.clock) + "]:入会" + beans + "豆店铺【" + card.venderCardName +
                              "】\n\t加入会员:" + join + "\n\t解绑会员:" + cancel,
                          records::WriteMode::Append);
  }
  if (getBean >= settings.openCardBean.value_or(0)) {
    context.console.print("\t└账号" + std::to_string(user_num) + "【" + userName + "】" + card.venderCardName +
                          ":入会赠送【" + beans + "豆】，可入会");
    context.files.outfile("入会" + threshold + "豆以上的shopid-" + today + ".txt", shopid, records::WriteMode::Append);
    if (settings::isTrue(settings.onlyRecord)) {
      if (user_num == 1) context.console.print(kOnlyRecord);
      return {2, 2};
    }
    if (card.openCardStatus == 1) {
      context.console.print("\t\t└[账号：" + userName +
                            "]:您已经是本店会员，请注销会员卡24小时后再来~\n注销链接:" + cancel);
      context.files.outfile(
          "可退会账号【" + userName + "】.txt",
          "[" + console::nowtime(context.clock) + "]:入会" + beans + "豆，" + card.venderCardName + "销卡：" + cancel,
          records::WriteMode::Append);
      return {1, 1};
    }
    return {activityId, getBean};
  }
  if (user_num == 1) {
    context.console.print("\t\t└" + card.venderCardName + ":入会送【" + beans + "】豆少于【" + threshold +
                          "豆】,不入...");
  }
  if (settings::isTrue(settings.onlyRecord)) {
    if (user_num == 1) context.console.print(kOnlyRecord);
    return {2, 2};
  }
  const long long status = card.openCardStatus.is_number_integer() ? card.openCardStatus.get<long long>() : 0;
  return {0, status};
}

}  // namespace

std::string joinAddress(const run::RunContext& context, const std::string& shopId) {
  return "https://" + context.endpoints.shopSite + "/?shopId=" + text::percentEncode(shopId);
}

std::string cancelAddress(const run::RunContext& context, const std::string& venderId) {
  return "https://" + context.endpoints.memberSite + "/member/memberCloseAccount?venderId=" + venderId;
}

std::optional<std::string> getVenderId(run::RunContext& context, const std::string& shopId, const net::Headers& headers,
                                       std::string& error) {
  static const RE2 rule(R"(venderId: '(\d+)')");
  net::HttpRequest request;
  request.url = joinAddress(context, shopId);  // the shop page, the id encoded so that it stays one value
  request.headers = headers;
  request.timeoutSeconds = kPlatformTimeoutSeconds;
  const net::HttpResult result = context.http.send(request);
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

OfferOutcome getShopOpenCardInfo(run::RunContext& context, const std::string& venderId, const net::Headers& headers,
                                 const std::string& shopid, const std::string& userName, int user_num) {
  net::HttpRequest request;
  request.url = "https://" + context.endpoints.apiHost +
                "/client.action?appid=jd_shop_member&functionId=getShopOpenCardInfo&body=" + offerBody(venderId) +
                "&client=H5&clientVersion=9.2.0&uuid=&jsonp=" + callbackName(context.random, context.values.timestamp);
  request.headers = headers;
  request.timeoutSeconds = kPlatformTimeoutSeconds;
  const net::HttpResult result = context.http.send(request);
  if (!result.response) return {std::nullopt, "查询入会礼包失败：" + result.error};
  context.clock.sleep(context.settings.sleepNum.value_or(0));

  OfferOutcome outcome;
  const auto card = readCard(context, result.response->body, user_num, outcome.failure);
  if (!card) return outcome;
  if (card->interestsRuleList.is_null()) {
    if (user_num == 1) context.console.printinfo(kNoBeans, context.settings.printlog);
    return {OfferPair{0, 0}, ""};
  }
  try {
    outcome.pair = decide(context, *card, venderId, shopid, userName, user_num);
  } catch (const std::exception& e) {
    context.console.print(e.what());
  }
  return outcome;
}

}  // namespace morvane::platform
