#pragma once

#include <string_view>

namespace lumavex {

/// The keys of the Konvey messages between the library and LumavexServer.
namespace handshake {

inline constexpr std::string_view serviceName = "LumavexServer";

// The start request.
inline constexpr std::string_view startServer = "LUMAVEX_START_SERVER";
inline constexpr std::string_view delegatePort = "LUMAVEX_CLIENT_DELEGATE_PORT";
inline constexpr std::string_view notificationPort = "LUMAVEX_CLIENT_NOTIFICATION_PORT";
/// A memory entry of 32 bits: the last proxy that any server of this client has given out.
/// It outlives the server, so that the next one never repeats an identifier.
inline constexpr std::string_view proxyCounter = "LUMAVEX_CLIENT_PROXY_COUNTER";

// Its reply.
inline constexpr std::string_view serverPort = "LUMAVEX_SERVER_MACH_PORT";

// One-way messages.
inline constexpr std::string_view boost = "LUMAVEX_INIT_BOOST";
inline constexpr std::string_view beginTransaction = "LUMAVEX_BEGIN_TRANSACTION";
inline constexpr std::string_view endTransaction = "LUMAVEX_END_TRANSACTION";

} // namespace handshake

} // namespace lumavex
