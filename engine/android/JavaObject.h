#pragma once
// Calls into Java over JNI: instance methods by name, with text and 32-bit
// integer arguments (Java String and int), and a native method through which
// Java hands texts to the engine.
#include <jni.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace skiff {

using JavaArg = std::variant<std::string, int>;

class JavaObject {
 public:
  // The virtual machine every call attaches to; set once at start.
  static void SetVM(JavaVM* vm);
  static JavaVM* vm();
  // The current thread's environment, attaching the thread when needed; null without a VM.
  static JNIEnv* Env();

  JavaObject() = default;
  // Keeps a global reference to `obj`.
  explicit JavaObject(jobject obj);
  // A new object of `className` ("pkg/Name") made with its no-argument constructor.
  static std::optional<JavaObject> New(const std::string& className, std::string* error = nullptr);
  // The object in a static field of type `fieldType` ("Lpkg/Name;") of `className`.
  static std::optional<JavaObject> StaticField(const std::string& className, const std::string& field,
                                               const std::string& fieldType, std::string* error = nullptr);
  ~JavaObject();
  JavaObject(JavaObject&& other) noexcept;
  JavaObject& operator=(JavaObject&& other) noexcept;
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;

  explicit operator bool() const { return mObject != nullptr; }
  jobject get() const { return mObject; }

  // A void method; false with `error` set when it is missing or throws.
  bool Call(const std::string& method, const std::vector<JavaArg>& args, std::string* error = nullptr) const;
  // A method returning byte[]: its bytes, or nothing for null, a missing method or a throw.
  std::optional<std::string> CallBytes(const std::string& method, const std::vector<JavaArg>& args,
                                       std::string* error = nullptr) const;

  // The JNI signature of a method taking `args`: "(Ljava/lang/String;I)" + result.
  static std::string Signature(const std::vector<JavaArg>& args, const std::string& result);

  // Java's `static native void <method>(String object, String method, String text)`
  // of `className` calls `sink`; false with `error` when it cannot be bound.
  using MessageSink =
      std::function<void(const std::string& object, const std::string& method, const std::string& text)>;
  static bool BindMessageSink(const std::string& className, const std::string& method, MessageSink sink,
                              std::string* error = nullptr);

 private:
  jobject mObject = nullptr;
};

}  // namespace skiff
