package com.zenko.sdk.nebo.plugin;

import com.stg.standin.PluginScript;

/**
 * Stand-in for the native SDK plug-in: the class, constructor and static entry that the client's
 * transport calls. What it answers is decided by {@link PluginScript}, which tests drive.
 */
public class NeboManager {
    public NeboManager() {
        PluginScript.noteConstructed();
    }

    /** Records {@code data} and returns the next scripted answer (empty when the script is done). */
    public static String sendNative(String data) {
        return PluginScript.answer(data);
    }
}
