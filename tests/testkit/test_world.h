// The sandbox's platform and push services as the tests use them: each with
// the test kit's WireTap (every request recorded, faults on chosen answers),
// and the platform with the settings only tests use (answers replaced by raw
// text, shop pages that show no vendor id for a while).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "push/service_addresses.h"
#include "sandbox/platform.h"
#include "sandbox/push_services.h"
#include "testkit/wire_tap.h"

namespace morvane::testkit {

class TestPlatform : public sandbox::SandboxPlatform {
 public:
  explicit TestPlatform(const sandbox::ServerCertificate& certificate = sandbox::throwawayAuthority().trusted);

  WireTap& tap() { return tap_; }
  // Recorded requests to the API host with this functionId, in order.
  std::vector<RecordedRequest> calls(const std::string& functionId) const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;

  // The offer or join answers for shops of this vendor id are `text`, as it
  // stands (the offer's gzip-compressed, as the platform sends it).
  void setRawOfferAnswer(const std::string& venderId, const std::string& text);
  void setRawJoinAnswer(const std::string& venderId, const std::string& text);
  // The next `pages` shop pages of `shopId` show no vendor id.
  void hideVenderId(const std::string& shopId, int pages);

 private:
  void rewrite(const httplib::Request& request, httplib::Response& response);

  std::mutex mutex_;
  std::map<std::string, std::string> rawOffers_;  // by vendor id; guarded by mutex_
  std::map<std::string, std::string> rawJoins_;   // by vendor id; guarded by mutex_
  std::map<std::string, int> hiddenPages_;        // by shop id; guarded by mutex_
  // Last, so that it goes first: its going waits for the connections that
  // may still call rewrite().
  WireTap tap_;
};

class TestPushServices : public sandbox::SandboxPushServices {
 public:
  explicit TestPushServices(const sandbox::ServerCertificate& certificate = sandbox::throwawayAuthority().trusted);
  WireTap& tap() { return tap_; }
  // Every channel's base address pointed here, as the program reads them.
  push::ServiceAddresses pushServices() const;

 private:
  WireTap tap_;
};

}  // namespace morvane::testkit
