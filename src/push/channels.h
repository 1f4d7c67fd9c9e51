// The push channels. Each sends one title and text, reports its outcome on
// the console only, never prints or stores a token, key or secret, and never
// stops the run. Main thread.
#pragma once

#include <string>

#include "run/run_context.h"

namespace morvane::push {

void telegram_bot(run::RunContext& context, const std::string& title, const std::string& content);
void pushplus_bot(run::RunContext& context, const std::string& title, const std::string& content);
void bark_push(run::RunContext& context, const std::string& title, const std::string& content);
void wecom_app(run::RunContext& context, const std::string& title, const std::string& content);

}  // namespace morvane::push
