#pragma once

// The game's only way to the host activity's services: banner, full-screen advertisements,
// the more-games page, rating and sharing. Each entry calls the static void, argument-free
// method of the same name (Saveimage: "ImageAddInJava") of the class AppActivityClassName
// names. Any thread may call; one that is not attached to the virtual machine is attached
// for the call only. Nothing comes back: a failure is logged and the game goes on.
class InterfaceJNI {
public:
    InterfaceJNI() = delete;

    static void TextToSpeech();
    static void IntertialCall_Video();
    static void IntertialCall();
    static void BannerShow_Header();
    static void BannerHide();
    static void BannerShow_Footer();
    static void TakeCamera();
    static void deleteiumage();
    static void PostOnFaceBook();
    static void PostOnTwitter();
    static void PostOnEmail();
    static void Share();
    static void Saveimage();
    static void MoreGame();
    static void RateGame();

private:
    static void callHostMethod(const char* method);
};
