package org.picturematch.test;

/** A host class whose BannerHide fails and which has none of the other host methods. */
public final class ThrowingActivity {
    private ThrowingActivity() {}

    public static void BannerHide() {
        throw new RuntimeException("banner service unavailable");
    }
}
