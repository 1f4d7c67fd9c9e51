// The offer step of an account's turn at a shop: the query, the pause after
// its answer, the decision, the record files and the console lines. Called by
// the walk from both workers and concurrent tasks.
#pragma once

#include <optional>
#include <string>

#include "net/http_client.h"
#include "platform/offer.h"
#include "run/run_context.h"

namespace morvane::run {

struct OfferOutcome {
  std::optional<platform::OfferDecision> decision;
  // Set when the query failed before its decision; the caller prints it. A
  // fault inside the decision is printed here and leaves both empty.
  std::string failure;
};

// Queries the offer with `headers` (the querying account's cookie) on behalf
// of account `accountNumber` named `userName`, decides, writes the record
// files and prints what the decision says.
OfferOutcome queryOffer(RunContext& context, const std::string& venderId, const net::Headers& headers,
                        const std::string& shopId, const std::string& userName, int accountNumber);

}  // namespace morvane::run
