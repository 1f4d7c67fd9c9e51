#include "platform/account_check.h"

namespace morvane::platform {

// The platform client is not built yet: no account is checked.
std::vector<Account> iscookie(run::RunContext&) { return {}; }

}  // namespace morvane::platform
