#pragma once
// Stand-ins for the screen and the image store: every character is half the font
// height wide, and images are numbered in the order the parser asks for them.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "BrowserElement.h"
#include "HtmlText.h"

namespace preview {

class FakeTextMeasurer : public HtmlTextMeasurer {
 public:
  TextExtent MeasureText(std::u16string_view, int height, bool, bool, std::u16string_view text) override {
    return {static_cast<int>(text.size()) * (height / 2), height};
  }
  // A stand-in for the system's bidirectional algorithm: each stretch of words
  // written right to left, with the spaces between them, is turned round.
  std::vector<std::size_t> VisualOrder(const std::vector<std::u16string_view>& runs) override {
    ++lineOrders;
    mostRunsOrdered = std::max(mostRunsOrdered, runs.size());
    for (std::u16string_view run : runs) longestRunOrdered = std::max(longestRunOrdered, run.size());
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) order[i] = i;
    for (std::size_t i = 0; i < runs.size();) {
      if (!IsRightToLeftText(runs[i])) {
        ++i;
        continue;
      }
      std::size_t last = i;
      for (std::size_t k = i + 1; k < runs.size() && (IsRightToLeftText(runs[k]) || runs[k] == u" "); ++k)
        if (IsRightToLeftText(runs[k])) last = k;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      i = last + 1;
    }
    return order;
  }
  // What the lines' orders were asked with.
  std::size_t lineOrders = 0, mostRunsOrdered = 0, longestRunOrdered = 0;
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
