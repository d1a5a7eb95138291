/*
 * Checks that the Java host class passes its static calls to a native method while a flag is set,
 * and otherwise records them. The test registers its own native `report`, makes calls with the
 * flag off, on and off again, and compares the two lists.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "support/JavaHost.hpp"

namespace {

std::vector<std::string> reported;

void JNICALL recordReport(JNIEnv* env, jclass, jstring method) {
    const char* chars = env->GetStringUTFChars(method, nullptr);
    // The characters are copied into the string before they are released below.
    reported.emplace_back(chars);
    env->ReleaseStringUTFChars(method, chars);
}

void callStatic(JNIEnv* env, jclass hostClass, const char* method) {
    env->CallStaticVoidMethod(hostClass, env->GetStaticMethodID(hostClass, method, "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
}

// What the desktop host relies on: with the flag set, every call reaches native code, and
// the class keeps none of them, so a game that runs for hours grows no list.
TEST(HostActivityTest, ReportsEveryCallWhileAskedAndRecordsOnlyTheOthers) {
    testsupport::javaVm();
    JNIEnv* env = testsupport::currentEnv();
    ASSERT_NE(env, nullptr);
    // Empties the record first, so that calls from earlier tests in this process do not count.
    testsupport::takeHostCalls();
    // The local frame holds the class reference and is popped once the calls are made.
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    jclass hostClass = env->FindClass(testsupport::HostActivityClass);
    ASSERT_NE(hostClass, nullptr);
    // The JNI struct has non-const `char*` fields, hence the casts.
    JNINativeMethod report{const_cast<char*>("report"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&recordReport)};
    ASSERT_EQ(env->RegisterNatives(hostClass, &report, 1), JNI_OK);
    jfieldID flag = env->GetStaticFieldID(hostClass, "reportToNative", "Z");
    ASSERT_NE(flag, nullptr);

    callStatic(env, hostClass, "RateGame");
    env->SetStaticBooleanField(hostClass, flag, JNI_TRUE);
    callStatic(env, hostClass, "Share");
    callStatic(env, hostClass, "ImageAddInJava");
    env->SetStaticBooleanField(hostClass, flag, JNI_FALSE);
    callStatic(env, hostClass, "MoreGame");
    env->PopLocalFrame(nullptr);

    EXPECT_EQ(reported, (std::vector<std::string>{"Share", "ImageAddInJava"}));
    EXPECT_EQ(testsupport::takeHostCalls(), (std::vector<std::string>{"RateGame", "MoreGame"}))
        << "a reported call is kept as well";
    // Taking the calls also clears them, so a second take finds none.
    EXPECT_TRUE(testsupport::takeHostCalls().empty());
    EXPECT_EQ(testsupport::takeVmOutput(), "");
}

}  // namespace
