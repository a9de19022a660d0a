/*
 * Spreads the characters of a label by shifting the x of its mesh vertices. ModifyMesh counts the
 * characters of each line of the text, turns the counts into ranges of the triangle stream, and
 * moves every character by a multiple of Spacing that depends on its place in the line and on the
 * alignment. The text and the stream must therefore agree: six stream vertices a character, line
 * breaks included.
 */
#include "shell/ui/UISpacingText.h"

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UISpacingText, BaseMeshEffect::StaticType()) {
  t.describe("Adds space between the characters of each line of its label, keeping its alignment.");
  t.hideFromScripts();
  t.field("Spacing", &UISpacingText::Spacing, "Extra space between neighbouring characters, in local units.");
}

namespace {
UISpacingText::HorizontalAligmentType AlignmentOf(TextAnchor a) {
  using H = UISpacingText::HorizontalAligmentType;
  switch (a) {
    case TextAnchor::LowerLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::UpperLeft:
      return H::Left;
    case TextAnchor::LowerCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::UpperCenter:
      return H::Center;
    // The right-hand anchors end up here, as does a value the cases above don't name.
    default:
      return H::Right;
  }
}
}  // namespace

void UISpacingText::ModifyMesh(MeshBuilder& mesh) {
  if (!isActiveAndEnabled() || mesh.currentVertCount() == 0) return;
  const Text* label = gameObject()->GetComponent<Text>();
  if (!label) {
    Console::Error("Missing Text component");
    return;
  }
  const HorizontalAligmentType alignment = AlignmentOf(label->alignment);
  std::vector<UIVertex> stream;
  mesh.GetUIVertexStream(stream);
  // Stream vertex s came from builder vertex indices[s]: written back there,
  // whether the builder holds quads or (after a gradient) a plain stream.
  const std::vector<int> source = mesh.indices();

  std::vector<int> lengths{0};
  for (char32_t c : TextGenerator::Decode(label->text)) {
    if (c == U'\n')
      lengths.push_back(0);
    else
      ++lengths.back();
  }
  const int n = static_cast<int>(lengths.size());
  std::vector<Line> lines;
  for (int i = 0; i < n; ++i) {
    const int start = i == 0 ? 0 : lines.back().EndVertexIndex() + 1;
    // Every line but the last counts its line break; line 0 always does.
    lines.emplace_back(start, lengths[static_cast<size_t>(i)] + (i == 0 || i < n - 1 ? 1 : 0));
  }

  const int size = static_cast<int>(stream.size());
  for (int i = 0; i < n; ++i) {
    const Line& line = lines[static_cast<size_t>(i)];
    const int start = line.StartVertexIndex(), end = line.EndVertexIndex();
    const int c = end - start + (i == n - 1 ? 6 : 0);
    for (int s = std::max(start, 0); s <= end && s < size; ++s) {
      float offset = 0;
      // For "ab" followed by another line, c is 17: Left gives 0 and 1, Center -0.5 and 0.5, Right
      // -1 and 0. Integer division gives the six vertices of a character the same offset, so its
      // shape is kept.
      switch (alignment) {
        case HorizontalAligmentType::Left:
          offset = static_cast<float>((s - start) / 6);
          break;
        case HorizontalAligmentType::Center:
          offset = static_cast<float>((s - start) / 6 - c / 12) + ((c / 6) % 2 == 0 ? 0.5f : 0.0f);
          break;
        case HorizontalAligmentType::Right:
          offset = static_cast<float>((s - start - c) / 6 + 1);
          break;
      }
      // The shift starts from the stream's unmoved copy, so a corner shared by two triangles is
      // written twice with the same x, not shifted twice.
      UIVertex v = stream[static_cast<size_t>(s)];
      v.position.x += offset * Spacing;
      mesh.SetUIVertex(v, source[static_cast<size_t>(s)]);
    }
  }
}

}  // namespace skiff::shell
