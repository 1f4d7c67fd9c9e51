// Fixed values the platform client presents: the app's device and
// advertising identifiers (the same in every request and every run) and the
// mail domain of the member e-mail drawn for a join.
#pragma once

namespace morvane::platform {

inline constexpr char kDeviceId[] = "5c3a1f0e9b8d7c6a5f4e3d2c1b0a9f8e7d6c5b4a";
inline constexpr char kAdvertisingId[] = "8E1F2A3B-4C5D-4E6F-9A7B-1C2D3E4F5A6B";
inline constexpr char kMailDomain[] = "qq.com";

}  // namespace morvane::platform
