package com.stg.standin;

import com.stg.engine.StgPlayer;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The script and the record behind the SDK plug-in stand-in.
 *
 * <p>Every text sent to the plug-in is recorded. Each send consumes the next scripted step: a
 * text to return (empty, an envelope, anything), the fixed garbage text, or an exception to
 * throw. A step may carry asynchronous answers; they are queued when the step is consumed and
 * sent to the engine only by {@link #flushAsyncAnswers()}, never from inside the send, so a caller
 * always sees its synchronous answer first. All members are safe from any thread.
 */
public final class PluginScript {
    /** Scene object and method that asynchronous answers are addressed to. */
    public static final String ANSWER_OBJECT = "ZenkoSDK";
    public static final String ANSWER_METHOD = "ZenkoToNebo";
    /** Text that is neither Base64 nor an envelope. */
    public static final String GARBAGE = "%%% not an envelope %%%";

    private static final class Step {
        final String text;
        final boolean throwIt;
        final List<String> asyncAnswers;

        Step(String text, boolean throwIt, List<String> asyncAnswers) {
            this.text = text;
            this.throwIt = throwIt;
            this.asyncAnswers = asyncAnswers;
        }
    }

    private static final Object LOCK = new Object();
    private static final List<String> received = new ArrayList<>();
    private static final ArrayDeque<Step> steps = new ArrayDeque<>();
    private static final ArrayDeque<String> pendingAsync = new ArrayDeque<>();
    private static int constructed;

    private PluginScript() {}

    /** Called by the plug-in's constructor. */
    public static void noteConstructed() {
        synchronized (LOCK) {
            ++constructed;
        }
    }

    /** The plug-in's send: records the text and plays the next step. */
    public static String answer(String data) {
        Step step;
        synchronized (LOCK) {
            received.add(data);
            step = steps.poll();
            if (step == null) {
                return "";
            }
            pendingAsync.addAll(step.asyncAnswers);
        }
        if (step.throwIt) {
            throw new IllegalStateException(step.text);
        }
        return step.text;
    }

    /** Forgets the record, the script, the queued answers and the constructor count. */
    public static void reset() {
        synchronized (LOCK) {
            received.clear();
            steps.clear();
            pendingAsync.clear();
            constructed = 0;
        }
    }

    /** Every text sent so far, oldest first (a null text is recorded as null). */
    public static String[] received() {
        synchronized (LOCK) {
            return received.toArray(new String[0]);
        }
    }

    /** How many plug-in objects were constructed since the last reset. */
    public static int constructedCount() {
        synchronized (LOCK) {
            return constructed;
        }
    }

    /** Next send returns {@code text}; {@code asyncAnswers} (may be null) are queued then. */
    public static void scriptAnswer(String text, String[] asyncAnswers) {
        List<String> later = asyncAnswers == null ? List.of() : Arrays.asList(asyncAnswers.clone());
        synchronized (LOCK) {
            steps.add(new Step(text == null ? "" : text, false, later));
        }
    }

    /** Next send returns {@link #GARBAGE}. */
    public static void scriptGarbage() {
        scriptAnswer(GARBAGE, null);
    }

    /** Next send throws an IllegalStateException with {@code message}. */
    public static void scriptThrow(String message) {
        synchronized (LOCK) {
            steps.add(new Step(message, true, List.of()));
        }
    }

    /**
     * Sends every queued asynchronous answer to the engine, oldest first, on the calling thread.
     * Returns how many were sent. An answer whose send fails stays queued.
     */
    public static int flushAsyncAnswers() {
        int sent = 0;
        while (true) {
            String text;
            synchronized (LOCK) {
                text = pendingAsync.poll();
            }
            if (text == null) {
                return sent;
            }
            try {
                StgPlayer.sendMessage(ANSWER_OBJECT, ANSWER_METHOD, text);
            } catch (RuntimeException | Error e) {
                synchronized (LOCK) {
                    pendingAsync.addFirst(text);
                }
                throw e;
            }
            ++sent;
        }
    }
}
