#include "HtmlPainter.h"

#include <algorithm>

#include "HtmlLayout.h"

namespace preview {

namespace {

constexpr int kMaxTiles = 10000;
constexpr HtmlColour kMarkBlack = 0x000000;
constexpr HtmlColour kFaceSilver = 0xC0C0C0;
constexpr int kDropDownButton = 16;  // a list's button, as wide as a scroll bar  // tiles of one background; a 1-pixel image cannot flood the paint

bool Meets(const HtmlRect& a, const HtmlRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ElementPainter {
 public:
  ElementPainter(HtmlCanvas& canvas, CBrowserImageCache& images, const PaintRequest& request)
      : canvas_(canvas), images_(images), request_(request) {}

  int PaintPage(BrowserElementList& elements) {
    if (request_.resumeAt <= 0) {
      if (request_.pageColour != -1) Fill(request_.clip, static_cast<HtmlColour>(request_.pageColour));
      if (CBrowserImage* image = Ready(request_.pageImage)) {
        const int w = image->GetWidth(), h = image->GetHeight();
        // Tiles sit at multiples of the image's size from the page's origin.
        const long long firstX = static_cast<long long>(request_.scrollX + request_.clip.left) / w * w - request_.scrollX;
        const long long firstY = static_cast<long long>(request_.scrollY + request_.clip.top) / h * h - request_.scrollY;
        int tiles = 0;
        for (long long y = firstY; y < request_.clip.bottom && tiles < kMaxTiles; y += h)
          for (long long x = firstX; x < request_.clip.right && tiles < kMaxTiles; x += w, ++tiles)
            DrawTile(*image, static_cast<int>(x), static_cast<int>(y), w, h);
      }
    }
    PaintList(elements, 0);
    return stoppedAt_;
  }

 private:
  CBrowserImage* Ready(int index) {
    CBrowserImage* image = images_.GetImage(index);
    // A picture not there yet leaves its box empty until it arrives.
    if (image == nullptr || !image->IsReady() || image->GetBitmap() == nullptr) return nullptr;
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
    return image;
  }

  void Fill(const HtmlRect& r, HtmlColour colour) {
    ++drawn_;
    canvas_.FillRect(r, colour);
  }
  void DrawTile(CBrowserImage& image, int x, int y, int width, int height) {
    ++drawn_;
    canvas_.DrawBitmapPart(*image.GetBitmap(), x, y, width, height);
  }

  // False once the step has ended.
  bool PaintList(BrowserElementList& elements, int depth) {
    if (depth > kMaxLayoutNesting) return true;
    for (auto& e : elements)
      if (!Paint(*e, depth)) return false;
    return true;
  }

  // False when the step ended at this element or inside it.
  bool Paint(BrowserElement& e, int depth) {
    const int index = visited_;
    const bool drawnBefore = index < request_.resumeAt;
    // The first element a step meets after those drawn before it is drawn in any
    // case, so that each step goes on from where the last one ended.
    if (!drawnBefore && index > request_.resumeAt && drawn_ >= request_.mostDrawn) {
      stoppedAt_ = index;
      return false;
    }
    ++visited_;
    if (e.control != kNoControl) return true;
    const HtmlRect r{e.x - request_.scrollX, e.y - request_.scrollY, e.x - request_.scrollX + e.width,
                     e.y - request_.scrollY + e.height};
    if (!Meets(r, request_.clip)) return true;
    const bool hovered = e.link >= 0 && e.link == request_.hoveredLink;
    // A radio button is round over the page, no square field.
    if (e.fieldMark == kMarkDot) {
      if (!drawnBefore) {
        ++drawn_;
        canvas_.DrawRadioButton(r, e.checked != 0);
      }
      return true;
    }

    if (!drawnBefore) {
      if (e.selected) Fill(r, kSelectionNavy);
      else if (e.backgroundColour != -1) Fill(r, static_cast<HtmlColour>(e.backgroundColour));
      if (CBrowserImage* background = Ready(e.backgroundImage)) Tile(*background, r);
    }

    if (e.kind == kElementBox) {
      // A box's content may go on in the next step; its frame comes once its content is drawn.
      if (!PaintList(e.children, depth + 1)) return false;
      if (visited_ <= request_.resumeAt) return true;  // all of it drawn by an earlier step
    } else if (drawnBefore) {
      return true;
    } else if (e.kind == kElementImage) {
      if (CBrowserImage* image = Ready(e.image)) {
        ++drawn_;
        canvas_.StretchBitmap(*image->GetBitmap(), r);
      }
    } else if (e.kind == kElementText && e.width != 0) {
      const HtmlColour colour = e.selected ? 0xFFFFFF : hovered ? kHoverRed : e.textColour;
      const int x = r.left + ((e.edges & kEdgeLeft) ? e.edgeWidth : 0);
      const int y = r.top + ((e.edges & kEdgeTop) ? 2 * e.edgeWidth : 0);
      ++drawn_;
      if (e.fieldLines > 0) {
        // A field's lines begin at the top inside its frame and stay inside it (a
        // field is as high as its lines and its frame).
        const HtmlRect inside{r.left + e.edgeWidth, r.top + e.edgeWidth, r.right - e.edgeWidth, r.bottom - e.edgeWidth};
        canvas_.DrawFieldLines(e, x, inside.top, inside, colour);
      } else {
        canvas_.DrawTextRun(e, x, y, colour, e.edges == kEdgeBottom, (e.edges & kEdgeMiddle) != 0);
      }
    }

    const bool textLine = e.kind == kElementText && (e.edges == kEdgeBottom || e.edges == kEdgeMiddle);
    if (e.edges != 0 && e.edgeWidth > 0 && !textLine) Frame(e, r, hovered);
    if (e.fieldMark != kMarkNone) FieldMark(e, r);
    return true;
  }

  // What a field's control shows inside its frame besides its text: a tick box's
  // tick when checked, a list's drop-down button.
  void FieldMark(const BrowserElement& e, const HtmlRect& r) {
    const HtmlRect inside{r.left + e.edgeWidth, r.top + e.edgeWidth, r.right - e.edgeWidth, r.bottom - e.edgeWidth};
    const int w = inside.right - inside.left, h = inside.bottom - inside.top;
    if (w <= 0 || h <= 0) return;
    if (e.fieldMark == kMarkDropDown) {
      const int button = std::min(kDropDownButton, w / 2);
      const HtmlRect face{inside.right - button, inside.top, inside.right, inside.bottom};
      Fill(face, kFaceSilver);
      Fill({face.left, face.top, face.right, face.top + 1}, kFrameWhite);
      Fill({face.left, face.top, face.left + 1, face.bottom}, kFrameWhite);
      Fill({face.left, face.bottom - 1, face.right, face.bottom}, kFrameGrey);
      Fill({face.right - 1, face.top, face.right, face.bottom}, kFrameGrey);
      // A down arrow, 7 pixels wide, in the button's middle.
      const int cx = face.left + button / 2, cy = face.top + (face.bottom - face.top) / 2 - 2;
      for (int row = 0; row < 4; ++row) Fill({cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1}, kMarkBlack);
      return;
    }
    if (e.checked == 0) return;
    if (e.fieldMark == kMarkTick) {
      // A tick: down to the right from the left third, then up to the right edge.
      const int size = std::min(w, h);
      const int x0 = inside.left + (w - size) / 2, y0 = inside.top + (h - size) / 2;
      const int knee = size / 3, bottom = y0 + size - 3;
      for (int x = 1; x < size - 1; ++x) {
        const int y = x <= knee ? bottom - (knee - x) : bottom - (x - knee);
        Fill({x0 + x, y - 2, x0 + x + 1, y + 1}, kMarkBlack);
      }
    }
  }

  void Tile(CBrowserImage& image, const HtmlRect& r) {
    const int w = image.GetWidth(), h = image.GetHeight();
    int tiles = 0;
    for (long long y = r.top; y < r.bottom && tiles < kMaxTiles; y += h)
      for (long long x = r.left; x < r.right && tiles < kMaxTiles; x += w, ++tiles)
        DrawTile(image, static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::min<long long>(w, r.right - x)),
                 static_cast<int>(std::min<long long>(h, r.bottom - y)));
  }

  void Frame(const BrowserElement& e, const HtmlRect& r, bool hovered) {
    HtmlColour first = static_cast<HtmlColour>(e.edgeColour), second = first;
    if (e.edgeColour == kEdgeSunken) {
      first = kFrameGrey;
      second = kFrameWhite;
    } else if (e.edgeColour == kEdgeRaised) {
      first = kFrameWhite;
      second = kFrameGrey;
    } else if (hovered) {
      first = second = kHoverRed;
    }
    const int rings = std::min({e.edgeWidth, e.width / 2 + 1, e.height / 2 + 1, 100});
    for (int k = 0; k < rings; ++k) {
      const int left = r.left + k, top = r.top + k, right = r.right - 1 - k, bottom = r.bottom - 1 - k;
      if (e.edges & kEdgeLeft) Fill({left, top, left + 1, bottom + 1}, first);
      if (e.edges & kEdgeTop) Fill({left, top, right + 1, top + 1}, first);
      if (e.edges & kEdgeRight) Fill({right, top, right + 1, bottom + 1}, second);
      if (e.edges & kEdgeBottom) Fill({left, bottom, right + 1, bottom + 1}, second);
      if (e.edges & kEdgeMiddle) {
        const int middle = r.top + e.height / 2;
        Fill({left, middle, right + 1, middle + 1}, second);
      }
    }
  }

  HtmlCanvas& canvas_;
  CBrowserImageCache& images_;
  const PaintRequest& request_;
  int visited_ = 0;     // elements met so far, in order
  int drawn_ = 0;       // drawing calls made by this step
  int stoppedAt_ = -1;  // the element the next step resumes at
};

}  // namespace

int PaintElements(BrowserElementList& elements, HtmlCanvas& canvas, CBrowserImageCache& images,
                  const PaintRequest& request) {
  return ElementPainter(canvas, images, request).PaintPage(elements);
}

}  // namespace preview
