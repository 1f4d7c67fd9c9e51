#include "platform/join.h"

#include "platform/jsonp.h"
#include "platform/offer.h"
#include "platform/random_draws.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::platform {

using text::displayText;
using text::Json;
using text::memberAt;
using text::parseJson;
namespace {

// The fixed parts percent-encoded, the values as they are (ours, or digits
// read off the shop page) but for the shop id, which comes from a list and
// is escaped for JSON and the address so that it stays one value; a plain
// numeric id travels unchanged.
std::string joinBody(const std::string& venderId, const std::string& shopId, const std::string& name,
                     const std::string& email, long long activityId, int channel) {
  const auto fixed = [](const char* part) { return text::percentEncode(part); };
  const std::string quoted = Json(shopId).dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string shopValue = text::percentEncode(std::string_view(quoted).substr(1, quoted.size() - 2));
  return fixed(R"({"venderId":")") + venderId + fixed(R"(","shopId":")") + shopValue +
         fixed(R"(","bindByVerifyCodeFlag":1,"registerExtend":{"v_sex":"未知","v_name":")") + name +
         fixed(R"(","v_birthday":"1990-03-18","v_email":")") + email + fixed(R"("},"writeChildFlag":0,"activityId":)") +
         std::to_string(activityId) + fixed(R"(,"channel":)") + std::to_string(channel) + fixed("}");
}

}  // namespace

std::optional<std::string> bindWithVender(const PlatformClient& client, const std::string& venderId,
                                          const std::string& shopId, long long activityId, int channel,
                                          const net::Headers& headers, std::string& error) {
  const std::string name = memberName(client.random);
  const std::string callback = callbackName(client.random, client.timestamp);
  const std::string email = memberEmail(client.random);
  net::HttpResult result = platformGet(client,
                                       "https://" + client.endpoints.apiHost +
                                           "/client.action?appid=jd_shop_member&functionId=bindWithVender&body=" +
                                           joinBody(venderId, shopId, name, email, activityId, channel) +
                                           "&client=H5&clientVersion=9.2.0&uuid=&jsonp=" + callback,
                                       headers);
  if (!result.response) {
    error = "入会请求失败：" + result.error;
    return std::nullopt;
  }
  return std::move(result.response->body);
}

JoinResult getResult(console::Console& console, const std::optional<std::string>& resulttxt,
                     const std::string& userName, int accountNumber) {
  if (!resulttxt) return {std::nullopt, false, "入会失败：入会请求没有应答"};
  const auto json = cutMembershipJson(*resulttxt);
  if (!json) return {};
  const auto answer = parseJson(*json);
  if (!answer) return {std::nullopt, false, "入会失败：应答不是 JSON"};
  const Json* busiCode = memberAt(*answer, {"busiCode"});
  const Json* message = memberAt(*answer, {"message"});
  if (busiCode == nullptr || message == nullptr) {
    return {std::nullopt, false, std::string("入会失败：应答缺少 ") + (busiCode == nullptr ? "busiCode" : "message")};
  }
  console.print("\t\t└账号" + std::to_string(accountNumber) + "【" + userName + "】:" + displayText(*message));
  if (!(busiCode->is_string() && busiCode->get<std::string>() == "0")) return {displayText(*busiCode), false, ""};
  const Json* gifts = memberAt(*answer, {"result", "giftInfo", "giftList"});
  if (gifts != nullptr && gifts->is_array()) {
    for (const Json& gift : *gifts) {
      const Json* type = memberAt(gift, {"prizeTypeName"});
      const Json* discount = memberAt(gift, {"discount"});
      if (type == nullptr || discount == nullptr) break;
      console.print("\t\t\t└" + displayText(*type) + ":" + displayText(*discount) + " ");
    }
  }
  return {"0", true, ""};
}

}  // namespace morvane::platform
