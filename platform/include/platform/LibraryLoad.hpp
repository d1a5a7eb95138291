#pragma once

#include <jni.h>

namespace platform {

// The library-load hook, as the JNI load function of the game's library runs it: keeps the
// virtual machine for later JNI calls and calls nativeEntry with the loading thread's
// environment, the first time only. Returns JNI_VERSION_1_6, or JNI_ERR when the calling
// thread has no environment (the entry is not called then).
jint onLibraryLoad(JavaVM* vm, void (*nativeEntry)(JNIEnv*));

// The virtual machine kept by onLibraryLoad or setJavaVm; null before either ran.
JavaVM* javaVm();

// Keeps vm without calling any entry: for a host that made the machine itself, and tests.
void setJavaVm(JavaVM* vm);

}  // namespace platform
