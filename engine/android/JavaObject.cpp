/*
 * Wraps a Java object in a movable C++ owner of one JNI global reference and turns failed lookups
 * and Java exceptions into error texts. SetVM must come first, since every operation gets its
 * thread's environment from Env(). Calls look a method up by a signature built from the arguments,
 * convert those to JNI values, call, release the local references and then collect a pending
 * exception. In the other direction, BindMessageSink registers one native function, which forwards
 * Java's texts to a process-wide sink guarded by a mutex.
 */
#include "engine/android/JavaObject.h"

#include <atomic>
#include <mutex>

namespace skiff {
namespace {
// Atomic because Env() may read it on any thread.
std::atomic<JavaVM*> gVM{nullptr};
std::mutex gSinkLock;
// One sink for the process: a later BindMessageSink replaces it for every class bound before.
JavaObject::MessageSink gSink;

// Callers may pass no error string; the text is then dropped.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Takes a pending Java exception: its toString() as the error.
bool TakeException(JNIEnv* env, std::string* error) {
  jthrowable ex = env->ExceptionOccurred();
  if (!ex) return false;
  // Cleared before anything else, because most JNI functions must not be called while an exception
  // is pending; `ex` still holds the throwable.
  env->ExceptionClear();
  std::string text = "Java exception";
  jclass cls = env->GetObjectClass(ex);
  jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
  if (toString) {
    auto s = static_cast<jstring>(env->CallObjectMethod(ex, toString));
    if (!env->ExceptionCheck() && s) {
      const char* chars = env->GetStringUTFChars(s, nullptr);
      text = chars;
      env->ReleaseStringUTFChars(s, chars);
      env->DeleteLocalRef(s);
    }
    // The lookup or toString() may have thrown as well. That second exception is dropped and the
    // fallback text stands, so the caller's next JNI call starts with none pending.
    env->ExceptionClear();
  }
  env->DeleteLocalRef(cls);
  env->DeleteLocalRef(ex);
  SetError(error, std::move(text));
  return true;
}

// Copies a Java string into UTF-8 as JNI encodes it (modified UTF-8); null becomes an empty
// string.
std::string Text(JNIEnv* env, jstring s) {
  if (!s) return {};
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out = chars ? chars : "";
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

void JNICALL OnNativeMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
  JavaObject::MessageSink sink;
  {
    // Copies the sink under the lock and calls it after release. A sink that calls BindMessageSink
    // would otherwise deadlock on this non-recursive mutex, and a slow one would hold up other
    // threads.
    std::lock_guard lock(gSinkLock);
    sink = gSink;
  }
  if (sink) sink(Text(env, object), Text(env, method), Text(env, text));
}

// The method's arguments as JNI values; the strings are local references
// released by the caller.
std::vector<jvalue> Values(JNIEnv* env, const std::vector<JavaArg>& args, std::vector<jobject>& locals) {
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (const auto* s = std::get_if<std::string>(&args[i])) {
      jstring js = env->NewStringUTF(s->c_str());
      // Collected for release right after the call: on a thread attached from native code no
      // return to Java frees local references, so they would pile up.
      locals.push_back(js);
      values[i].l = js;
    } else {
      // Relies on JavaArg having just two alternatives. A third would throw here and be described
      // as "I" by Signature, so both places must change together.
      values[i].i = std::get<int>(args[i]);
    }
  }
  return values;
}
}  // namespace

void JavaObject::SetVM(JavaVM* vm) { gVM = vm; }
JavaVM* JavaObject::vm() { return gVM; }

JNIEnv* JavaObject::Env() {
  JavaVM* vm = gVM;
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  // Succeeds when the thread is already attached, as on calls coming from Java; otherwise the
  // thread is attached below.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

JavaObject::JavaObject(jobject obj) {
  JNIEnv* env = Env();
  // A local reference is valid only on its own thread and until its native frame ends; the global
  // one outlives both. With a null `obj` or no VM the object stays empty.
  if (env && obj) mObject = env->NewGlobalRef(obj);
}

JavaObject::~JavaObject() {
  if (!mObject) return;
  // May run on a different thread from the constructor, which a global reference allows; Env()
  // supplies that thread's environment.
  if (JNIEnv* env = Env()) env->DeleteGlobalRef(mObject);
}

JavaObject::JavaObject(JavaObject&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
  if (this != &other) {
    // `old` takes the present reference and releases it at the end of the block. Without the self
    // check, assigning an object to itself would move its reference into `old` and lose it.
    JavaObject old(std::move(*this));
    mObject = other.mObject;
    other.mObject = nullptr;
  }
  return *this;
}

std::optional<JavaObject> JavaObject::New(const std::string& className, std::string* error) {
  JNIEnv* env = Env();
  if (!env) return SetError(error, "no Java VM"), std::nullopt;
  jclass cls = env->FindClass(className.c_str());
  if (!cls) return TakeException(env, error), std::nullopt;
  jmethodID init = env->GetMethodID(cls, "<init>", "()V");
  // A missing constructor leaves an exception pending, so NewObject is skipped and TakeException
  // below reports the reason.
  jobject obj = init ? env->NewObject(cls, init) : nullptr;
  env->DeleteLocalRef(cls);
  if (TakeException(env, error) || !obj) return std::nullopt;
  // The global reference is made while the local one is still valid; only then is the local
  // deleted.
  JavaObject out(obj);
  env->DeleteLocalRef(obj);
  return out;
}

std::optional<JavaObject> JavaObject::StaticField(const std::string& className, const std::string& field,
                                                  const std::string& fieldType, std::string* error) {
  JNIEnv* env = Env();
  if (!env) return SetError(error, "no Java VM"), std::nullopt;
  jclass cls = env->FindClass(className.c_str());
  if (!cls) return TakeException(env, error), std::nullopt;
  jfieldID id = env->GetStaticFieldID(cls, field.c_str(), fieldType.c_str());
  jobject obj = id ? env->GetStaticObjectField(cls, id) : nullptr;
  env->DeleteLocalRef(cls);
  if (TakeException(env, error)) return std::nullopt;
  // A null field raises no Java exception, so this case needs an error text of its own.
  if (!obj) return SetError(error, className + "." + field + " is null"), std::nullopt;
  JavaObject out(obj);
  env->DeleteLocalRef(obj);
  return out;
}

std::string JavaObject::Signature(const std::vector<JavaArg>& args, const std::string& result) {
  std::string sig = "(";
  // Arguments follow each other without separators: a string and an int with result "V" give
  // "(Ljava/lang/String;I)V". Java's lookup is exact, so a method declared with long or Integer is
  // not found.
  for (const JavaArg& a : args) sig += std::holds_alternative<std::string>(a) ? "Ljava/lang/String;" : "I";
  return sig + ")" + result;
}

bool JavaObject::Call(const std::string& method, const std::vector<JavaArg>& args, std::string* error) const {
  JNIEnv* env = Env();
  if (!env || !mObject) return SetError(error, "no Java object"), false;
  jclass cls = env->GetObjectClass(mObject);
  jmethodID id = env->GetMethodID(cls, method.c_str(), Signature(args, "V").c_str());
  env->DeleteLocalRef(cls);
  if (!id) return TakeException(env, error), false;
  std::vector<jobject> locals;
  std::vector<jvalue> values = Values(env, args, locals);
  env->CallVoidMethodA(mObject, id, values.data());
  // Deleting local references is allowed while an exception is pending, so the cleanup can precede
  // the check.
  for (jobject l : locals) env->DeleteLocalRef(l);
  return !TakeException(env, error);
}

std::optional<std::string> JavaObject::CallBytes(const std::string& method, const std::vector<JavaArg>& args,
                                                 std::string* error) const {
  JNIEnv* env = Env();
  if (!env || !mObject) return SetError(error, "no Java object"), std::nullopt;
  jclass cls = env->GetObjectClass(mObject);
  jmethodID id = env->GetMethodID(cls, method.c_str(), Signature(args, "[B").c_str());
  env->DeleteLocalRef(cls);
  if (!id) return TakeException(env, error), std::nullopt;
  std::vector<jobject> locals;
  std::vector<jvalue> values = Values(env, args, locals);
  auto bytes = static_cast<jbyteArray>(env->CallObjectMethodA(mObject, id, values.data()));
  for (jobject l : locals) env->DeleteLocalRef(l);
  // A null array without an exception returns nothing and leaves `error` untouched; an empty array
  // returns an empty string.
  if (TakeException(env, error) || !bytes) return std::nullopt;
  // Sized first, then filled by one copy; the bytes may contain zeros, which std::string keeps.
  std::string out(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
  env->DeleteLocalRef(bytes);
  return out;
}

bool JavaObject::BindMessageSink(const std::string& className, const std::string& method, MessageSink sink,
                                 std::string* error) {
  JNIEnv* env = Env();
  if (!env) return SetError(error, "no Java VM"), false;
  jclass cls = env->FindClass(className.c_str());
  if (!cls) return TakeException(env, error), false;
  {
    // The sink is stored before the native method is registered, so a message arriving right after
    // registration finds it.
    std::lock_guard lock(gSinkLock);
    gSink = std::move(sink);
  }
  const JNINativeMethod native{const_cast<char*>(method.c_str()),
                               const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                               reinterpret_cast<void*>(&OnNativeMessage)};
  const bool ok = env->RegisterNatives(cls, &native, 1) == JNI_OK;
  env->DeleteLocalRef(cls);
  if (!ok) TakeException(env, error);
  return ok;
}

}  // namespace skiff
