#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace testsupport {

// Class paths of the Java classes on the test machine's class path.
inline constexpr const char* HostActivityClass = "org/picturematch/host/HostActivity";
inline constexpr const char* ThrowingActivityClass = "org/picturematch/test/ThrowingActivity";

// The test process's one Java virtual machine (a process can make only one). The first call
// starts it with the host activity and the test classes and with the JNI checks on, and
// keeps it with platform::setJavaVm. The starting thread stays attached: make the first
// call from the test's main thread.
JavaVM* javaVm();

// The calling thread's environment, or null when the thread is not attached.
JNIEnv* currentEnv();

// The host activity methods called since the last take, oldest first. Calling thread must
// be attached.
std::vector<std::string> takeHostCalls();

// What the virtual machine printed since the last take. The JNI checks print a warning for
// a call made with an exception pending, an exception left unchecked, or local references
// beyond the planned capacity, so a sound test run leaves this empty.
std::string takeVmOutput();

}  // namespace testsupport
