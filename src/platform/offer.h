// The shop's vendor id, the membership offer query, and the decision over
// what the card says. The calls keep no state between requests; the
// decision is pure.
#pragma once

#include <optional>
#include <string>

#include "net/http_client.h"
#include "platform/client.h"
#include "text/json.h"

namespace morvane::platform {

// No joining gift comes near this many beans.
inline constexpr long long kMaxGiftBeans = 1'000'000;

// What the card says that the decision reads: the account's membership
// status and the gift rules, as given.
struct Card {
  text::Json openCardStatus;
  text::Json interestsRuleList;
};

struct CardAnswer {
  bool answered = false;                // the platform answered at all
  std::optional<std::string> cardName;  // once the answer shows the card's name (printable)
  std::optional<Card> card;             // when the whole card could be read
  std::string failure;                  // why not, as a console line
};

enum class OfferVerdict {
  NoGifts,         // an empty gift list
  NoBeanGift,      // no list, or no gift gives beans
  BelowThreshold,  // the first bean gift is below the threshold
  RecordOnly,      // onlyRecord: recorded, never joined
  AlreadyMember,   // reaches the threshold, but the account is a member already
  NotAnActivity,   // reaches the threshold, but the id is no real activity (10 or below)
  Join,            // reaches the threshold: join through activityId (above 10)
};

// Activity ids above this are real activities; 0, 1 and 2 are the codes of
// the offer pair, and the ids between them and below zero mean nothing.
inline constexpr long long kLastActivityCode = 10;

struct OfferDecision {
  OfferVerdict verdict = OfferVerdict::NoGifts;
  long long activityId = 0;       // of the first bean gift, when there is one
  long long beans = 0;            // its beans
  bool reachesThreshold = false;  // beans >= the threshold
  bool operator==(const OfferDecision&) const = default;
};

// The shop page's vendor id, or nullopt with `error` set.
std::optional<std::string> getVenderId(const PlatformClient& client, const std::string& shopId,
                                       const net::Headers& headers, std::string& error);

// Queries the offer with `headers` (the querying account's cookie).
CardAnswer getShopOpenCardInfo(const PlatformClient& client, const std::string& venderId, const net::Headers& headers);

// The decision over the card: the first gift whose prize name holds "京豆"
// counts. nullopt, with the console line in `error`, for a rule list that
// cannot be read (a rule without a prize name before the bean gift, a bean
// count that is no whole number from 0 to kMaxGiftBeans, an activity id that
// is no whole number a 64-bit signed number holds).
std::optional<OfferDecision> decideOffer(const Card& card, long long threshold, bool onlyRecord, std::string& error);

// True when the decision passes the shop on to the next account in
// single-account mode, which then queries again: the account is a member
// already, or the activity id is the member code 1 itself. Every other
// decision without a join ends the shop's turns.
bool passesToNextAccount(const OfferDecision& decision);

// The shop's join address and the card's cancel address.
std::string joinAddress(const Endpoints& endpoints, const std::string& shopId);
std::string cancelAddress(const Endpoints& endpoints, const std::string& venderId);

}  // namespace morvane::platform
