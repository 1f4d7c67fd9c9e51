// The shop's vendor id and the membership offer query with its decision.
// Called by the walk from both workers and concurrent tasks; keeps no state
// between requests.
#pragma once

#include <optional>
#include <string>

#include "net/http_client.h"
#include "run/run_context.h"

namespace morvane::platform {

// (activityId, getBean): 0, 1 and 2 in activityId are codes (no join; member
// already; record-only), values above 10 real activity ids.
// No joining gift comes near this many beans.
inline constexpr long long kMaxGiftBeans = 1'000'000;

struct OfferPair {
  long long activityId = 0;
  long long getBean = 0;
  bool operator==(const OfferPair&) const = default;
};

struct OfferOutcome {
  std::optional<OfferPair> pair;
  // Set when the query failed before its decision; the caller prints it.
  // A failure inside the decision is printed by the query itself and leaves
  // both members empty.
  std::string failure;
};

// The shop page's vendor id, or nullopt with `error` set.
std::optional<std::string> getVenderId(run::RunContext& context, const std::string& shopId, const net::Headers& headers,
                                       std::string& error);

// Queries the offer with `headers` (the querying account's cookie) on behalf
// of account `user_num` named `userName`, writes the record files and
// decides.
OfferOutcome getShopOpenCardInfo(run::RunContext& context, const std::string& venderId, const net::Headers& headers,
                                 const std::string& shopid, const std::string& userName, int user_num);

// The shop's join address and the card's cancel address.
std::string joinAddress(const run::RunContext& context, const std::string& shopId);
std::string cancelAddress(const run::RunContext& context, const std::string& venderId);

}  // namespace morvane::platform
