#pragma once
// Reading option values stored as text: the catalogue's number rule, the same one the
// settings dialog checks them with.
#include "catalogue/NumberRule.h"
