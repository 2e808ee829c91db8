package com.stg.engine;

/**
 * The engine player's Java side: it holds the activity the game runs in and carries the engine's
 * send-message entry, whose native half the engine registers when it starts the JVM.
 */
public final class StgPlayer {
    /** The activity the game runs in; native code reads it. */
    public static StgActivity currentActivity = new StgActivity();

    private StgPlayer() {}

    /**
     * Queues {@code text} for the method {@code methodName} of the scene object {@code
     * objectName}; the engine delivers it on its main thread. Safe from any thread.
     */
    public static native void sendMessage(String objectName, String methodName, String text);
}
