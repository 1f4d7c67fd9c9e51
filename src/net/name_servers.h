// The name servers a run gives the resolver itself. Where /etc/resolv.conf
// is there, none: the resolver reads it. The Android terminal has none
// there but keeps its own under $PREFIX/etc/resolv.conf, whose name servers
// are then named. Pure but for the reader given; safe from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sys/environment.h"

namespace morvane::net {

// The file's text, or nullopt when it cannot be read.
using TextReader = std::function<std::optional<std::string>(const std::string& path)>;

// The name servers of a resolv.conf text, as libcurl takes them
// ("192.0.2.1,[2001:db8::1]"); empty when it names none.
std::string nameServersIn(std::string_view resolvConf);

// "" where /etc/resolv.conf can be read or no $PREFIX/etc/resolv.conf
// names a server; else that file's name servers.
std::string nameServersFor(const sys::EnvironmentLookup& lookup, const TextReader& read);

// The reader over the file system (files of at most 64 KiB).
std::optional<std::string> readSmallTextFile(const std::string& path);

}  // namespace morvane::net
