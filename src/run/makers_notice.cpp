#include "run/makers_notice.h"

namespace morvane::run {

// Not built yet: no notice is fetched.
void isUpdate(RunContext&) {}

// Not built yet: an empty list text, which holds one empty entry.
ShopList getRemoteShopid(RunContext&) { return ShopList::fromLines(""); }

}  // namespace morvane::run
