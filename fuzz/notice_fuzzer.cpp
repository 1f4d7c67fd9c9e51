// The maker's notice: the bytes as the notice document, and as the
// published shop list.
#include "console/exit_request.h"
#include "fuzz_world.h"
#include "run/makers_notice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  fuzz::World& world = fuzz::world();
  world.reset();
  world.http.answerAll(std::string(fuzz::bytesOf(data, size)));
  try {
    run::isUpdate(world.context);
  } catch (const console::ExitRequest&) {
  }
  try {
    run::getRemoteShopid(world.context).removeDuplicates();
  } catch (const console::ExitRequest&) {
  }
  return 0;
}
