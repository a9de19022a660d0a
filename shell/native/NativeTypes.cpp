/*
 * Asks five native classes for their static types in one call, which is how their script-visible
 * methods come to be registered.
 */
#include "shell/native/NativeTypes.h"

#include "shell/native/ByteBuffer.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/SDKAdapter.h"
#include "shell/native/TimerManager.h"
#include "shell/native/UIWebView.h"

namespace skiff::shell {
void RegisterNativeTypes() {
  ByteBuffer::StaticType();
  TimerManager::StaticType();
  NetworkManager::StaticType();
  SDKAdapter::StaticType();
  UIWebView::StaticType();
}
}  // namespace skiff::shell
