#pragma once
// The application title: the caption of plain message boxes and of the error
// reporter's boxes. "Varnel Corvexa" at start, then the product title.
#include <string>

namespace quadrel {

inline constexpr const char* kStartTitle = "Varnel Corvexa";

std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

}  // namespace quadrel
