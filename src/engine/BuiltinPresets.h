#pragma once
// The encoder presets built into the engine, found by name without regard to case.
#include <span>
#include <string>

namespace quadrel {

struct BuiltinPreset {
  const char* name;  // "libx264-default"
  const char* text;  // lines of key "=" value
};

const BuiltinPreset* FindBuiltinPreset(const std::string& name);
std::span<const BuiltinPreset> BuiltinPresets();

}  // namespace quadrel
