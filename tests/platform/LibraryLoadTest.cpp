/*
 * Drives platform::onLibraryLoad with a counting entry function, from a thread that has a JNI
 * environment and from one that has none. The count outlives a test, so each test compares it with
 * the value it read at its start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/LibraryLoad.hpp"
#include "support/JavaHost.hpp"
#include "support/LogCapture.hpp"

namespace {

int entryCalls = 0;
JNIEnv* entryEnv = nullptr;

void countingEntry(JNIEnv* env) {
    ++entryCalls;
    entryEnv = env;
}

// The only successful loads of this process: the entry runs once per process.
TEST(LibraryLoadTest, KeepsTheVmEachTimeAndCallsTheEntryOnlyTheFirstTime) {
    JavaVM* vm = testsupport::javaVm();
    const int callsBefore = entryCalls;

    // Cleared first, so that the check after the load shows that the load itself stored the VM.
    platform::setJavaVm(nullptr);
    EXPECT_EQ(platform::onLibraryLoad(vm, countingEntry), JNI_VERSION_1_6);
    EXPECT_EQ(platform::javaVm(), vm);
    EXPECT_EQ(entryCalls, callsBefore + 1);
    EXPECT_EQ(entryEnv, testsupport::currentEnv());

    platform::setJavaVm(nullptr);
    EXPECT_EQ(platform::onLibraryLoad(vm, countingEntry), JNI_VERSION_1_6);
    EXPECT_EQ(platform::javaVm(), vm);
    EXPECT_EQ(entryCalls, callsBefore + 1);
}

TEST(LibraryLoadTest, RefusesAThreadWithoutAnEnvironmentWithoutCallingTheEntry) {
    JavaVM* vm = testsupport::javaVm();
    const int callsBefore = entryCalls;
    enginetest::LogCapture log;

    jint result = 0;
    // A new std::thread is not attached to the VM, and join makes `result` ready to read.
    std::thread([&] { result = platform::onLibraryLoad(vm, countingEntry); }).join();

    EXPECT_EQ(result, JNI_ERR);
    EXPECT_EQ(entryCalls, callsBefore);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, engine::LogPriority::Error);
    EXPECT_EQ(platform::javaVm(), vm);
}

}  // namespace
