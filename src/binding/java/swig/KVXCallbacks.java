package swig;

// The warping-hardware listener of the front end: the native side calls
// warpingHardwareCallback, on whatever thread the calibration engine reports
// from, with the busy value of the warp-engine manager.
public class KVXCallbacks {
  // Replaced by the front end (and by tests) to learn of the busy values.
  public interface Listener {
    void warpingHardwareBusy(int busy);
  }

  private static volatile Listener listener;

  public static void setListener(Listener l) {
    listener = l;
  }

  // manager: the handle of a warp-engine manager, or 0 to hand the listener
  // to the next application that is initialised.
  public static native void addWarpingHardwareListener(long manager);

  public static void warpingHardwareCallback(int busy) {
    Listener l = listener;
    if (l != null) {
      l.warpingHardwareBusy(busy);
    }
  }
}
