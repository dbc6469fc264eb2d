import swig.KVXSwigWrapperJNI;

// The calibration manager is class-wide: in a fresh virtual machine, before
// any manager exists, there is none.
public final class KVXGeometryManagerFirstTest {
  public static void main(String[] args) {
    KVXProbe.load();
    Check.equal(0L, KVXSwigWrapperJNI.GeometryCalibrationManager_GetManager(), "no manager before the first");
    long manager = KVXSwigWrapperJNI.GeometryCalibrationManager_New();
    Check.equal(manager, KVXSwigWrapperJNI.GeometryCalibrationManager_GetManager(), "the new one is current");
    KVXSwigWrapperJNI.Object_Release(manager);
    Check.done();
  }

  private KVXGeometryManagerFirstTest() {}
}
