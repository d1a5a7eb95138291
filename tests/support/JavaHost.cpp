/*
 * Runs one Java virtual machine inside the test process and brings its output and the host
 * activity's recorded calls over to C++. Both currentEnv and takeHostCalls go through javaVm, so
 * whichever comes first starts the machine. Printed text arrives through a hook that may run on
 * any of the machine's threads, hence the mutex around the shared buffer; recorded calls are
 * fetched over JNI on the calling thread.
 */
#include "support/JavaHost.hpp"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/LibraryLoad.hpp"

namespace testsupport {

namespace {

std::mutex vmOutputMutex;
std::string vmOutput;

// Receives everything the virtual machine prints; it goes to standard error as well.
jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    {
        // The lock covers only the append, so a slow write to the stream does not hold up
        // takeVmOutput.
        std::lock_guard lock(vmOutputMutex);
        vmOutput += buffer;
    }
    std::fputs(buffer, stream);
    return length;
}

JavaVM* startVm() {
    // The options point into this string, so it must live until JNI_CreateJavaVM has returned.
    std::string classPath = "-Djava.class.path=" PM_HOST_ACTIVITY_JAR ":" PM_TEST_CLASSES_JAR;
    JavaVMOption options[] = {
        {classPath.data(), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    // An option the machine does not know makes the start fail instead of being skipped silently.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        throw std::runtime_error("cannot start the Java virtual machine");
    }
    platform::setJavaVm(vm);
    return vm;
}

// Prints and clears a pending exception, drops the local frame and fails the caller.
[[noreturn]] void failJni(JNIEnv* env, const char* what) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
    }
    env->PopLocalFrame(nullptr);
    throw std::runtime_error(std::string("JNI: ") + what);
}

}  // namespace

JavaVM* javaVm() {
    // Initialisation of a local static is thread-safe and happens once; if startVm throws, the
    // next call tries again.
    static JavaVM* const vm = startVm();
    return vm;
}

JNIEnv* currentEnv() {
    JNIEnv* env = nullptr;
    // GetEnv only looks up an existing attachment and never makes one, so a foreign thread gets
    // null here.
    if (javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return env;
}

std::vector<std::string> takeHostCalls() {
    JNIEnv* env = currentEnv();
    if (env == nullptr) {
        throw std::runtime_error("takeHostCalls: this thread is not attached");
    }
    // The frame releases the references made below together, on success and on the failures that
    // follow.
    if (env->PushLocalFrame(8) != JNI_OK) {
        failJni(env, "no room for a local frame");
    }
    jclass hostClass = env->FindClass(HostActivityClass);
    // Each JNI call that can throw is checked before the next, because most JNI functions must not
    // be called with an exception pending.
    if (env->ExceptionCheck()) {
        failJni(env, "host activity class not found");
    }
    jmethodID take = env->GetStaticMethodID(hostClass, "takeCalls", "()[Ljava/lang/String;");
    if (env->ExceptionCheck()) {
        failJni(env, "takeCalls not found");
    }
    auto calls = static_cast<jobjectArray>(env->CallStaticObjectMethod(hostClass, take));
    if (env->ExceptionCheck()) {
        failJni(env, "takeCalls failed");
    }

    std::vector<std::string> taken;
    const jsize count = env->GetArrayLength(calls);
    taken.reserve(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        auto method = static_cast<jstring>(env->GetObjectArrayElement(calls, i));
        if (env->ExceptionCheck()) {
            failJni(env, "cannot read a recorded call");
        }
        const char* chars = env->GetStringUTFChars(method, nullptr);
        if (chars == nullptr) {
            failJni(env, "cannot read a method name");
        }
        taken.emplace_back(chars);
        env->ReleaseStringUTFChars(method, chars);
        // Dropping each string at once keeps at most three references alive, the class, the array
        // and one string, however many calls were recorded; the frame plans for 8.
        env->DeleteLocalRef(method);
    }
    env->PopLocalFrame(nullptr);
    return taken;
}

std::string takeVmOutput() {
    std::lock_guard lock(vmOutputMutex);
    return std::exchange(vmOutput, {});
}

}  // namespace testsupport
