package com.stg.engine;

/** Stand-in for the phone's activity: the packaged files of the application and their check. */
public class StgActivity {
    private final StgAssetManager assets = new StgAssetManager();

    public StgAssetManager getAssets() {
        return assets;
    }

    /** Whether the application package holds the file at {@code path}. */
    public boolean CheckAssetExist(String path) {
        return assets.isFile(path);
    }
}
