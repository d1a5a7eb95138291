#include "desktop/JavaBridge.hpp"

#include <string>
#include <vector>

namespace host {

namespace {

JavaBridge::HostCallHandler* currentHandler = nullptr;

void JNICALL reportFromJava(JNIEnv* env, jclass, jstring method) {
    if (currentHandler == nullptr || method == nullptr) return;
    const char* chars = env->GetStringUTFChars(method, nullptr);
    if (chars == nullptr) return;  // out of memory; the exception is Java's to see
    const std::string name(chars);
    env->ReleaseStringUTFChars(method, chars);
    (*currentHandler)(name);
}

std::string pendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    env->ExceptionDescribe();
    env->ExceptionClear();
    return " (a Java exception was printed)";
}

}  // namespace

std::unique_ptr<JavaBridge> JavaBridge::start(const std::filesystem::path& classPath,
                                              const std::string& activityClass,
                                              HostCallHandler onHostCall, std::string& error) {
    std::string classPathOption = "-Djava.class.path=" + classPath.string();
    // -Xrs leaves the process's signals (Ctrl-C, a closing terminal) to the host; the serial
    // collector and no performance-data file keep a machine that runs a few static calls
    // small: fewer threads, nothing written under /tmp.
    std::vector<std::string> texts = {classPathOption, "-Xrs", "-XX:+UseSerialGC",
                                      "-XX:-UsePerfData", "-XX:TieredStopAtLevel=1"};
    std::vector<JavaVMOption> options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint made = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (made != JNI_OK || vm == nullptr || env == nullptr) {
        error = "cannot start the Java virtual machine (JNI error " + std::to_string(made) + ")";
        return nullptr;
    }
    std::unique_ptr<JavaBridge> bridge(new JavaBridge(vm, std::move(onHostCall)));

    jclass activity = env->FindClass(activityClass.c_str());
    if (activity == nullptr) {
        error = "cannot find the host activity class " + activityClass + " on class path \"" +
                classPath.string() + "\"" + pendingException(env);
        return nullptr;
    }
    char reportName[] = "report";
    char reportSignature[] = "(Ljava/lang/String;)V";
    const JNINativeMethod report{reportName, reportSignature,
                                 reinterpret_cast<void*>(&reportFromJava)};
    if (env->RegisterNatives(activity, &report, 1) != JNI_OK) {
        error = "cannot register " + activityClass + ".report" + pendingException(env);
        return nullptr;
    }
    jfieldID flag = env->GetStaticFieldID(activity, "reportToNative", "Z");
    if (flag == nullptr) {
        error = activityClass + " has no static boolean reportToNative" + pendingException(env);
        return nullptr;
    }
    env->SetStaticBooleanField(activity, flag, JNI_TRUE);
    env->DeleteLocalRef(activity);
    return bridge;
}

JavaBridge::JavaBridge(JavaVM* vm, HostCallHandler onHostCall)
    : vm_(vm), onHostCall_(std::move(onHostCall)) {
    currentHandler = &onHostCall_;
}

JavaBridge::~JavaBridge() {
    // The machine stays: a process cannot make another, and tearing it down waits for its
    // threads. Only the reports stop.
    currentHandler = nullptr;
}

}  // namespace host
