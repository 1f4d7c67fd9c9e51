/*
 * Answers shop page, user-info and membership requests from accounts and shops held in memory, and
 * serves the notice and the shop list beside them. The free functions build answers and hold no
 * state; the SandboxPlatform handlers look up what a request needs and pass it to them. Requests
 * come in on the server's threads while the owner may still change the scenario, so the shared
 * fields are reached under mutex_. Pins are compared percent-decoded on both sides. A successful
 * join can write back into its shop, which changes later answers for that account.
 */
#include "sandbox/platform.h"

#include "sandbox/compression.h"
#include "settings/version.h"
#include "text/percent.h"

namespace morvane::sandbox {
namespace {

// The pin in a "pt_key=...;pt_pin=...;" cookie. httplib hands header values
// over percent-decoded, so pins are compared decoded.
std::string pinInCookie(const std::string& cookie) {
  // In "pt_key=AAJxkey;pt_pin=x;" the name starts at 15 and the next ';' stands at 23, so 23 - 15
  // - 7 leaves one character, "x". Without a closing ';' the rest of the cookie is the pin.
  const auto start = cookie.find("pt_pin=");
  if (start == std::string::npos) return "";
  const auto end = cookie.find(';', start);
  return cookie.substr(start + 7, end == std::string::npos ? std::string::npos : end - start - 7);
}

}  // namespace

// The body given to httplib is already compressed, so Content-Encoding has to be set along with
// it: a client would otherwise take the gzip bytes for the text.
void answerJsonp(httplib::Response& response, const std::string& text, bool gzip) {
  if (gzip) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(gzipCompress(text), "application/x-javascript");
  } else {
    response.set_content(text, "application/x-javascript");
  }
}

PlatformShop shopWith(const std::string& shopId, const std::optional<std::string>& venderId) {
  PlatformShop shop;
  shop.shopId = shopId;
  shop.venderId = venderId;
  return shop;
}

// For 20 beans the name is "20京豆", discountString the text "20" and discount the number 20. A join
// finds the rule by the "京豆" in its name and hands out discountString, so the two must agree.
Json beanRule(long long beans, long long activityId) {
  return {{"prizeName", std::to_string(beans) + "京豆"},
          {"discountString", std::to_string(beans)},
          {"prizeType", 4},
          {"interestsInfo", {{"activityId", activityId}, {"prizeType", 4}, {"discount", beans}}}};
}

// The name lacks "京豆", so a join passes over this rule when it looks for the gift.
Json couponRule() {
  return {{"prizeName", "10元优惠券"},
          {"discountString", "10"},
          {"prizeType", 1},
          {"interestsInfo", {{"activityId", 5550001}, {"prizeType", 1}}}};
}

// Kept as a shop's joinAnswer this is not null, so it replaces the built-in success and no
// membership is recorded, even with busiCode "0".
Json joinAnswer(const std::string& busiCode, const std::string& message) {
  return {{"success", busiCode == "0"}, {"busiCode", busiCode}, {"message", message}, {"result", nullptr}};
}

// Changes work on top-level members only: null removes one, any other value replaces it whole or
// adds it. {"s": 1, "info": null} gives a notice with s at 1 and no info.
std::string noticeWith(const Json& changes) {
  Json notice = {{"isEnable", 100},       {"version", settings::kVersion}, {"info", "新版本说明"},
                 {"readme1", "欢迎使用"}, {"readme2", " Morvane"},         {"readme3", "！"},
                 {"m", "本程序已停用"},   {"footer", "—— Morvane"},        {"s", 0}};
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      notice.erase(key);
    } else {
      notice[key] = value;
    }
  }
  return notice.dump();
}

// Without a vendor id its line is left out, not written empty. A shop id that answerShopPage does
// not know gets this same page.
std::string shopPage(const std::string& shopId, const std::optional<std::string>& venderId) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>店铺首页</title></head><body>\n"
      "<script>\nwindow.shopInfo = {\n  shopId: '" +
      shopId + "',\n";
  if (venderId) page += "  venderId: '" + *venderId + "',\n";
  page += "  shopName: '测试店铺'\n};\n</script></body></html>\n";
  return page;
}

// The callback name is fixed and no ';' follows the bracket, unlike the answers of
// answerClientAction, which use the callback named in the request.
std::string userInfoAnswer(const std::optional<std::string>& nickname) {
  Json answer;
  if (nickname) {
    answer = {{"retcode", "0"},
              {"msg", "success"},
              {"data",
               {{"userInfo",
                 {{"baseInfo", {{"nickname", *nickname}, {"levelName", "金牌会员"}, {"userLevel", "3"}}},
                  {"isPlusVip", "0"}}},
                {"assetInfo", {{"beanNum", "120"}}}}}};
  } else {
    answer = {{"retcode", "1001"}, {"msg", "not login"}};
  }
  return "GetJDUserInfoUnion(" + answer.dump() + ")";
}

// The account shows only in openCardStatus; nickName is the same for everyone.
Json offerAnswer(const PlatformShop& shop, bool member) {
  return {{"success", true},
          {"busiCode", "0"},
          {"message", ""},
          {"result",
           {{"shopMemberCardInfo",
             {{"venderCardName", shop.cardName}, {"homePageUrl", "//shop.example/" + shop.shopId}, {"cardType", 1}}},
            {"userInfo", {{"openCardStatus", member ? 1 : 0}, {"nickName", "会员"}}},
            {"interestsRuleList", shop.rules},
            {"showNewPage", false}}}};
}

// The handlers capture `this`. server_ is declared last in the class, so the fields they read are
// built before it and destroyed after it; keep that order.
SandboxPlatform::SandboxPlatform(const ServerCertificate& certificate) : notice_(noticeWith()), server_(certificate) {
  server_.get("/publish/notice.json", [this](const httplib::Request&, httplib::Response& r) {
    std::lock_guard lock(mutex_);
    r.set_content(notice_, "application/json");
  });
  server_.get("/publish/shopid.txt", [this](const httplib::Request&, httplib::Response& r) {
    std::lock_guard lock(mutex_);
    if (shopList_) {
      r.set_content(*shopList_, "text/plain");
    } else {
      r.status = 500;
      r.set_content("", "text/plain");
    }
  });
  server_.get("/", [this](const httplib::Request& q, httplib::Response& r) { answerShopPage(q, r); });
  server_.get("/user_new/info/GetJDUserInfoUnion",
              [this](const httplib::Request& q, httplib::Response& r) { answerUserInfo(q, r); });
  server_.get("/client.action", [this](const httplib::Request& q, httplib::Response& r) { answerClientAction(q, r); });
  // Comes last: a request may arrive as soon as the server runs, and its route must be there by
  // then.
  server_.start();
}

void SandboxPlatform::addAccount(const PlatformAccount& account) {
  std::lock_guard lock(mutex_);
  // The key is the form pinInCookie returns: a pin given as "%E4%BC%9A" is found under "会". Adding
  // the same pin again replaces the account, so a login can be made to expire while the server
  // runs.
  accounts_[text::percentDecodeUtf8(account.pin)] = account;
}

void SandboxPlatform::setNotice(const std::string& text) {
  std::lock_guard lock(mutex_);
  notice_ = text;
}

void SandboxPlatform::setShopList(const std::optional<std::string>& text) {
  std::lock_guard lock(mutex_);
  shopList_ = text;
}

void SandboxPlatform::addShop(const PlatformShop& shop) {
  std::lock_guard lock(mutex_);
  // Equal ids are not merged. Of two shops with one shop id, the shop page shows the vendor id of
  // the later; of two with one vendor id, shopByVender gives the earlier.
  shops_.push_back(shop);
}

void SandboxPlatform::setJoinsMakeMembers(bool remember) {
  std::lock_guard lock(mutex_);
  joinsMakeMembers_ = remember;
}

std::size_t SandboxPlatform::joinsMade() const {
  std::lock_guard lock(mutex_);
  return joinsMade_;
}

// addShop takes mutex_ for each shop, so this method must not hold it. A count of 2 adds 101/201
// with activity 9001 and 102/202 with 9002, and returns "101\n102".
std::string SandboxPlatform::addBeanShops(int count, long long beans) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    PlatformShop shop = shopWith(std::to_string(101 + i), std::to_string(201 + i));
    shop.rules = Json::array({beanRule(beans, 9001 + i)});
    addShop(shop);
    lines += (i == 0 ? "" : "\n") + shop.shopId;
  }
  return lines;
}

platform::Endpoints SandboxPlatform::endpoints() const {
  const std::string host = server_.hostPort();
  return {host, host, host, host, host};
}

std::map<std::string, std::string> SandboxPlatform::environment() const {
  std::map<std::string, std::string> env = {{"SSL_CERT_FILE", throwawayAuthority().caFile},
                                            {"MORVANE_NOTICE_URL", noticeUrl()},
                                            {"MORVANE_SHOPLIST_URL", shopListUrl()}};
  // These roles take a bare host:port, while the notice and list overrides above are full https
  // URLs.
  for (const char* role :
       {"MORVANE_SHOP_HOST", "MORVANE_MEMBER_HOST", "MORVANE_API_HOST", "MORVANE_USERINFO_HOST", "MORVANE_HOME_HOST"}) {
    env[role] = server_.hostPort();
  }
  return env;
}

void SandboxPlatform::answerShopPage(const httplib::Request& request, httplib::Response& response) {
  const std::string shopId = request.get_param_value("shopId");
  std::optional<std::string> venderId;
  {
    std::lock_guard lock(mutex_);
    for (const PlatformShop& shop : shops_) {
      if (shop.shopId != shopId) continue;
      venderId = shop.venderId;
    }
  }
  response.set_content(shopPage(shopId, venderId), "text/html;charset=utf-8");
}

void SandboxPlatform::answerUserInfo(const httplib::Request& request, httplib::Response& response) {
  const std::string pin = pinInCookie(request.get_header_value("Cookie"));
  std::optional<std::string> nickname;
  {
    std::lock_guard lock(mutex_);
    // An unknown pin and an account whose login has expired both leave the nickname unset, so both
    // get the "not login" answer.
    if (const auto it = accounts_.find(pin); it != accounts_.end()) nickname = it->second.nickname;
  }
  answerJsonp(response, userInfoAnswer(nickname), false);
}

void SandboxPlatform::rememberJoin(const std::string& shopId, const std::string& pin) {
  std::lock_guard lock(mutex_);
  // With the setting off, nothing is kept or counted, and the same account can join the same shop
  // again with the same success.
  if (!joinsMakeMembers_) return;
  for (PlatformShop& shop : shops_) {
    if (shop.shopId == shopId) shop.members.insert(pin);
  }
  ++joinsMade_;
}

// Gives a copy, so the caller can walk members and rules without the lock. A shop without a vendor
// id equals no string, not even an empty one, and is not found here.
std::optional<PlatformShop> SandboxPlatform::shopByVender(const std::string& venderId) const {
  std::lock_guard lock(mutex_);
  for (const PlatformShop& shop : shops_) {
    if (shop.venderId == venderId) return shop;
  }
  return std::nullopt;
}

// The shop is looked up before functionId is considered, so an unknown vendor gets the "400"
// answer whatever was asked; the 404 at the end is for a known shop and another functionId.
void SandboxPlatform::answerClientAction(const httplib::Request& request, httplib::Response& response) {
  const std::string callback = request.get_param_value("jsonp");
  // Parsing is told not to throw: a missing or broken body gives a discarded value, which is no
  // object, and the vendor id stays empty.
  const Json body = Json::parse(request.get_param_value("body"), nullptr, false);
  const std::string venderId = body.is_object() && body.contains("venderId") ? body["venderId"].get<std::string>() : "";
  const auto shop = shopByVender(venderId);
  const std::string functionId = request.get_param_value("functionId");
  if (!shop) {
    answerJsonp(response, callback + "(" + joinAnswer("400", "店铺不存在").dump() + ");", false);
    return;
  }
  if (functionId == "getShopOpenCardInfo") {
    const std::string pin = pinInCookie(request.get_header_value("Cookie"));
    bool member = false;
    for (const std::string& memberPin : shop->members) member = member || text::percentDecodeUtf8(memberPin) == pin;
    answerJsonp(response, callback + "(" + offerAnswer(*shop, member).dump() + ");", true);
    return;
  }
  if (functionId == "bindWithVender") {
    const std::string pin = pinInCookie(request.get_header_value("Cookie"));
    // Later steps override earlier ones: the shop's own answer, then "210" for a refused pin, then
    // "211" for a member. A pin in both sets therefore gets "211". Only when all three leave null
    // does the join succeed.
    Json answer = shop->joinAnswer;
    for (const std::string& refused : shop->refusedPins) {
      if (text::percentDecodeUtf8(refused) == pin) answer = joinAnswer("210", "活动太火爆，请稍后再试");
    }
    for (const std::string& memberPin : shop->members) {
      if (text::percentDecodeUtf8(memberPin) == pin) answer = joinAnswer("211", "您已经是本店会员");
    }
    if (answer.is_null()) {
      Json firstRule = Json::object();  // the gift is the first bean rule's
      // With a coupon rule followed by a 20-bean rule the coupon is skipped and the gift is "20";
      // with no bean rule firstRule stays empty and the gift is "0".
      for (const Json& rule : shop->rules.is_array() ? shop->rules : Json::array()) {
        if (rule.value("prizeName", "").find("京豆") != std::string::npos) {
          firstRule = rule;
          break;
        }
      }
      answer = {{"success", true},
                {"busiCode", "0"},
                {"message", "加入店铺会员成功"},
                {"result",
                 {{"giftInfo",
                   {{"giftList", Json::array({{{"prizeTypeName", "京豆"},
                                               {"discount", firstRule.value("discountString", "0")},
                                               {"quantity", 1}}})}}}}}};
      // Reached only by the built-in success. While joins make members, the next offer query then
      // shows openCardStatus 1 and a second join gets "211".
      rememberJoin(shop->shopId, pin);
    }
    answerJsonp(response, callback + "(" + answer.dump() + ");", false);
    return;
  }
  response.status = 404;
}

}  // namespace morvane::sandbox
