/*
 * Passes a mapped view and its section handle from one owner to another, leaving the source empty
 * so that they are released once.
 */
#include "SharedPixels.h"

namespace preview {

SharedPixels& SharedPixels::operator=(SharedPixels&& other) noexcept {
  if (this != &other) {
    // Releases what this object held before its members are overwritten.
    Reset();
    section_ = other.section_;
    view_ = other.view_;
    room_ = other.room_;
    width_ = other.width_;
    height_ = other.height_;
    other.section_ = nullptr;
    other.view_ = nullptr;
    other.room_ = 0;
    other.width_ = other.height_ = 0;
  }
  return *this;
}

void SharedPixels::Reset() {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  if (section_ != nullptr) ::CloseHandle(section_);
  view_ = nullptr;
  section_ = nullptr;
  room_ = 0;
  width_ = height_ = 0;
}

}  // namespace preview
