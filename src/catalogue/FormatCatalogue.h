#pragma once
// The fixed catalogue of output formats: four categories, twenty entries. A
// format code is category index * 100 + the entry's position in its category;
// it names the sections "formatInfo" + code of both INI files.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quadrel {

struct TCatalogueCategory {
  const char* text;
  std::vector<const char*> entries;  // in display order; empty texts are skipped
};

struct TCatalogueEntry {
  int code = 0;
  int category = 0;
  std::string categoryText;
  std::string text;
};

// The categories in display order (index 0..3).
std::span<const TCatalogueCategory> FormatCategories();

// Every non-empty entry in catalogue order.
std::vector<TCatalogueEntry> CatalogueEntries();

inline int FormatCode(int category, int position) { return category * 100 + position; }

// The entry with this code, if the catalogue has one.
std::optional<TCatalogueEntry> FindEntryByCode(int code);
// The entry whose text equals the trimmed text letter for letter.
std::optional<TCatalogueEntry> FindEntryByText(const std::string& text);

// "formatInfo" + code.
std::string FormatSection(int code);
std::string FormatSection(const std::string& code);

}  // namespace quadrel
