#include "platform/LibraryLoad.hpp"

#include <atomic>
#include <mutex>

#include "engine/Log.hpp"

namespace platform {

namespace {

// Read from any thread that calls the host; constant-initialised, so safe during load.
std::atomic<JavaVM*> keptVm{nullptr};
std::once_flag entryOnce;

}  // namespace

jint onLibraryLoad(JavaVM* vm, void (*nativeEntry)(JNIEnv*)) {
    keptVm.store(vm);
    JNIEnv* env = nullptr;
    if (vm == nullptr || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        engine::logError("platform", "library load: the loading thread has no JNI environment");
        return JNI_ERR;
    }
    std::call_once(entryOnce, nativeEntry, env);
    return JNI_VERSION_1_6;
}

JavaVM* javaVm() { return keptVm.load(); }

void setJavaVm(JavaVM* vm) { keptVm.store(vm); }

}  // namespace platform
