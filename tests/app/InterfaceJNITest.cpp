/*
 * Checks the calls from native code into the Java host: each entry reaches its own host method,
 * threads keep the attachment they had, and failures are cleared and logged. The tests run against
 * a real virtual machine whose host class records the calls it gets. AppActivityClassName and the
 * stored machine are global; tests change them to provoke failures, and the fixture puts them
 * back. What the machine printed is checked after each test, so misuse of JNI fails a test whose
 * own checks pass.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/GlobalState.hpp"
#include "app/InterfaceJNI.hpp"
#include "platform/LibraryLoad.hpp"
#include "support/JavaHost.hpp"
#include "support/LogCapture.hpp"

namespace {

using Calls = std::vector<std::string>;
using testsupport::currentEnv;
using testsupport::takeHostCalls;

// Runs body on a new thread that is not attached to the virtual machine; returns whether the
// thread was still attached after body (it is detached then, to keep the machine sound).
bool attachedAfterFreshThread(const std::function<void()>& body) {
    bool attachedBefore = false;
    bool attachedAfter = false;
    std::thread([&] {
        // currentEnv gives null on a thread that is not attached, so this proves that the thread
        // really starts fresh.
        attachedBefore = currentEnv() != nullptr;
        body();
        attachedAfter = currentEnv() != nullptr;
        if (attachedAfter) {
            testsupport::javaVm()->DetachCurrentThread();
        }
    }).join();
    // Both flags are read only after join, so the two threads need no lock for them.
    EXPECT_FALSE(attachedBefore);
    return attachedAfter;
}

class InterfaceJNITest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(currentEnv(), nullptr) << "the main test thread holds the virtual machine";
        platform::setJavaVm(testsupport::javaVm());
        // Calls and output are taken and dropped here, so leftovers of an earlier test are not
        // counted in this one.
        takeHostCalls();
        testsupport::takeVmOutput();
    }

    void TearDown() override {
        // Done here and not in the tests, so that it also happens when a test ends early at a
        // fatal assertion.
        AppActivityClassName = defaultClassName;
        platform::setJavaVm(testsupport::javaVm());
        EXPECT_EQ(testsupport::takeVmOutput(), "") << "the JNI checks complained";
    }

    void expectNoErrorLogged() const { EXPECT_TRUE(log.lines().empty()); }

    // Copied when the fixture is built, before a test body can point the global at another class.
    const char* const defaultClassName = AppActivityClassName;
    enginetest::LogCapture log;
};

struct Entry {
    const char* name;
    void (*call)();
    // The name expected on the Java side. It equals the entry's own name except for Saveimage,
    // which calls ImageAddInJava.
    const char* hostMethod;
};

const Entry Entries[] = {
    {"TextToSpeech", &InterfaceJNI::TextToSpeech, "TextToSpeech"},
    {"IntertialCall_Video", &InterfaceJNI::IntertialCall_Video, "IntertialCall_Video"},
    {"IntertialCall", &InterfaceJNI::IntertialCall, "IntertialCall"},
    {"BannerShow_Header", &InterfaceJNI::BannerShow_Header, "BannerShow_Header"},
    {"BannerHide", &InterfaceJNI::BannerHide, "BannerHide"},
    {"BannerShow_Footer", &InterfaceJNI::BannerShow_Footer, "BannerShow_Footer"},
    {"TakeCamera", &InterfaceJNI::TakeCamera, "TakeCamera"},
    {"deleteiumage", &InterfaceJNI::deleteiumage, "deleteiumage"},
    {"PostOnFaceBook", &InterfaceJNI::PostOnFaceBook, "PostOnFaceBook"},
    {"PostOnTwitter", &InterfaceJNI::PostOnTwitter, "PostOnTwitter"},
    {"PostOnEmail", &InterfaceJNI::PostOnEmail, "PostOnEmail"},
    {"Share", &InterfaceJNI::Share, "Share"},
    {"Saveimage", &InterfaceJNI::Saveimage, "ImageAddInJava"},
    {"MoreGame", &InterfaceJNI::MoreGame, "MoreGame"},
    {"RateGame", &InterfaceJNI::RateGame, "RateGame"},
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.name; }

class InterfaceJNIEntryTest : public InterfaceJNITest, public testing::WithParamInterface<Entry> {};

TEST_P(InterfaceJNIEntryTest, CallsExactlyItsOwnHostMethodOnce) {
    GetParam().call();
    // Comparing the whole list catches a wrong method, a second call and a missing one alike.
    EXPECT_EQ(takeHostCalls(), Calls{GetParam().hostMethod});
    expectNoErrorLogged();
}

INSTANTIATE_TEST_SUITE_P(AllEntries, InterfaceJNIEntryTest, testing::ValuesIn(Entries),
                         [](const testing::TestParamInfo<Entry>& test) {
                             // The entry names serve as test names, so each must be unique and
                             // made of letters, digits and underscores.
                             return std::string(test.param.name);
                         });

TEST_F(InterfaceJNITest, LeavesAnAttachedThreadAttached) {
    JNIEnv* before = currentEnv();
    InterfaceJNI::BannerHide();
    // Had the call detached the thread on its way out, this would be null and later JNI use on the
    // main thread would fail.
    EXPECT_EQ(currentEnv(), before);
    EXPECT_EQ(takeHostCalls(), Calls{"BannerHide"});
}

TEST_F(InterfaceJNITest, AttachesAFreshThreadForTheCallOnly) {
    // The attachment made for the call must be undone by it; a native thread that ends while still
    // attached breaks the rules of JNI.
    EXPECT_FALSE(attachedAfterFreshThread([] { InterfaceJNI::MoreGame(); }));
    EXPECT_EQ(takeHostCalls(), Calls{"MoreGame"});
    expectNoErrorLogged();
}

TEST_F(InterfaceJNITest, DoesNothingWithoutAVirtualMachine) {
    platform::setJavaVm(nullptr);
    InterfaceJNI::Share();
    // The machine is put back before the recorded calls are read.
    platform::setJavaVm(testsupport::javaVm());
    EXPECT_TRUE(takeHostCalls().empty());
    expectNoErrorLogged();
}

// The drawing thread never returns to Java, so a local reference kept per call would stay
// until the process ends. The JNI checks warn once a frame holds more than it planned for.
TEST_F(InterfaceJNITest, TenThousandCallsOnOneThreadKeepNoLocalReferences) {
    JNIEnv* env = currentEnv();
    // The frame plans for 4 references, so even a single one kept per call would pass that within
    // a few rounds and bring a warning.
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    for (int i = 0; i < 10000; ++i) {
        InterfaceJNI::BannerHide();
    }
    // A different last call shows that the 10000 before it left the thread able to call on.
    InterfaceJNI::RateGame();
    env->PopLocalFrame(nullptr);

    EXPECT_EQ(testsupport::takeVmOutput(), "");
    const Calls calls = takeHostCalls();
    ASSERT_EQ(calls.size(), 10001u);
    EXPECT_EQ(calls.back(), "RateGame");
}

// One way for a call to fail: the class to look in, the entry to call, and the text that the error
// line must contain.
struct Failure {
    const char* name;
    const char* className;
    void (*call)();
    const char* namedInLog;
};

// The three stages at which a call can fail: finding the class, finding the method in it, and
// running the method, which throws.
const Failure Failures[] = {
    {"MissingClass", "org/picturematch/host/NoSuchActivity", &InterfaceJNI::BannerHide,
     "org/picturematch/host/NoSuchActivity"},
    {"MissingMethod", testsupport::ThrowingActivityClass, &InterfaceJNI::MoreGame, "MoreGame"},
    {"ThrowingMethod", testsupport::ThrowingActivityClass, &InterfaceJNI::BannerHide, "BannerHide"},
};

enum class Caller { AttachedThread, FreshThread };

void PrintTo(const Failure& failure, std::ostream* os) { *os << failure.name; }
void PrintTo(Caller caller, std::ostream* os) {
    *os << (caller == Caller::AttachedThread ? "attached thread" : "fresh thread");
}

class InterfaceJNIFailureTest : public InterfaceJNITest,
                                public testing::WithParamInterface<std::tuple<Failure, Caller>> {};

TEST_P(InterfaceJNIFailureTest, IsClearedAndLoggedOnceAndTheNextCallWorks) {
    const auto& [failure, caller] = GetParam();
    const char* hostClass = defaultClassName;
    // The failing call and the good one run on the same thread, since a pending Java exception
    // belongs to its thread and would spoil the next JNI call there.
    auto failThenCallAgain = [&] {
        AppActivityClassName = failure.className;
        failure.call();
        // Asked only here, because a fresh thread is detached again after the call and has no
        // environment to ask.
        if (caller == Caller::AttachedThread) {
            EXPECT_FALSE(currentEnv()->ExceptionCheck());
        }
        AppActivityClassName = hostClass;
        InterfaceJNI::RateGame();
    };
    if (caller == Caller::AttachedThread) {
        failThenCallAgain();
        EXPECT_NE(currentEnv(), nullptr);
    } else {
        // Also requires that the failure path detaches the thread, just as success does.
        EXPECT_FALSE(attachedAfterFreshThread(failThenCallAgain));
    }

    // Only the good call is recorded, and the single log line below means that it added no error
    // of its own.
    EXPECT_EQ(takeHostCalls(), Calls{"RateGame"});
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
    EXPECT_EQ(lines[0].tag, "jni");
    EXPECT_NE(lines[0].text.find(failure.namedInLog), std::string::npos) << lines[0].text;
}

// Joins both parameters, as in MissingClassOnFreshThread; three failures and two callers give six
// distinct names.
std::string failureCaseName(const testing::TestParamInfo<std::tuple<Failure, Caller>>& test) {
    const auto& [failure, caller] = test.param;
    return std::string(failure.name) +
           (caller == Caller::AttachedThread ? "OnAttachedThread" : "OnFreshThread");
}

INSTANTIATE_TEST_SUITE_P(AllFailures, InterfaceJNIFailureTest,
                         testing::Combine(testing::ValuesIn(Failures),
                                          testing::Values(Caller::AttachedThread,
                                                          Caller::FreshThread)),
                         failureCaseName);

}  // namespace
