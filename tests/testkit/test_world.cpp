#include "testkit/test_world.h"

#include "testkit/environment_map.h"

#include <nlohmann/json.hpp>

namespace morvane::testkit {

TestPlatform::TestPlatform(const sandbox::ServerCertificate& certificate)
    : sandbox::SandboxPlatform(certificate), tap_(server()) {
  tap_.setRewriter(
      [this](const httplib::Request& request, httplib::Response& response) { rewrite(request, response); });
}

std::vector<RecordedRequest> TestPlatform::calls(const std::string& functionId) const {
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& request : tap_.requests()) {
    // The id must be followed by "&", so asking for "bind" does not find
    // "functionId=bindWithVender&".
    if (request.path == "/client.action" &&
        request.rawQuery.find("functionId=" + functionId + "&") != std::string::npos) {
      found.push_back(request);
    }
  }
  return found;
}

std::vector<RecordedRequest> TestPlatform::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& request : tap_.requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

void TestPlatform::setRawOfferAnswer(const std::string& venderId, const std::string& text) {
  std::lock_guard lock(mutex_);
  rawOffers_[venderId] = text;
}

void TestPlatform::setRawJoinAnswer(const std::string& venderId, const std::string& text) {
  std::lock_guard lock(mutex_);
  rawJoins_[venderId] = text;
}

void TestPlatform::hideVenderId(const std::string& shopId, int pages) {
  std::lock_guard lock(mutex_);
  hiddenPages_[shopId] = pages;
}

void TestPlatform::rewrite(const httplib::Request& request, httplib::Response& response) {
  std::lock_guard lock(mutex_);
  if (request.path == "/") {
    auto hidden = hiddenPages_.find(request.get_param_value("shopId"));
    if (hidden == hiddenPages_.end() || hidden->second <= 0) return;
    // Set to 2, the count takes the id from the next two pages and leaves the third whole. A page
    // without a venderId line uses up one count too.
    --hidden->second;
    const auto line = response.body.find("  venderId: '");
    if (line != std::string::npos) response.body.erase(line, response.body.find('\n', line) + 1 - line);
    return;
  }
  if (request.path != "/client.action") return;
  // The last argument turns exceptions off: a body that is not JSON gives a discarded value, which
  // is no object, and the answer stays as it was.
  const auto body = nlohmann::json::parse(request.get_param_value("body"), nullptr, false);
  if (!body.is_object() || !body.contains("venderId") || !body["venderId"].is_string()) return;
  const std::string venderId = body["venderId"].get<std::string>();
  const std::string functionId = request.get_param_value("functionId");
  const auto& raw = functionId == "getShopOpenCardInfo" ? rawOffers_ : rawJoins_;
  const auto found = raw.find(venderId);
  // rawJoins_ was picked for every function but the offer, so the name is checked here to leave
  // other calls for the same vendor id alone.
  if (found == raw.end() || (functionId != "getShopOpenCardInfo" && functionId != "bindWithVender")) return;
  // Headers are a multimap, so the handler's encoding and type would otherwise stay and describe a
  // body that has been replaced.
  response.headers.erase("Content-Encoding");
  response.headers.erase("Content-Type");
  sandbox::answerJsonp(response, found->second, functionId == "getShopOpenCardInfo");
}

TestPushServices::TestPushServices(const sandbox::ServerCertificate& certificate)
    : sandbox::SandboxPushServices(certificate), tap_(server()) {}

push::ServiceAddresses TestPushServices::pushServices() const {
  const std::map<std::string, std::string> variables = environment();
  return push::ServiceAddresses(environmentOf(variables));
}

}  // namespace morvane::testkit
