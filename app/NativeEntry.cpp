/*
 * Library loading starts here: JNI_OnLoad passes nativeEntry to the platform's load hook and
 * returns the hook's result to the virtual machine.
 */
#include "app/NativeEntry.hpp"

#include <memory>

#include "app/GameApp.hpp"
#include "engine/Log.hpp"
#include "platform/AndroidLog.hpp"
#include "platform/LibraryLoad.hpp"

void nativeEntry(JNIEnv*) {
    platform::androidLog(engine::LogPriority::Debug, "main", __func__);
    gameAppOwner = std::make_unique<GameApp>();
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    return platform::onLibraryLoad(vm, &nativeEntry);
}
