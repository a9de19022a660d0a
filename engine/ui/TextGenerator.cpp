/*
 * Turns UTF-8 into code points and lays those out as textured quads. Populate fetches the glyphs,
 * breaks the text into lines, measures and aligns the block, then writes one quad per code point
 * and, on request, the size and caret stops. Glyph measures are in pixels and everything else in
 * local units, with k converting between them. Fetching glyphs can restart the font's atlas, so
 * its generation is compared at the end and the layout repeated once if it changed.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

namespace skiff {

std::u32string TextGenerator::Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a byte that cannot begin a character.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // Also rejects a sequence cut off by the end of the string, before its missing bytes are read.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < MIN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Steps over one byte only, so a good character after a broken lead byte survives: C3 41
      // gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

struct Line {
  size_t start = 0, end = 0;  // end exclusive; a line feed belongs to its line
  float width = 0;            // without trailing spaces and the line feed
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

}  // namespace

void TextGenerator::Populate(const std::u32string& text, FontFace& face, const TextSettings& s, VertexHelper& vh,
                             Vector2* size, std::vector<CaretStop>* stops) {
  const int fontSize = std::max(1, s.fontSize);
  const float scale = s.scale > 0 && std::isfinite(s.scale) ? s.scale : 1.0f;
  const int px =
      std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)), 1, FontFace::MAX_PIXEL_SIZE);
  // Size 14 at scale 1.5 uses 21-pixel glyphs and k = 14 / 21, so the text keeps its local size.
  // This also makes up for the rounding and clamping of px.
  const float k = static_cast<float>(fontSize) / static_cast<float>(px);  // local units per glyph pixel
  // Vertices before this index were in vh already and must survive a second attempt.
  const int first = vh.currentVertCount();

  for (int attempt = 0; attempt < 2; ++attempt) {
    // Read before any glyph is fetched, so that a restart during the fetches is noticed at the
    // end.
    const int generation = face.generation();
    const size_t n = text.size();
    std::vector<GlyphInfo> glyphs(n);
    for (size_t i = 0; i < n; ++i)
      if (text[i] != U'\n') glyphs[i] = face.Glyph(text[i], px);
    auto advance = [&](size_t i) { return glyphs[i].advance * k; };

    std::vector<Line> lines;
    // A rect without width turns wrapping off instead of breaking after each character.
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && s.rect.width > 0;
    size_t start = 0, lastSpace = SIZE_MAX;
    float width = 0;
    for (size_t i = 0; i < n; ++i) {
      const char32_t c = text[i];
      if (c == U'\n') {
        lines.push_back({start, i + 1});
        start = i + 1;
        width = 0;
        lastSpace = SIZE_MAX;
        continue;
      }
      // i > start leaves at least one character on a line, even in a rect narrower than a glyph.
      // Spaces may hang past the edge, and the small margin absorbs float rounding.
      if (wrap && i > start && !IsSpace(c) && width + advance(i) > s.rect.width + 1e-3f) {
        // Breaks after the last space, or inside the word when the line has none.
        const size_t brk = lastSpace != SIZE_MAX && lastSpace >= start ? lastSpace + 1 : i;
        lines.push_back({start, brk});
        start = brk;
        width = 0;
        // Counts again what moves down: "ab cd" at 10 per character in width 40 breaks at 'd', and
        // 'c' takes its 10 to the new line.
        for (size_t j = brk; j < i; ++j) width += advance(j);
        lastSpace = SIZE_MAX;
      }
      if (IsSpace(c)) lastSpace = i;
      width += advance(i);
    }
    // Added even when empty, so empty text has one line and a final line feed opens another.
    lines.push_back({start, n});
    float widest = 0;
    // Trailing spaces are left out so that they do not shift centred or right-aligned lines.
    for (Line& l : lines) {
      size_t e = l.end;
      while (e > l.start && (text[e - 1] == U'\n' || IsSpace(text[e - 1]))) --e;
      for (size_t j = l.start; j < e; ++j) l.width += advance(j);
      widest = std::max(widest, l.width);
    }

    const FaceMetrics m = face.Metrics(px);
    const float asc = m.ascender * k, desc = m.descender * k;
    const float spacing = std::isfinite(s.lineSpacing) ? std::clamp(s.lineSpacing, -100.0f, 100.0f) : 1.0f;
    const float lineHeight = m.lineHeight * k * spacing;
    // The first line takes asc - desc, each further one lineHeight: 12, -4 and 18 over three lines
    // give 16 + 36 = 52.
    const float height = asc - desc + lineHeight * static_cast<float>(lines.size() - 1);
    // Three columns by three rows: 5 is column 2, row 1, the right of the middle row.
    const int h = std::clamp(s.alignment, 0, 8) % 3, v = std::clamp(s.alignment, 0, 8) / 3;
    const Rect& r = s.rect;
    // Local y grows upwards. A block 52 high centred in a rect from 0 to 100 has its top at 76,
    // leaving 24 on either side.
    const float top = v == 0 ? r.y + r.height : v == 1 ? r.y + (r.height + height) / 2 : r.y + height;
    // Pens on whole screen pixels keep glyphs sharp.
    auto snap = [scale](float x) { return std::round(x * scale) / scale; };
    // Done in each attempt, or a repeated layout would list its stops twice.
    if (stops) stops->clear();

    for (size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      const float baseline = snap(top - asc - lineHeight * static_cast<float>(li));
      // Only a line's bottom edge is tested, so a line that partly sticks out below is hidden
      // whole.
      const bool hidden = s.verticalOverflow == VerticalWrapMode::Truncate && baseline + desc < r.y - 1e-3f;
      float pen = snap(h == 0 ? r.x : h == 1 ? r.x + (r.width - l.width) / 2 : r.x + r.width - l.width);
      for (size_t i = l.start; i < l.end; ++i) {
        if (stops) stops->push_back({pen, baseline + desc, baseline + asc});
        const GlyphInfo& g = glyphs[i];
        if (g.drawn && !hidden) {
          const float x0 = pen + static_cast<float>(g.bearingX) * k;
          const float y1 = baseline + static_cast<float>(g.bearingY) * k;
          const Rect quad{x0, y1 - static_cast<float>(g.height) * k, static_cast<float>(g.width) * k,
                          static_cast<float>(g.height) * k};
          const Rect uv = face.GlyphUv(g);
          const UIVertex q[4] = {
              {{quad.x, quad.y + quad.height, 0}, s.color, {uv.x, uv.y + uv.height}},
              {{quad.x + quad.width, quad.y + quad.height, 0}, s.color, {uv.x + uv.width, uv.y + uv.height}},
              {{quad.x + quad.width, quad.y, 0}, s.color, {uv.x + uv.width, uv.y}},
              {{quad.x, quad.y, 0}, s.color, {uv.x, uv.y}}};
          vh.AddUIVertexQuad(q);
        } else {
          // A quad without area keeps the vertices in step with the text: code point i begins at
          // vertex first + 4 * i.
          const UIVertex z{{pen, baseline, 0}, s.color, {0, 0}};
          const UIVertex q[4] = {z, z, z, z};
          vh.AddUIVertexQuad(q);
        }
        if (text[i] != U'\n') pen += advance(i);
      }
      // The stop after the last code point brings the total to one more than the text's length.
      if (stops && li + 1 == lines.size()) stops->push_back({pen, baseline + desc, baseline + asc});
    }
    if (size) *size = {widest, height};
    if (face.generation() == generation) return;
    // The atlas started over while this text was laid out: its first glyphs
    // moved, so lay it out once more.
    VertexHelper kept;
    for (int i = 0; i < first; ++i) kept.AddVert(vh.vertices()[static_cast<size_t>(i)]);
    // Indices and earlier vertices are copied out before Clear. Only triangles lying wholly below
    // `first` go back, which removes this attempt's quads.
    const std::vector<int> idx = vh.indices();
    vh.Clear();
    for (const UIVertex& vert : kept.vertices()) vh.AddVert(vert);
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
      if (idx[i] < first && idx[i + 1] < first && idx[i + 2] < first) vh.AddTriangle(idx[i], idx[i + 1], idx[i + 2]);
  }
}

}  // namespace skiff
