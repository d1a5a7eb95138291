#pragma once

#include <jni.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// The Java side of the host: one virtual machine per process, made by the calling thread
// (which stays attached), with the stand-in host activity class on its class path. The
// class's native report(String) is registered here and its reportToNative flag set, so
// that every host method the game calls comes back to onHostCall, on the calling thread,
// and the class keeps no record of it.
class JavaBridge {
public:
    using HostCallHandler = std::function<void(std::string_view method)>;

    // Null, with the reason in `error`, when the machine or the class cannot be had.
    [[nodiscard]] static std::unique_ptr<JavaBridge> start(const std::filesystem::path& classPath,
                                                           const std::string& activityClass,
                                                           HostCallHandler onHostCall,
                                                           std::string& error);
    ~JavaBridge();
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    JavaVM* vm() const { return vm_; }

private:
    JavaBridge(JavaVM* vm, HostCallHandler onHostCall);

    JavaVM* vm_;
    HostCallHandler onHostCall_;
};

}  // namespace host
