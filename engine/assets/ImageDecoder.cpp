/*
 * Compiles stb_image into this unit with its allocations routed through a per-thread size limit
 * that Budget sets and restores.
 */
#include "engine/assets/ImageDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {
thread_local size_t gLimit = SIZE_MAX;
// A request of exactly gLimit bytes still passes.
void* DecoderAlloc(size_t size) { return size > gLimit ? nullptr : std::calloc(1, size); }
// On refusal p stays allocated and still belongs to the caller, as with a failed realloc.
void* DecoderRealloc(void* p, size_t size) { return size > gLimit ? nullptr : std::realloc(p, size); }
}  // namespace

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS 16384
// These must be defined before the include below, which expands the implementation with them.
#define STBI_MALLOC(size) DecoderAlloc(size)
#define STBI_REALLOC(p, size) DecoderRealloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace skiff {

static_assert(ImageDecoder::MAX_SIDE == STBI_MAX_DIMENSIONS);

// Saves the previous limit so that budgets nest; the inner one replaces the outer, even with a
// larger value, until it is destroyed.
ImageDecoder::Budget::Budget(size_t bytes) : mBefore(std::exchange(gLimit, bytes)) {}
ImageDecoder::Budget::~Budget() { gLimit = mBefore; }

}  // namespace skiff
