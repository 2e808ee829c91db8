package com.stg.probe;

/** Test-only class whose native methods the tests bind from C++. */
public final class NativeProbe {
    private NativeProbe() {}

    /** Bound by the tests. */
    public static native String decorate(String text, int times);

    /** Never bound: calling it fails. */
    public static native void unbound();
}
