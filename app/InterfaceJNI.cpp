#include "app/InterfaceJNI.hpp"

#include <jni.h>

#include <string>

#include "app/GlobalState.hpp"
#include "engine/Log.hpp"
#include "platform/LibraryLoad.hpp"

namespace {

constexpr const char* LogTag = "jni";

// The calling thread's environment; a thread that is not attached yet is attached for the
// lifetime of this object only. The drawing thread is attached already and stays so.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* machine) : vm(machine) {
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
            return;
        }
        env = nullptr;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            env = nullptr;
            engine::logError(LogTag, "cannot attach this thread to the Java virtual machine");
            return;
        }
        attached = true;
    }

    ~ThreadEnv() {
        if (attached) {
            vm->DetachCurrentThread();
        }
    }

    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const { return env; }

private:
    JavaVM* vm;
    JNIEnv* env = nullptr;
    bool attached = false;
};

// A failed lookup or a throwing host method leaves an exception pending, and no further
// JNI call is allowed until it is cleared.
bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

}  // namespace

void InterfaceJNI::callHostMethod(const char* method) {
    JavaVM* vm = platform::javaVm();
    if (vm == nullptr) {
        return;
    }
    ThreadEnv threadEnv(vm);
    JNIEnv* env = threadEnv.get();
    if (env == nullptr) {
        return;
    }

    jclass hostClass = env->FindClass(AppActivityClassName);
    if (clearPendingException(env) || hostClass == nullptr) {
        engine::logError(LogTag, std::string("host class ") + AppActivityClassName + " not found");
        return;
    }
    jmethodID hostMethod = env->GetStaticMethodID(hostClass, method, "()V");
    if (clearPendingException(env) || hostMethod == nullptr) {
        engine::logError(LogTag, std::string("host method ") + method + "()V not found in " +
                                     AppActivityClassName);
    } else {
        env->CallStaticVoidMethod(hostClass, hostMethod);
        if (clearPendingException(env)) {
            engine::logError(LogTag, std::string("host method ") + method + " of " +
                                         AppActivityClassName + " threw an exception");
        }
    }
    // The drawing thread never returns to Java, so its local references live until freed.
    env->DeleteLocalRef(hostClass);
}

void InterfaceJNI::TextToSpeech() { callHostMethod("TextToSpeech"); }
void InterfaceJNI::IntertialCall_Video() { callHostMethod("IntertialCall_Video"); }
void InterfaceJNI::IntertialCall() { callHostMethod("IntertialCall"); }
void InterfaceJNI::BannerShow_Header() { callHostMethod("BannerShow_Header"); }
void InterfaceJNI::BannerHide() { callHostMethod("BannerHide"); }
void InterfaceJNI::BannerShow_Footer() { callHostMethod("BannerShow_Footer"); }
void InterfaceJNI::TakeCamera() { callHostMethod("TakeCamera"); }
void InterfaceJNI::deleteiumage() { callHostMethod("deleteiumage"); }
void InterfaceJNI::PostOnFaceBook() { callHostMethod("PostOnFaceBook"); }
void InterfaceJNI::PostOnTwitter() { callHostMethod("PostOnTwitter"); }
void InterfaceJNI::PostOnEmail() { callHostMethod("PostOnEmail"); }
void InterfaceJNI::Share() { callHostMethod("Share"); }
void InterfaceJNI::Saveimage() { callHostMethod("ImageAddInJava"); }
void InterfaceJNI::MoreGame() { callHostMethod("MoreGame"); }
void InterfaceJNI::RateGame() { callHostMethod("RateGame"); }
