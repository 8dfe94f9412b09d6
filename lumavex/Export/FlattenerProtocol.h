#pragma once

#include <string_view>

/// What the modernizer and its flattening service say to each other over Konvey.
namespace lumavex::flattener {

inline constexpr std::string_view serviceName = "ModernizerKonvey";

/// {request: flattenRequest, source: path, destination: path} → {status, description}.
inline constexpr std::string_view requestKey = "request";
inline constexpr std::string_view flattenRequest = "flattenMovieAtURL:destinationURL:withReply:";
inline constexpr std::string_view sourceKey = "source";
inline constexpr std::string_view destinationKey = "destination";
inline constexpr std::string_view statusKey = "status";
inline constexpr std::string_view descriptionKey = "description";

/// The status of a movie that refers to something outside the allowed files.
inline constexpr int referenceRefused = -2149;

} // namespace lumavex::flattener
