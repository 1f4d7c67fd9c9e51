#include "push/dispatch.h"

namespace morvane::push {

// Not built yet: no channel is called.
void send(run::RunContext&, const std::string&, const std::string&) {}

}  // namespace morvane::push
