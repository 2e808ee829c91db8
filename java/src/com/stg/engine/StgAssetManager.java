package com.stg.engine;

import java.io.ByteArrayInputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.stream.Stream;

/**
 * Stand-in for the phone's asset manager: the packaged files of the application, served from one
 * folder of this machine. Paths are relative to that folder with "/" between names; a path that
 * would leave the folder (absolute, or climbing out with "..") names no packaged file, as no path
 * can leave the package on a phone.
 */
public final class StgAssetManager {
    // Shared by every manager: native code keeps the manager it got, and tests change the folder.
    private static volatile Path root;

    /** Serves the packaged files from {@code folder}; null or empty: there are none. */
    public static void setRoot(String folder) {
        root = folder == null || folder.isEmpty() ? null : Paths.get(folder).toAbsolutePath().normalize();
    }

    /** The whole file at {@code path}; {@code available()} gives its size, one read takes it. */
    public InputStream open(String path) throws IOException {
        Path file = resolve(path);
        if (file == null || !Files.isRegularFile(file)) {
            throw new FileNotFoundException(String.valueOf(path));
        }
        return new ByteArrayInputStream(Files.readAllBytes(file));
    }

    /** Names of the files and folders in {@code dir}, sorted; empty when it is no folder. */
    public String[] list(String dir) throws IOException {
        Path folder = resolve(dir == null ? "" : dir);
        if (folder == null || !Files.isDirectory(folder)) {
            return new String[0];
        }
        try (Stream<Path> entries = Files.list(folder)) {
            return entries.map(p -> p.getFileName().toString()).sorted().toArray(String[]::new);
        }
    }

    boolean isFile(String path) {
        Path file = resolve(path);
        return file != null && Files.isRegularFile(file);
    }

    private static Path resolve(String path) {
        Path base = root;
        if (base == null || path == null) {
            return null;
        }
        try {
            Path relative = Paths.get(path);
            if (relative.isAbsolute()) {
                return null;
            }
            Path full = base.resolve(relative).normalize();
            return full.startsWith(base) ? full : null;
        } catch (InvalidPathException e) {
            return null;
        }
    }
}
