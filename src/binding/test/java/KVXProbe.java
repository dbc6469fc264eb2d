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

  // Loads the libraries.
  public static void load() {}

  private KVXProbe() {}
}
