#pragma once
// Stand-ins for the screen and the image store: every character is half the font
// height wide, and images are numbered in the order the parser asks for them.

#include <string>
#include <unordered_map>
#include <vector>

#include "BrowserElement.h"

namespace preview {

class FakeTextMeasurer : public HtmlTextMeasurer {
 public:
  TextExtent MeasureText(std::u16string_view, int height, bool, bool, std::u16string_view text) override {
    return {static_cast<int>(text.size()) * (height / 2), height};
  }
};

class FakeImageRegistry : public HtmlImageRegistry {
 public:
  struct Entry {
    std::u16string url;
    bool backgroundOnly;
    bool mayFetch;
    LeftOutReason leftOut;
  };

  int FindOrAddImage(std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut) override {
    const bool mayFetch = leftOut == LeftOutReason::kNone;
    std::u16string key(url);
    key += backgroundOnly ? u'\1' : u'\0';
    const auto [found, added] = index.emplace(std::move(key), static_cast<int>(entries.size()));
    if (added) entries.push_back({std::u16string(url), backgroundOnly, mayFetch, leftOut});
    return found->second;
  }

  std::vector<Entry> entries;
  std::unordered_map<std::u16string, int> index;
};

}  // namespace preview
