#pragma once

// State shared by the screens. Written at load, then read and written from the drawing
// thread alone, so no locks.

// JNI class path of the host activity class, set per build; tests point it elsewhere.
extern const char* AppActivityClassName;
