package org.picturematch.host;

import java.util.ArrayList;
import java.util.List;

/**
 * Desktop stand-in for the host activity. The game calls these methods through JNI; each one
 * only passes its name on: to native code when the desktop host asks for that, else to a
 * record that takeCalls() empties. A reported call is not recorded, so a host that hears
 * every call keeps no history of them.
 */
public final class HostActivity {
    private static final List<String> calls = new ArrayList<>();

    /** Set by the desktop host once it has registered report(). */
    public static volatile boolean reportToNative = false;

    private HostActivity() {}

    public static void TextToSpeech() { record("TextToSpeech"); }
    public static void IntertialCall_Video() { record("IntertialCall_Video"); }
    public static void IntertialCall() { record("IntertialCall"); }
    public static void BannerShow_Header() { record("BannerShow_Header"); }
    public static void BannerHide() { record("BannerHide"); }
    public static void BannerShow_Footer() { record("BannerShow_Footer"); }
    public static void TakeCamera() { record("TakeCamera"); }
    public static void deleteiumage() { record("deleteiumage"); }
    public static void PostOnFaceBook() { record("PostOnFaceBook"); }
    public static void PostOnTwitter() { record("PostOnTwitter"); }
    public static void PostOnEmail() { record("PostOnEmail"); }
    public static void Share() { record("Share"); }
    public static void ImageAddInJava() { record("ImageAddInJava"); }
    public static void MoreGame() { record("MoreGame"); }
    public static void RateGame() { record("RateGame"); }

    /** The calls recorded (not reported) so far, oldest first; the record starts empty again. */
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    private static void record(String method) {
        if (reportToNative) {
            report(method);
            return;
        }
        synchronized (HostActivity.class) {
            calls.add(method);
        }
    }

    private static native void report(String method);
}
