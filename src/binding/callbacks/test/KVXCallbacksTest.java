import java.util.ArrayList;
import java.util.List;
import swig.KVXCallbacks;
import swig.KVXSwigWrapperJNI;

// The warping-hardware listener: registered before any manager exists, it
// is handed to the next application at Initialize and called from the
// engine's own thread, which is attached for the call and detached when it
// ends; registered on a manager, it is called on the reporting thread.
public final class KVXCallbacksTest {
  static final List<Integer> busy = new ArrayList<>();
  static final List<Thread> threads = new ArrayList<>();

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    KVXCallbacks.setListener(value -> {
      synchronized (busy) {
        busy.add(value);
        threads.add(Thread.currentThread());
      }
    });

    // Two registrations before any application: the second is kept.
    KVXCallbacks.addWarpingHardwareListener(0);
    KVXCallbacks.addWarpingHardwareListener(0);
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(app, 1), "headless Initialize");
    long sequence = KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(app);
    long engines = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetWarpEngineManager(sequence);

    int threadsBefore = Thread.getAllStackTraces().size();
    Check.equal(0, KVXProbe.resetWarpEnginesOnNativeThread(engines), "reset on an engine thread");
    synchronized (busy) {
      Check.equal(List.of(0, 2), busy, "busy, then ready, reported once each");
      Check.that(!threads.isEmpty() && threads.get(0) != Thread.currentThread(),
          "called on the engine's thread");
      for (Thread t : threads) {
        t.join(5000);
        Check.that(!t.isAlive(), "the attached thread is detached when it ends");
      }
      busy.clear();
      threads.clear();
    }
    Check.equal(threadsBefore, Thread.getAllStackTraces().size(), "no thread left attached");

    // On a Java thread the callback runs on that thread, which stays attached.
    Check.equal(0, KVXProbe.resetWarpEngines(engines), "reset on the Java thread");
    synchronized (busy) {
      Check.equal(List.of(0, 2), busy, "the Java thread hears the reports");
      Check.that(threads.stream().allMatch(t -> t == Thread.currentThread()), "on the calling thread");
      busy.clear();
      threads.clear();
    }

    // A listener registered on the manager itself replaces the first.
    KVXCallbacks.addWarpingHardwareListener(engines);
    Check.equal(0, KVXProbe.resetWarpEnginesOnNativeThread(engines), "reset again");
    synchronized (busy) {
      Check.equal(List.of(0, 2), busy, "one listener, called once a report");
    }

    // A second application finds no listener waiting.
    long other = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(other, 1), "second Initialize");
    long otherEngines = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetWarpEngineManager(
        KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(other));
    synchronized (busy) {
      busy.clear();
    }
    KVXProbe.resetWarpEngines(otherEngines);
    synchronized (busy) {
      Check.equal(List.of(), busy, "the pending slot was emptied by the first application");
    }
    KVXSwigWrapperJNI.delete_KVXGDIApplication(other);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}
