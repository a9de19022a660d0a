#include "engine/render/backends/sdl2/SdlRenderBackend.h"

#include "engine/core/Engine.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/Console.h"
#include "engine/platform/LibraryAllocations.h"
#include "engine/render/Camera.h"

namespace skiff {
namespace {}  // namespace

static_assert(sizeof(SDL_Vertex) == 20, "the vertex layout SDL_RenderGeometry reads");

uint32_t FrameImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool FrameImage::WritePng(const std::string& path) const {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Console::Error("Screenshot " + path + ": no frame to write");
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Console::Error("Screenshot " + path + ": cannot write the file");
    return false;
  }
  return true;
}

bool SdlRenderBackend::Batch::operator==(const Batch& o) const {
  return textureRef == o.textureRef && textureVersion == o.textureVersion && smooth == o.smooth &&
         clipped == o.clipped && (!clipped || std::memcmp(clip, o.clip, sizeof clip) == 0) &&
         firstVertex == o.firstVertex && vertices == o.vertices && firstIndex == o.firstIndex && indices == o.indices;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::ForWindow(SDL_Window* window, bool software, bool vsync,
                                                              std::string* error) {
  LibraryAllocations library;
  Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  // Whatever SDL can give beats no picture.
  if (!renderer && window && !software) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    if (error) *error = window ? SDL_GetError() : "no window";
    return nullptr;
  }
  std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
  b->mWindow = window;
  b->mRenderer = renderer;
  b->mVsync = b->mVsyncOn = vsync;
  SDL_AddEventWatch(&SdlRenderBackend::WatchWindow, b.get());
  return b;
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::Offscreen(std::string* error) {
  std::unique_ptr<SdlRenderBackend> b(new SdlRenderBackend());
  b->mOffscreen = true;
  if (!b->MakeOffscreenRenderer(1, 1, error)) return nullptr;
  return b;
}

bool SdlRenderBackend::MakeOffscreenRenderer(int width, int height, std::string* error) {
  DestroyTextures();
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mSurface) SDL_FreeSurface(mSurface);
  mRenderer = nullptr;
  mSurface = nullptr;
  // Scripts set the screen size: a memory frame stays within reason.
  constexpr int MAX_SIDE = 8192;
  if (width > MAX_SIDE || height > MAX_SIDE) {
    SDL_SetError("larger than %d pixels a side", MAX_SIDE);
  } else {
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  }
  if (mSurface) mRenderer = SDL_CreateSoftwareRenderer(mSurface);
  if (!mRenderer) {
    if (mSurface) SDL_FreeSurface(mSurface);
    mSurface = nullptr;
    if (error) *error = SDL_GetError();
    Console::Error("Offscreen renderer of " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                   SDL_GetError());
    return false;
  }
  mForceDraw = true;
  return true;
}

int SdlRenderBackend::WatchWindow(void* self, SDL_Event* e) {
  auto* b = static_cast<SdlRenderBackend*>(self);
  // A window shown again after being covered, or resized, needs its
  // picture drawn again even when the scene did not change.
  if (e->type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e->window.windowID) == b->mWindow &&
      (e->window.event == SDL_WINDOWEVENT_EXPOSED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
       e->window.event == SDL_WINDOWEVENT_RESTORED || e->window.event == SDL_WINDOWEVENT_SHOWN))
    b->mForceDraw = true;
  return 0;
}

SdlRenderBackend::~SdlRenderBackend() {
  LibraryAllocations library;
  if (mWindow) SDL_DelEventWatch(&SdlRenderBackend::WatchWindow, this);
  DestroyTextures();
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mSurface) SDL_FreeSurface(mSurface);
}

void SdlRenderBackend::DestroyTextures() {
  for (auto& [slot, t] : mTextures)
    if (t.texture) SDL_DestroyTexture(t.texture);
  mTextures.clear();
}

std::string SdlRenderBackend::rendererName() const {
  SDL_RendererInfo info;
  if (!mRenderer || SDL_GetRendererInfo(mRenderer, &info) != 0) return "";
  return info.name;
}

void SdlRenderBackend::BeginFrame(const FrameInfo& frame) {
  mFrame = frame;
  mVertices.clear();
  mFrameIndices.clear();
  mBatches.clear();
  const int w = std::max(1, frame.screenWidth), h = std::max(1, frame.screenHeight);
  // A size the renderer could not be made for is tried again only once the
  // screen changes, so that a refused size logs once.
  if (mOffscreen && (!mSurface || mSurface->w != w || mSurface->h != h) &&
      (w != mRefusedWidth || h != mRefusedHeight)) {
    if (MakeOffscreenRenderer(w, h, nullptr)) {
      mRefusedWidth = mRefusedHeight = -1;
    } else {
      mRefusedWidth = w;
      mRefusedHeight = h;
    }
  }
  mOutputWidth = w;
  mOutputHeight = h;
  if (mRenderer && !mOffscreen) SDL_GetRendererOutputSize(mRenderer, &mOutputWidth, &mOutputHeight);
  mScaleX = static_cast<float>(mOutputWidth) / static_cast<float>(w);
  mScaleY = static_cast<float>(mOutputHeight) / static_cast<float>(h);

  mHasCamera = frame.camera != nullptr;
  mPerspective = mHasCamera && !frame.camera->orthographic;
  if (mHasCamera && !mPerspective) {
    const Vector3 o = frame.camera->WorldToScreenPoint({0, 0, 0});
    const Vector3 x = frame.camera->WorldToScreenPoint({1, 0, 0});
    const Vector3 y = frame.camera->WorldToScreenPoint({0, 1, 0});
    mWorldOrigin = o.xy();
    mWorldX = x.xy() - o.xy();
    mWorldY = y.xy() - o.xy();
  }
}

namespace {
uint8_t Channel(float v) {
  if (!(v > 0)) return 0;  // NaN too
  return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

// Coordinates are first kept this close to the screen (pixels), so that
// cutting geometry to reach keeps its precision; drivers turn clip rects
// into integers too.
constexpr float FAR_OFF = 1e7f;
}  // namespace

void SdlRenderBackend::Draw(const DrawItem& item) {
  if (!mRenderer) return;
  if (item.space == DrawSpace::World && !mHasCamera) return;  // nothing sees it
  if (item.quads.empty() && !item.text.empty()) return;       // a text draws its glyph quads only

  const Texture* tex = item.texture.get();
  // UI pictures are scaled smoothly; world sprites keep their texels
  // sharp, as pixel art wants.
  Batch key{tex,
            ObjectRef<Texture>(tex),
            tex ? tex->version() : 0,
            item.space == DrawSpace::Screen,
            item.clipped,
            {0, 0, 0, 0},
            0,
            0,
            0,
            0};
  if (item.clipped) {
    const Rect& c = item.clipRect;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.width) || !std::isfinite(c.height)) return;
    // Screen pixels from the bottom-left to device pixels from the top-left.
    const float x0 = item.clipRect.x * mScaleX, x1 = (item.clipRect.x + item.clipRect.width) * mScaleX;
    const float y0 = (static_cast<float>(mFrame.screenHeight) - item.clipRect.y - item.clipRect.height) * mScaleY;
    const float y1 = (static_cast<float>(mFrame.screenHeight) - item.clipRect.y) * mScaleY;
    auto pixel = [](float f) { return static_cast<int>(std::lround(std::clamp(f, -FAR_OFF, FAR_OFF))); };
    const int ix = pixel(x0), iy = pixel(y0);
    key.clip[0] = ix;
    key.clip[1] = iy;
    key.clip[2] = std::max(0, pixel(x1) - ix);
    key.clip[3] = std::max(0, pixel(y1) - iy);
    if (key.clip[2] == 0 || key.clip[3] == 0) return;  // clipped away whole
  }

  DrawVertex fallback[4];
  const DrawVertex* quads = item.quads.data();
  size_t count = item.quads.size();
  if (count == 0) {
    const Rect& r = item.rect;
    const Rect& uv = item.uv;
    const Color c{item.color.r, item.color.g, item.color.b, item.alpha};
    fallback[0] = {{r.x, r.y}, c, {uv.x, uv.y}};
    fallback[1] = {{r.x, r.y + r.height}, c, {uv.x, uv.y + uv.height}};
    fallback[2] = {{r.x + r.width, r.y + r.height}, c, {uv.x + uv.width, uv.y + uv.height}};
    fallback[3] = {{r.x + r.width, r.y}, c, {uv.x + uv.width, uv.y}};
    quads = fallback;
    count = 4;
  }
  count -= count % 4;
  if (count == 0) return;

  // Indices count from the batch's first vertex; a new batch starts here.
  const int base = static_cast<int>(mVertices.size());
  Batch* batch = nullptr;
  if (!mBatches.empty()) {
    Batch& last = mBatches.back();
    key.firstVertex = last.firstVertex;
    key.vertices = last.vertices;
    key.firstIndex = last.firstIndex;
    key.indices = last.indices;
    if (last == key) batch = &last;
  }
  const size_t vertexMark = mVertices.size(), indexMark = mFrameIndices.size();
  const int origin = batch ? batch->firstVertex : base;

  const float height = static_cast<float>(mFrame.screenHeight);
  for (size_t q = 0; q < count; q += 4) {
    ClipVertex quad[4];
    for (size_t i = 0; i < 4; ++i) {
      const DrawVertex& v = quads[q + i];
      Vector2 p = v.position;
      if (item.space == DrawSpace::World) {
        if (mPerspective)
          p = mFrame.camera->WorldToScreenPoint({p.x, p.y, 0}).xy();
        else
          p = mWorldOrigin + mWorldX * p.x + mWorldY * p.y;
      }
      float x = p.x * mScaleX, y = (height - p.y) * mScaleY;
      if (item.space == DrawSpace::Screen || item.snapToPixels) {
        // UI edges on whole pixels: crisp, and the same on every renderer,
        // whose rules for pixels cut by an edge differ. Tiles likewise: two
        // triangles sharing a fractional edge may both leave its pixels out.
        x = std::round(x);
        y = std::round(y);
      }
      // Positions and texture coordinates come from scripts: a NaN or an
      // infinity drops the draw rather than reaching the rasteriser.
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(v.uv.x) || !std::isfinite(v.uv.y)) {
        mVertices.resize(vertexMark);
        mFrameIndices.resize(indexMark);
        return;
      }
      // Textures are clamped at their edges (the renderers sample nothing
      // beyond them), and their rows go to the device top row first, so v
      // runs downwards.
      quad[i] = {std::clamp(x, -FAR_OFF, FAR_OFF),
                 std::clamp(y, -FAR_OFF, FAR_OFF),
                 v.color.r,
                 v.color.g,
                 v.color.b,
                 v.color.a,
                 std::clamp(v.uv.x, 0.0f, 1.0f),
                 1.0f - std::clamp(v.uv.y, 0.0f, 1.0f)};
    }
    AppendQuad(quad, origin);
  }
  const int added = static_cast<int>(mVertices.size() - vertexMark);
  const int addedIndices = static_cast<int>(mFrameIndices.size() - indexMark);
  if (addedIndices == 0) return;
  if (batch) {
    batch->vertices += added;
    batch->indices += addedIndices;
    return;
  }
  key.firstVertex = base;
  key.vertices = added;
  key.firstIndex = static_cast<int>(indexMark);
  key.indices = addedIndices;
  mBatches.push_back(key);
}

void SdlRenderBackend::AppendQuad(const ClipVertex quad[4], int origin) {
  // The software renderer overflows (and can crash) on textured triangles a
  // few tens of thousands of pixels across: what lies far off the screen is
  // cut away first. Quads within reach, nearly all of them, go as they are.
  const float lox = -MARGIN, loy = -MARGIN;
  const float hix = static_cast<float>(mOutputWidth) + MARGIN, hiy = static_cast<float>(mOutputHeight) + MARGIN;
  bool inside = true;
  for (int i = 0; i < 4; ++i)
    inside = inside && quad[i].x >= lox && quad[i].x <= hix && quad[i].y >= loy && quad[i].y <= hiy;
  if (inside) {
    const int at = static_cast<int>(mVertices.size()) - origin;
    for (int i = 0; i < 4; ++i) mVertices.push_back(ToVertex(quad[i]));
    // Split along the top-left to bottom-right diagonal: the software
    // renderer copies an upright quad cut this way texel for texel, where
    // its triangle path would stretch the texture by one texel.
    for (int i : {1, 2, 3, 1, 3, 0}) mFrameIndices.push_back(at + i);
    return;
  }
  // A convex polygon cut by each side of the reachable box in turn.
  mClipA.assign(quad, quad + 4);
  auto cut = [&](auto outside, auto cross) {
    mClipB.clear();
    for (size_t i = 0; i < mClipA.size(); ++i) {
      const ClipVertex& a = mClipA[i];
      const ClipVertex& b = mClipA[(i + 1) % mClipA.size()];
      const bool aOut = outside(a), bOut = outside(b);
      if (!aOut) mClipB.push_back(a);
      if (aOut != bOut) {
        const double t = cross(a, b);
        auto mix = [t](float from, float to) { return static_cast<float>(from + (double{to} - from) * t); };
        mClipB.push_back({mix(a.x, b.x), mix(a.y, b.y), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a),
                          mix(a.u, b.u), mix(a.v, b.v)});
      }
    }
    mClipA.swap(mClipB);
  };
  cut([&](const ClipVertex& c) { return c.x < lox; },
      [&](const ClipVertex& a, const ClipVertex& b) { return (double{lox} - a.x) / (double{b.x} - a.x); });
  cut([&](const ClipVertex& c) { return c.x > hix; },
      [&](const ClipVertex& a, const ClipVertex& b) { return (double{hix} - a.x) / (double{b.x} - a.x); });
  cut([&](const ClipVertex& c) { return c.y < loy; },
      [&](const ClipVertex& a, const ClipVertex& b) { return (double{loy} - a.y) / (double{b.y} - a.y); });
  cut([&](const ClipVertex& c) { return c.y > hiy; },
      [&](const ClipVertex& a, const ClipVertex& b) { return (double{hiy} - a.y) / (double{b.y} - a.y); });
  if (mClipA.size() < 3) return;
  const int at = static_cast<int>(mVertices.size()) - origin;
  for (const ClipVertex& c : mClipA) mVertices.push_back(ToVertex(c));
  for (int i = 1; i + 1 < static_cast<int>(mClipA.size()); ++i)
    for (int k : {0, i, i + 1}) mFrameIndices.push_back(at + k);
}

SdlRenderBackend::Vertex SdlRenderBackend::ToVertex(const ClipVertex& c) {
  return {c.x, c.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), c.u, c.v};
}

SDL_Texture* SdlRenderBackend::DeviceTextureFor(const Texture* t) {
  if (!t) return nullptr;
  DeviceTexture& d = mTextures[t->slot()];
  if (d.source.get() == t && d.version == t->version() && (d.texture || d.width < 0)) return d.texture;
  const bool sameObject = d.source.get() == t;
  d.source = t;
  d.version = t->version();
  const std::vector<uint8_t>& px = t->pixels();
  const int w = t->width(), h = t->height();
  if (px.empty() || w <= 0 || h <= 0) {
    if (d.texture) SDL_DestroyTexture(d.texture);
    d.texture = nullptr;
    d.width = -1;  // nothing to upload until the pixels change
    return nullptr;
  }
  if (d.texture && (!sameObject || d.width != w || d.height != h)) {
    SDL_DestroyTexture(d.texture);
    d.texture = nullptr;
  }
  if (!d.texture) {
    d.texture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!d.texture) {
      Console::Error("Texture " + t->name() + ": the renderer refused it (" + SDL_GetError() + ")");
      d.width = -1;
      return nullptr;
    }
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
    d.width = w;
    d.height = h;
  }
  // Textures keep rows bottom to top; the device wants the top row first.
  const size_t row = static_cast<size_t>(w) * 4;
  mStaging.resize(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(mStaging.data() + row * static_cast<size_t>(y), px.data() + row * static_cast<size_t>(h - 1 - y), row);
  SDL_UpdateTexture(d.texture, nullptr, mStaging.data(), static_cast<int>(row));
  ++mUploads;
  return d.texture;
}

void SdlRenderBackend::UpdateTextureRows(const Texture& t, uint64_t fromVersion, int firstRow, int rowCount) {
  auto it = mTextures.find(t.slot());
  if (it == mTextures.end()) return;
  DeviceTexture& d = it->second;
  const int w = t.width(), h = t.height();
  if (d.source.get() != &t || !d.texture || d.version != fromVersion || d.width != w || d.height != h) return;
  if (firstRow < 0 || rowCount <= 0 || firstRow + rowCount > h) return;
  const std::vector<uint8_t>& px = t.pixels();
  const size_t row = static_cast<size_t>(w) * 4;
  if (px.size() != row * static_cast<size_t>(h)) return;
  // Rows count from the bottom here and from the top on the device.
  const SDL_Rect band{0, h - firstRow - rowCount, w, rowCount};
  mStaging.resize(row * static_cast<size_t>(rowCount));
  for (int k = 0; k < rowCount; ++k)
    std::memcpy(mStaging.data() + row * static_cast<size_t>(k),
                px.data() + row * static_cast<size_t>(firstRow + rowCount - 1 - k), row);
  if (SDL_UpdateTexture(d.texture, &band, mStaging.data(), static_cast<int>(row)) != 0) return;
  d.version = t.version();
  ++mUploads;
}

void SdlRenderBackend::Execute() {
  const Color& c = mFrame.clearColor;
  SDL_RenderSetClipRect(mRenderer, nullptr);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(mRenderer, Channel(c.r), Channel(c.g), Channel(c.b), 255);
  SDL_RenderClear(mRenderer);
  bool clipOn = false;
  for (const Batch& b : mBatches) {
    if (b.clipped) {
      const SDL_Rect r{b.clip[0], b.clip[1], b.clip[2], b.clip[3]};
      SDL_RenderSetClipRect(mRenderer, &r);
      clipOn = true;
    } else if (clipOn) {
      SDL_RenderSetClipRect(mRenderer, nullptr);
      clipOn = false;
    }
    SDL_Texture* texture = DeviceTextureFor(b.texture);
    if (texture) SDL_SetTextureScaleMode(texture, b.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderGeometry(mRenderer, texture, reinterpret_cast<const SDL_Vertex*>(mVertices.data() + b.firstVertex),
                       b.vertices, mFrameIndices.data() + b.firstIndex, b.indices);
  }
  if (clipOn) SDL_RenderSetClipRect(mRenderer, nullptr);
}

void SdlRenderBackend::EndFrame() {
  if (!mRenderer) return;
  const bool same = !mForceDraw && mFrame.clearColor == mPrevClear && mOutputWidth == mPrevWidth &&
                    mOutputHeight == mPrevHeight && mBatches == mPrevBatches &&
                    mVertices.size() == mPrevVertices.size() &&
                    std::memcmp(mVertices.data(), mPrevVertices.data(), mVertices.size() * sizeof(Vertex)) == 0;
  if (same) {
    ++mFramesSkipped;
  } else {
    // The GL drivers allocate on their first draws as well.
    LibraryAllocations library;
    Execute();
    mLastBatches = static_cast<int>(mBatches.size());
    if (mKeepFrames) {
      mImage.width = mOutputWidth;
      mImage.height = mOutputHeight;
      mImage.rgba.resize(static_cast<size_t>(mOutputWidth) * static_cast<size_t>(mOutputHeight) * 4);
      if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, mImage.rgba.data(), mOutputWidth * 4) != 0)
        mImage = {};
    }
    // While transfers run, a present does not wait for the display: the
    // engine serves them until the next frame is due instead.
    if (mVsync) {
      const Engine* engine = Engine::Instance();
      const bool wait = !(engine && engine->HasIdleWork());
      if (wait != mVsyncOn && SDL_RenderSetVSync(mRenderer, wait ? 1 : 0) == 0) mVsyncOn = wait;
    }
    SDL_RenderPresent(mRenderer);
    ++mFramesDrawn;
    mForceDraw = false;
    mPrevClear = mFrame.clearColor;
    mPrevWidth = mOutputWidth;
    mPrevHeight = mOutputHeight;
    mPrevVertices.swap(mVertices);
    mPrevBatches.swap(mBatches);
    mPrevIndices.swap(mFrameIndices);
  }
  if (mFrame.frame % 120 == 0) SweepTextures();
}

void SdlRenderBackend::SweepTextures() {
  for (auto it = mTextures.begin(); it != mTextures.end();) {
    if (!it->second.source.get()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = mTextures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace skiff
