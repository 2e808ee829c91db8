package com.stg.bench;

/** Benchmark-only class: a static call whose answer is the text it was given. */
public final class Echo {
    private Echo() {}

    /** Returns {@code text}. */
    public static String echo(String text) {
        return text;
    }
}
