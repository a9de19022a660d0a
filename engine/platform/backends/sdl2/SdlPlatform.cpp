/*
 * Backs the platform with one SDL window: opens it, turns SDL's queue into platform events and
 * hands screen sleep, clipboard and text entry to SDL. CreateWindow has to succeed before device
 * events flow, since polling returns at once without a window. ReadDisplay caches the size in
 * pixels, which the pointer conversions scale by, so a resize refreshes it before later pointer
 * events are converted. The video flag and the window pointer record how far opening got, and the
 * destructor undoes just that much.
 */
#include "engine/platform/backends/sdl2/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/LibraryAllocations.h"

namespace skiff {
namespace {

// Returns 0 for a key that has no code here, which makes the poll loop drop the event.
int MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_AC_BACK:  // Android's back key is our escape
    case SDLK_ESCAPE:
      return PlatformKey::ESCAPE;
    case SDLK_KP_ENTER:
    case SDLK_RETURN:
      return PlatformKey::RETURN;
    case SDLK_UP:
      return PlatformKey::UP;
    case SDLK_DOWN:
      return PlatformKey::DOWN;
    case SDLK_RIGHT:
      return PlatformKey::RIGHT;
    case SDLK_LEFT:
      return PlatformKey::LEFT;
    case SDLK_INSERT:
      return PlatformKey::INSERT;
    case SDLK_HOME:
      return PlatformKey::HOME;
    case SDLK_END:
      return PlatformKey::END;
    case SDLK_PAGEUP:
      return PlatformKey::PAGE_UP;
    case SDLK_PAGEDOWN:
      return PlatformKey::PAGE_DOWN;
    case SDLK_RSHIFT:
      return PlatformKey::RIGHT_SHIFT;
    case SDLK_LSHIFT:
      return PlatformKey::LEFT_SHIFT;
    case SDLK_RCTRL:
      return PlatformKey::RIGHT_CTRL;
    case SDLK_LCTRL:
      return PlatformKey::LEFT_CTRL;
    case SDLK_RALT:
      return PlatformKey::RIGHT_ALT;
    case SDLK_LALT:
      return PlatformKey::LEFT_ALT;
    default:
      break;
  }
  // SDL numbers F1 to F12 in a row, so F5 gives 282 + 4 = 286.
  if (k >= SDLK_F1 && k <= SDLK_F12) return PlatformKey::F1 + (k - SDLK_F1);
  // Printable keys are their character already.
  if (k > 0 && k < 128) return static_cast<int>(k);
  return 0;
}

// SDL counts left, middle and right as 1, 2 and 3, while events here use 0, 2 and 1. Further
// buttons just shift down, so SDL's 4 becomes 3.
int MapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return b - 1;
  }
}

}  // namespace

SdlPlatform::~SdlPlatform() {
  LibraryAllocations library;
  // The window has to go before the video subsystem it lives in.
  if (mWindow) SDL_DestroyWindow(mWindow);
  if (mVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::CreateWindow(const WindowSettings& settings) {
  // A repeated call keeps the open window and ignores the new settings.
  if (mWindow) return true;
  mTitle = settings.title;
  mFallbackDpi = settings.dpi;
  LibraryAllocations library;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    mError = SDL_GetError();
    return false;
  }
  // Set before the window is tried, so that the destructor quits the subsystem even if the window
  // fails to open.
  mVideo = true;
  mWindow =
      SDL_CreateWindow(mTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, settings.width),
                       std::max(1, settings.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!mWindow) {
    mError = SDL_GetError();
    return false;
  }
  // A timeout set before video was up was only stored; this applies it.
  setSleepTimeout(sleepTimeout());
  ReadDisplay();
  return true;
}

void SdlPlatform::ReadDisplay() {
  int w = 0, h = 0;
  // On a high-density display the pixel size can exceed the window size, such as 1600 pixels for
  // 800 window units.
  SDL_GetWindowSizeInPixels(mWindow, &w, &h);
  float dpi = 0;
  // A failed query and a zero or negative answer both fall back to the dpi from the start
  // settings.
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(mWindow), &dpi, nullptr, nullptr) != 0 || dpi <= 0)
    dpi = mFallbackDpi;
  mDisplay = {w, h, dpi};
}

void SdlPlatform::SetWindowSize(int width, int height) {
  LibraryAllocations library;
  if (!mWindow) return;
  SDL_SetWindowSize(mWindow, std::max(1, width), std::max(1, height));
  // Read back rather than taken from the arguments, as the size in pixels may differ from the one
  // asked for.
  ReadDisplay();
  Post(PlatformEvent::Display(mDisplay.width, mDisplay.height, mDisplay.dpi));
}

void SdlPlatform::SetWindowTitle(const std::string& title) {
  mTitle = title;
  if (mWindow) SDL_SetWindowTitle(mWindow, title.c_str());
}

void SdlPlatform::setSleepTimeout(int timeout) {
  LibraryAllocations library;
  Platform::setSleepTimeout(timeout);
  if (!mVideo) return;
  // Only the never-sleep value turns the screen saver off; a number of seconds acts like the
  // system setting, since SDL is given no duration.
  if (timeout == static_cast<int>(SleepTimeout::NeverSleep))
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

int SdlPlatform::defaultFrameRate() const {
  SDL_DisplayMode mode;
  // SDL reports a refresh rate of 0 when it does not know it, hence the check before falling to
  // 60.
  if (mWindow && SDL_GetWindowDisplayMode(mWindow, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

// Scales window units to pixels and flips y, because SDL's origin is top-left. With an 800x600
// window of 1600x1200 pixels, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
void SdlPlatform::ToPixels(float wx, float wy, float& x, float& y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(mWindow, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(mDisplay.width) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(mDisplay.height) / static_cast<float>(wh) : 1;
  x = wx * sx;
  y = static_cast<float>(mDisplay.height) - wy * sy;
}

void SdlPlatform::PollDevice(std::vector<PlatformEvent>& out) {
  if (!mWindow) return;
  LibraryAllocations library;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    PlatformEvent p;
    switch (e.type) {
      case SDL_QUIT:
        out.push_back(PlatformEvent::Quit());
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        out.push_back(PlatformEvent::Pause(true));
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        out.push_back(PlatformEvent::Pause(false));
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Refreshed first so that the event carries the new size in pixels.
          ReadDisplay();
          out.push_back(PlatformEvent::Display(mDisplay.width, mDisplay.height, mDisplay.dpi));
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !mMinimized) {
          // The flag pairs each pause with one resume: SDL also sends RESTORED when a maximized
          // window returns to normal size, and that must not count as a resume.
          mMinimized = true;
          out.push_back(PlatformEvent::Pause(true));
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && mMinimized) {
          mMinimized = false;
          out.push_back(PlatformEvent::Pause(false));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger's own events come too
        p.type = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
        ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), p.x, p.y);
        p.button = MapButton(e.button.button);
        out.push_back(p);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        p.type = PlatformEventType::PointerMove;
        ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), p.x, p.y);
        out.push_back(p);
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int mx = 0, my = 0;
        // The scroll is placed at the mouse position SDL holds when the event is handled.
        SDL_GetMouseState(&mx, &my);
        p.type = PlatformEventType::Scroll;
        ToPixels(static_cast<float>(mx), static_cast<float>(my), p.x, p.y);
        // With flipped (natural) scrolling SDL reports the opposite sign, so -1 turns it back and
        // up stays positive.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        p.scrollX = e.wheel.preciseX * flip;
        p.scrollY = e.wheel.preciseY * flip;
        out.push_back(p);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        p.type = e.type == SDL_FINGERDOWN ? PlatformEventType::PointerDown
                 : e.type == SDL_FINGERUP ? PlatformEventType::PointerUp
                                          : PlatformEventType::PointerMove;
        // Fingers come as fractions of the window.
        p.x = e.tfinger.x * static_cast<float>(mDisplay.width);
        // SDL measures from the top: 0.25 on a display 1200 pixels high gives y = 900.
        p.y = (1.0f - e.tfinger.y) * static_cast<float>(mDisplay.height);
        // Keeping the low 31 bits makes the id non-negative, so a finger can't be taken for the
        // mouse's -1.
        p.pointerId = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        p.touch = true;
        out.push_back(p);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        p.key = MapKey(e.key.keysym.sym);
        if (!p.key) break;
        p.type = e.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
        out.push_back(p);
        break;
      case SDL_TEXTINPUT:
        p.type = PlatformEventType::Text;
        p.text = e.text.text;
        out.push_back(p);
        break;
      default:
        break;
    }
  }
}

void SdlPlatform::SetClipboardText(const std::string& text) {
  if (mVideo && SDL_SetClipboardText(text.c_str()) == 0) return;
  Platform::SetClipboardText(text);
}

std::string SdlPlatform::clipboardText() const {
  if (!mVideo) return Platform::clipboardText();
  // SDL hands over an allocated copy that has to be released with SDL_free once its text is in the
  // string; null reads as empty text.
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlPlatform::StartTextInput() {
  Platform::StartTextInput();
  SDL_StartTextInput();
}

void SdlPlatform::StopTextInput() {
  // The base flag drops on desktops too, although text events may go on arriving there.
  Platform::StopTextInput();
  // Desktops keep text events on (scripts read Input.inputString); only a
  // soft keyboard is put away.
  if (SDL_HasScreenKeyboardSupport()) SDL_StopTextInput();
}

}  // namespace skiff
