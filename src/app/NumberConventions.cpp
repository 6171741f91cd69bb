/*
 * Resets only the numeric category of the C library's locale to "C", leaving every other category
 * as the environment set it.
 */
#include "app/NumberConventions.h"

#include <clocale>

namespace quadrel {

void UseCNumberConventions() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace quadrel
