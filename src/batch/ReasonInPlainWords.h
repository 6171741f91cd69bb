#pragma once
#include <string>

namespace quadrel {

// The engine's reason for a failure in the user's words: what went wrong and
// what to do. A text it does not know comes back unchanged.
std::string ReasonInPlainWords(const std::string& engineText);

}  // namespace quadrel
