#pragma once

#include <string_view>
#include <utility>

namespace lumavex {

/// The user data in which a movie file keeps each annotation, and the annotation's code.
inline constexpr std::pair<std::string_view, std::string_view> annotationsByUserDataType[]
    = {{"©ART", "arts"}, {"©aut", "auth"}, {"©cmt", "cmmt"}, {"©com", "comp"}, {"©cpy", "cprt"}, {"©des", "desc"},
        {"©dir", "dtor"}, {"©fmt", "orif"}, {"©gen", "genr"}, {"©inf", "info"}, {"©nam", "name"}, {"©prd", "prod"},
        {"©prf", "perf"}, {"©src", "oris"}, {"©swr", "soft"}, {"©wrt", "wrtr"}};

} // namespace lumavex
