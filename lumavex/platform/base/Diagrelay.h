#pragma once

#include <lumavex/platform/base/Subscription.h>

#include <optional>
#include <string>
#include <vector>

namespace lumavex {

/// Every key of a diagnostic report starts with this.
inline constexpr std::string_view DiagrelayKeyPrefix = "org.lumavex.diagrelay.";

/// One diagnostic report: a domain, a level from 0 (most severe) to 7 (debugging), and its keys
/// and values in order.
struct DiagrelayReport {
    std::string domain;
    int level = 0;
    std::vector<std::pair<std::string, std::string>> values;
};

/// Sends a report of the keys that have a value (the others are left out) to the system's log,
/// where tools that collect such reports find it by its domain. Any thread may call it.
void diagrelayLogKeysSkippingNulls(
    std::string_view domain, int level, const std::vector<std::pair<std::string, std::optional<std::string>>>& values);

/// Hands the reports to `receiver` instead, for as long as the subscription lives.
Subscription captureDiagrelay(std::function<void(const DiagrelayReport&)> receiver);

} // namespace lumavex
