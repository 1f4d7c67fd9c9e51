// The platform, played on loopback HTTPS from a small scenario: accounts
// (nickname, or expired), shops (vendor id, card, rule list, members, join
// answer). Answers are realistic JSONP with members around the ones the
// program reads; offer answers come gzip-compressed, shop pages br-compressed.
// The scenario may change while the server runs.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/endpoints.h"
#include "sandbox/https_server.h"

namespace morvane::sandbox {

using Json = nlohmann::json;

struct PlatformAccount {
  std::string pin;                      // as it stands in the cookie
  std::optional<std::string> nickname;  // nullopt: the login has expired
  std::string cookie() const { return "pt_key=AAJ" + pin + "key;pt_pin=" + pin + ";"; }
};

struct PlatformShop {
  std::string shopId;
  std::optional<std::string> venderId;  // nullopt: the page has none
  std::string cardName = "测试旗舰店";
  Json rules = Json::array();         // interestsRuleList as given
  std::set<std::string> members;      // pins that are members already
  Json joinAnswer;                    // null: a successful join with the first bean rule's beans
  std::set<std::string> refusedPins;  // their joins are answered busiCode "210"
};

// A shop with its vendor id and the defaults for everything else.
PlatformShop shopWith(const std::string& shopId, const std::optional<std::string>& venderId);

// A notice that lets the run go on, with the given members replaced.
std::string noticeWith(const Json& changes = Json::object());

// A rule giving `beans` beans through activity `activityId`.
Json beanRule(long long beans, long long activityId);
// A coupon rule (no beans).
Json couponRule();
// A join answer with the given busiCode and message and no gifts.
Json joinAnswer(const std::string& busiCode, const std::string& message);

// The platform's answers as the server sends them (before compression):
// the shop page, with its vendor id when it has one; the user-info call's
// JSONP for a valid login with this nickname, or for an expired one
// (nullopt); the offer query's JSON for `shop` and an account that is or is
// not a member.
std::string shopPage(const std::string& shopId, const std::optional<std::string>& venderId);
std::string userInfoAnswer(const std::optional<std::string>& nickname);
Json offerAnswer(const PlatformShop& shop, bool member);

// Answers with a JSONP text as the platform does (gzip-compressed when asked).
void answerJsonp(httplib::Response& response, const std::string& text, bool gzip);

class SandboxPlatform {
 public:
  // Served with the given certificate (the authority's trusted one unless
  // a bad one is wanted).
  explicit SandboxPlatform(const ServerCertificate& certificate = throwawayAuthority().trusted);

  void addAccount(const PlatformAccount& account);
  // The maker's notice (a run-anyway notice with footer "—— Morvane" until
  // set) and shop list (nullopt: the list answers nothing, the connection is
  // cut).
  void setNotice(const std::string& text);
  void setShopList(const std::optional<std::string>& text);
  std::string noticeUrl() const { return server_.baseUrl() + "/publish/notice.json"; }
  std::string shopListUrl() const { return server_.baseUrl() + "/publish/shopid.txt"; }
  void addShop(const PlatformShop& shop);
  // Adds `count` shops, each giving `beans` beans: shop ids 101, 102 and on,
  // vendor ids 201 and on. Returns their ids as shopid.txt lines (no final
  // line break).
  std::string addBeanShops(int count, long long beans = 20);
  // Every endpoint role on this server.
  platform::Endpoints endpoints() const;
  // The environment a run of the real program needs to use this platform:
  // the endpoint overrides and the throwaway authority as its trust store.
  std::map<std::string, std::string> environment() const;
  HttpsServer& server() { return server_; }
  const HttpsServer& server() const { return server_; }

  // While set, a successful join makes the account a member of the shop, as
  // the real platform does: its offer then says so, and a second join is
  // refused.
  void setJoinsMakeMembers(bool remember);
  // The joins that made a member while that was set.
  std::size_t joinsMade() const;

 private:
  void answerShopPage(const httplib::Request& request, httplib::Response& response);
  void answerUserInfo(const httplib::Request& request, httplib::Response& response);
  void answerClientAction(const httplib::Request& request, httplib::Response& response);
  std::optional<PlatformShop> shopByVender(const std::string& venderId) const;
  void rememberJoin(const std::string& shopId, const std::string& pin);

  mutable std::mutex mutex_;
  std::map<std::string, PlatformAccount> accounts_;  // by pin; guarded by mutex_
  std::vector<PlatformShop> shops_;                  // guarded by mutex_
  std::string notice_;                               // guarded by mutex_
  std::optional<std::string> shopList_ = "";         // guarded by mutex_
  bool joinsMakeMembers_ = false;                    // guarded by mutex_
  std::size_t joinsMade_ = 0;                        // guarded by mutex_
  HttpsServer server_;
};

}  // namespace morvane::sandbox
