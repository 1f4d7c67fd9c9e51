// shopid.txt and the published list: split into entries both ways and
// de-duplicated; every entry must lie inside the text.
#include <cstdlib>

#include "fuzz_world.h"
#include "run/shop_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  const std::string text(fuzz::bytesOf(data, size));
  for (run::ShopList list : {run::ShopList::fromLines(text), run::ShopList::fromLineFeeds(text)}) {
    const std::size_t before = list.size();
    list.removeDuplicates();
    if (list.size() > before || (before > 0 && list.size() == 0)) std::abort();
    std::size_t total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) total += list[i].size();
    if (total > text.size()) std::abort();
  }
  return 0;
}
