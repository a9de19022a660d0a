/*
 * Bundles a name, a std::any payload and a type string, moved in at construction; the getters
 * return references that must not outlive the notification.
 */
#pragma once
#include <any>
#include <string>

namespace skiff::mvc {

// A named message with an optional body.
class Notification {
 public:
  Notification(std::string name, std::any body = {}, std::string type = {})
      : mName(std::move(name)), mBody(std::move(body)), mType(std::move(type)) {}
  const std::string& Name() const { return mName; }
  const std::any& Body() const { return mBody; }
  const std::string& Type() const { return mType; }

 private:
  std::string mName;
  std::any mBody;
  std::string mType;
};

}  // namespace skiff::mvc
