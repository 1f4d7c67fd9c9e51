// The platform's answers: the JSONP cutters, and the bytes as the answer of
// the account check, the offer query (with its decision and record files)
// and the join.
#include "fuzz_world.h"
#include "platform/account_check.h"
#include "platform/join.h"
#include "platform/jsonp.h"
#include "run/offer_turn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  fuzz::World& world = fuzz::world();
  world.reset();
  const std::string_view bytes = fuzz::bytesOf(data, size);
  platform::cutMembershipJson(bytes);
  platform::cutUserInfoJson(bytes);

  const std::string answer(bytes);
  world.http.answerAll(answer);
  world.settings.onlyRecord = (size % 2 == 0) ? settings::Flag::True : settings::Flag::False;
  world.settings.record = settings::Flag::True;
  platform::getUserInfo(world.client, "pt_key=AAJk;pt_pin=jd_a;");
  run::queryOffer(world.context, "7001", {{"Cookie", "pt_key=AAJk;pt_pin=jd_a;"}}, "5001", "甲",
                  static_cast<int>(size % 3) + 1);
  platform::getResult(world.console, answer, "甲", 1);
  return 0;
}
