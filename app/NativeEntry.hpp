#pragma once

#include <jni.h>

// The game's native entry: the library-load hook calls it once per process, on the host
// thread that loads the library, after keeping the host's virtual machine. It logs its own
// name and makes the GameApp, which becomes the engine's current application.
//
// NativeEntry.cpp also defines the library's JNI load function, JNI_OnLoad (declared by
// jni.h), which runs the hook with this entry.
void nativeEntry(JNIEnv* env);
