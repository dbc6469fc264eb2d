// The test natives of libKVXWrapperProbe (see kvxWrapperProbe.cpp).
public final class KVXProbe {
  static {
    System.loadLibrary("KVXWrapper");
    System.loadLibrary("KVXWrapperProbe");
  }

  public static native long newCameraWithPicture(int type, int width, int height, int[] samples);
  public static native void releaseObject(long handle);
  public static native String[] echoWideList(String[] in);
  public static native int countWideList(String[] in);
  public static native int resetWarpEnginesOnNativeThread(long manager);
  public static native int resetWarpEngines(long manager);
  public static native boolean createFrontEndKey();
  public static native boolean frontEndKeyExists();
  public static native byte[] readFrontEndValue(String name);
  public static native String readFrontEndString(String name);
  public static native String calibrationDisplayImageFileName();

  // Loads the libraries.
  // Native cells: zeroed memory read and written element by element.
  public static native long newCell(int bytes);
  public static native void freeCell(long cell);
  public static native float getFloat(long cell, int i);
  public static native void setFloat(long cell, int i, float v);
  public static native double getDouble(long cell, int i);
  public static native void setDouble(long cell, int i, double v);
  public static native int getInt(long cell, int i);
  public static native void setInt(long cell, int i, int v);
  public static native long getLong(long cell);
  public static native void setLong(long cell, long v);
  public static native boolean getBool(long cell, int i);
  public static native void setBool(long cell, int i, boolean v);
  public static native long newStream();
  public static native String streamText(long stream);
  public static native void deleteStream(long stream);
  public static native long newString(String text);
  public static native String stringText(long string);
  public static native void deleteString(long string);
  public static native void closeOutputFile(long cell);
  public static native void closeInputFile(long cell);
  public static native void writeToOutputFile(long cell, String text);

  // An off-screen window for the displays and a digest of its pixels.
  public static native long newMemoryWindow(int w, int h);
  public static native long windowDigest(long window);
  public static native void deleteMemoryWindow(long window);

  // The calibration lock file and the sequence's recovery as an error callback.
  public static native String calibrationLockFile();
  public static native long recoverFromErrorFunction();

  public static void load() {}

  private KVXProbe() {}
}
