#include "run/shop_walk.h"

namespace morvane::run {

// Not built yet: the walk visits no shop.
void OpenVipCrad(RunContext&, std::size_t, std::size_t, const ShopList&, const std::vector<platform::Account>&, int) {}

// Not built yet: no progress line.
void progress_bar(RunContext&, std::size_t, std::size_t, int, std::size_t) {}

}  // namespace morvane::run
