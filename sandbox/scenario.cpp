/*
 * Turns JSON text into a checked Scenario and hands the result to a sandbox platform. readScenario
 * loads the file and passes its text to parseScenario, which walks the document through small
 * functions sharing one Reader. Each of them extends the place string it was given, so an error
 * deep in a shop still names its full path. The first problem throws ScenarioError, so a caller
 * gets a whole scenario or none. play and cookiesOf check nothing again and rely on what parsing
 * has established.
 */
#include "sandbox/scenario.h"

#include <set>

#include "settings/version.h"
#include "sys/files.h"
#include "text/json_depth.h"

namespace morvane::sandbox {
namespace {

// Far above any scenario a person writes.
constexpr std::uintmax_t kMaxScenarioBytes = std::uintmax_t{64} << 20;

// Reads one value of the document, naming its place in every error.
class Reader {
 public:
  explicit Reader(std::string name) : name_(std::move(name)) {}

  // Never returns, so callers go on after a failed check without an else and may take the value as
  // valid.
  [[noreturn]] void fail(const std::string& place, const std::string& problem) const {
    throw ScenarioError(name_ + ": " + (place.empty() ? "top level" : place) + ": " + problem);
  }

  // Refuses members outside `allowed`, so a misspelt optional name is an error instead of being
  // silently ignored. Returns the same reference it was given, which must outlive its use.
  // Required members are left for the caller to check.
  const Json& object(const Json& value, const std::string& place, std::initializer_list<const char*> allowed) const {
    if (!value.is_object()) fail(place, "must be an object");
    for (const auto& [key, member] : value.items()) {
      bool known = false;
      for (const char* name : allowed) known = known || key == name;
      if (!known) fail(place, "unknown member \"" + key + "\"");
    }
    return value;
  }

  const Json& array(const Json& value, const std::string& place) const {
    if (!value.is_array()) fail(place, "must be a list");
    return value;
  }

  std::string text(const Json& value, const std::string& place) const {
    if (!value.is_string() || value.get<std::string>().empty()) fail(place, "must be a non-empty text");
    return value.get<std::string>();
  }

  long long whole(const Json& value, const std::string& place, long long least, long long most) const {
    // The type is tested first, so get isn't reached for a text or a fraction; 5.0 is refused too.
    // An unsigned value too big for long long turns negative (18446744073709551615 becomes -1) and
    // so falls below the `least` of 0 or 1 that callers pass.
    if (!value.is_number_integer() || value.get<long long>() < least || value.get<long long>() > most) {
      fail(place, "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value.get<long long>();
  }

  // A pin goes into a cookie as it is: no separator of cookies or accounts.
  std::string pin(const Json& value, const std::string& place) const {
    std::string pin = text(value, place);
    for (const char c : pin) {
      // Without the cast, the bytes of non-ASCII UTF-8 could be negative where char is signed, and
      // would be refused as controls.
      if (static_cast<unsigned char>(c) <= ' ' || c == ';' || c == '&' || c == '=' || c == ',' || c == 0x7f) {
        fail(place, "a pin may hold no spaces, controls or any of ; & = ,");
      }
    }
    return pin;
  }

  // An id that the program writes into files and addresses: one line.
  std::string id(const Json& value, const std::string& place) const {
    std::string id = text(value, place);
    for (const char c : id) {
      if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) fail(place, "may hold no control characters");
    }
    return id;
  }

 private:
  std::string name_;
};

std::string at(const std::string& place, std::size_t index) { return place + "[" + std::to_string(index) + "]"; }

// The account is either live with a nickname or expired without one; an empty nickname in the
// result marks the expired case.
PlatformAccount readAccount(const Reader& reader, const Json& value, const std::string& place) {
  reader.object(value, place, {"pin", "nickname", "expired"});
  if (!value.contains("pin")) reader.fail(place, "needs a \"pin\"");
  PlatformAccount account{reader.pin(value["pin"], place + ".pin"), std::nullopt};
  // Comparing a non-boolean with true gives false, so this is harmless before the type check that
  // follows.
  const bool expired = value.contains("expired") && value["expired"] == true;
  if (value.contains("expired") && !value["expired"].is_boolean())
    reader.fail(place + ".expired", "must be true or false");
  // Equal means both or neither were given. "expired": false beside a nickname passes; "expired":
  // false alone fails.
  if (expired == value.contains("nickname")) reader.fail(place, "needs either a \"nickname\" or \"expired\": true");
  if (!expired) account.nickname = reader.text(value["nickname"], place + ".nickname");
  return account;
}

// Builds one rule from a gift that is either beans or a coupon. `defaultActivity` serves only
// beans that name no activity of their own.
Json readGift(const Reader& reader, const Json& value, const std::string& place, long long defaultActivity) {
  reader.object(value, place, {"beans", "activityId", "coupon"});
  // Equal when both are present or both missing, and either way the kind of gift would be unclear.
  if (value.contains("beans") == value.contains("coupon")) {
    reader.fail(place, "needs either \"beans\" or \"coupon\"");
  }
  if (value.contains("coupon")) {
    if (value.contains("activityId")) reader.fail(place, "a coupon takes no \"activityId\"");
    Json coupon = couponRule();
    coupon["prizeName"] = reader.text(value["coupon"], place + ".coupon");
    return coupon;
  }
  const long long beans = reader.whole(value["beans"], place + ".beans", 0, 1000000);
  const long long activity = value.contains("activityId")
                                 ? reader.whole(value["activityId"], place + ".activityId", 1, 999999999999)
                                 : defaultActivity;
  return beanRule(beans, activity);
}

// A pin listed twice is merged without an error, and pins that belong to no account in the
// scenario are accepted.
std::set<std::string> readPins(const Reader& reader, const Json& value, const std::string& place) {
  std::set<std::string> pins;
  std::size_t index = 0;
  for (const Json& pin : reader.array(value, place)) pins.insert(reader.pin(pin, at(place, index++)));
  return pins;
}

// `number` is the shop's index from 0 and gives its gifts their default activity: shops[3] gets
// 900004. Gifts in one shop that leave out activityId therefore share one.
PlatformShop readShop(const Reader& reader, const Json& value, const std::string& place, std::size_t number) {
  reader.object(value, place, {"shopId", "venderId", "cardName", "gifts", "members", "refused"});
  if (!value.contains("shopId")) reader.fail(place, "needs a \"shopId\"");
  // null has to be written out, so that a forgotten venderId isn't taken for a shop that shows
  // none.
  if (!value.contains("venderId")) reader.fail(place, "needs a \"venderId\" (null: the shop page shows none)");
  PlatformShop shop;
  shop.shopId = reader.id(value["shopId"], place + ".shopId");
  if (!value["venderId"].is_null()) {
    shop.venderId = reader.text(value["venderId"], place + ".venderId");
    // text() has already refused an empty value, so finding nothing here means digits throughout.
    if (shop.venderId->find_first_not_of("0123456789") != std::string::npos) {
      reader.fail(place + ".venderId", "must be digits (or null)");
    }
  }
  if (value.contains("cardName")) shop.cardName = reader.id(value["cardName"], place + ".cardName");
  if (value.contains("gifts")) {
    const Json& gifts = reader.array(value["gifts"], place + ".gifts");
    for (std::size_t i = 0; i < gifts.size(); ++i) {
      shop.rules.push_back(
          readGift(reader, gifts[i], at(place + ".gifts", i), 900001 + static_cast<long long>(number)));
    }
  }
  if (value.contains("members")) shop.members = readPins(reader, value["members"], place + ".members");
  if (value.contains("refused")) shop.refusedPins = readPins(reader, value["refused"], place + ".refused");
  return shop;
}

// Line and column of a byte offset (1-based, as the parser counts).
std::string lineAndColumn(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Scenario parseScenario(const std::string& text, const std::string& name) {
  const Reader reader(name);
  // Checked on the raw text, before a document of that depth is built.
  if (!text::jsonNestingWithin(text)) reader.fail("", "nested too deeply");
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& error) {
    // The parser's own message after its "[json.exception...] parse error at line.., column..: " prefix.
    std::string what = error.what();
    // Searching from "parse error" skips the bracketed prefix, whose name has an underscore
    // instead. If the pattern isn't found, the whole message is kept.
    const auto colon = what.find(": ", what.find("parse error"));
    what = colon == std::string::npos ? what : what.substr(colon + 2);
    throw ScenarioError(name + ": " + lineAndColumn(text, error.byte) + ": not JSON: " + what);
  }
  reader.object(document, "", {"accounts", "shops", "notice", "publishedList"});
  Scenario scenario;
  if (!document.contains("accounts") || !document.contains("shops")) {
    reader.fail("", "needs \"accounts\" and \"shops\"");
  }
  std::set<std::string> pins;
  const Json& accounts = reader.array(document["accounts"], "accounts");
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    scenario.accounts.push_back(readAccount(reader, accounts[i], at("accounts", i)));
    // Pins must differ between accounts. The account is stored before this check, but a throw
    // discards the whole scenario.
    if (!pins.insert(scenario.accounts.back().pin).second) reader.fail(at("accounts", i) + ".pin", "given twice");
  }
  // An empty shops list, by contrast, is accepted.
  if (scenario.accounts.empty()) reader.fail("accounts", "needs at least one account");
  std::set<std::string> shopIds;
  std::set<std::string> venderIds;
  const Json& shops = reader.array(document["shops"], "shops");
  for (std::size_t i = 0; i < shops.size(); ++i) {
    scenario.shops.push_back(readShop(reader, shops[i], at("shops", i), i));
    const PlatformShop& shop = scenario.shops.back();
    if (!shopIds.insert(shop.shopId).second) reader.fail(at("shops", i) + ".shopId", "given twice");
    // Only shops with a venderId are compared, so several may have null.
    if (shop.venderId && !venderIds.insert(*shop.venderId).second) {
      reader.fail(at("shops", i) + ".venderId", "given twice");
    }
  }
  if (document.contains("notice")) {
    // A copy, because the version may be added below and the Reader returns a const reference.
    Json notice = reader.object(document["notice"], "notice",
                                {"isEnable", "version", "info", "readme1", "readme2", "readme3", "m", "footer", "s"});
    // Left out, the version is the program's own: the notice then tells of
    // no newer one.
    if (!notice.contains("version")) notice["version"] = settings::kVersion;
    scenario.notice = notice.dump();
  } else {
    scenario.notice = noticeWith();
  }
  // An empty list given here stays empty; only leaving the member out publishes every shop, in
  // document order. Entries aren't matched against the shops, so the list may name one the
  // scenario lacks.
  if (document.contains("publishedList")) {
    const Json& list = reader.array(document["publishedList"], "publishedList");
    for (std::size_t i = 0; i < list.size(); ++i)
      scenario.publishedList.push_back(reader.id(list[i], at("publishedList", i)));
  } else {
    for (const PlatformShop& shop : scenario.shops) scenario.publishedList.push_back(shop.shopId);
  }
  return scenario;
}

Scenario readScenario(const std::filesystem::path& file) {
  std::string error;
  sys::ReadFault fault = sys::ReadFault::None;
  const auto text = sys::readFile(sys::utf8FromPath(file), error, kMaxScenarioBytes, &fault);
  // The particular faults come before the general one, since a missing text alone wouldn't say
  // why.
  if (fault == sys::ReadFault::NotRegularFile) throw ScenarioError(file.string() + ": is not a regular file");
  if (fault == sys::ReadFault::TooLarge) throw ScenarioError(file.string() + ": is larger than a scenario can be");
  if (!text) throw ScenarioError(file.string() + ": cannot be read");
  return parseScenario(*text, file.string());
}

void play(const Scenario& scenario, SandboxPlatform& platform) {
  for (const PlatformAccount& account : scenario.accounts) platform.addAccount(account);
  for (const PlatformShop& shop : scenario.shops) platform.addShop(shop);
  platform.setNotice(scenario.notice);
  std::string list;
  // Every line ends in a newline, the last included; an empty list gives an empty text.
  for (const std::string& line : scenario.publishedList) list += line + "\n";
  platform.setShopList(list);
}

std::string cookiesOf(const Scenario& scenario) {
  std::string cookies;
  for (const PlatformAccount& account : scenario.accounts) {
    // The separator goes in only once something is there, so none leads or trails. Expired
    // accounts are included. Pins can't contain "&", so they never split an entry.
    cookies += (cookies.empty() ? "" : "&") + account.cookie();
  }
  return cookies;
}

}  // namespace morvane::sandbox
