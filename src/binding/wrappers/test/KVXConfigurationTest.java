import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import swig.KVXSwigWrapperJNI;

// The configuration getters against the registry hand-over that the
// calibration tool writes as the front-end program does (argument: the
// number of projectors it handed over), or, with no argument, a run with
// nothing handed over.
public final class KVXConfigurationTest {
  static int number(String name) {
    byte[] bytes = KVXProbe.readFrontEndValue(name);
    return ByteBuffer.wrap(bytes).order(ByteOrder.LITTLE_ENDIAN).getInt();
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    if (args.length == 0) {
      Check.equal(0, KVXSwigWrapperJNI.VYRKXConfiguration_GetAddressesOfProjectors().length,
          "nothing handed over: no addresses");
      Check.equal(0, KVXSwigWrapperJNI.VYRKXConfiguration_GetNumberOfProjectorAddresses(), "no projectors");
      Check.equal("", KVXSwigWrapperJNI.VYRKXConfiguration_GetOutputFilename(), "an empty path, not null");
      Check.done();
      return;
    }
    int projectors = Integer.parseInt(args[0]);
    String[] addresses = KVXSwigWrapperJNI.VYRKXConfiguration_GetAddressesOfProjectors();
    Check.equal(projectors, addresses.length, "the addresses handed over");
    for (int k = 0; k < projectors; ++k) {
      Check.equal("127.0.0." + (k + 1), addresses[k], "address " + k);
    }
    Check.equal(projectors, KVXSwigWrapperJNI.VYRKXConfiguration_GetNumberOfProjectorAddresses(), "count");
    Check.equal(KVXProbe.readFrontEndString("OutputDirectory"),
        KVXSwigWrapperJNI.VYRKXConfiguration_GetOutputFilename(), "the result file");
    Check.that(!KVXSwigWrapperJNI.VYRKXConfiguration_GetOutputFilename().isEmpty(), "a result file");
    Check.equal("Simulator", KVXSwigWrapperJNI.VYRKXConfiguration_GetCamera(), "camera");
    Check.equal(number("ImageBoundary"), KVXSwigWrapperJNI.VYRKXConfiguration_GetImageBoundaryType(), "boundary");
    Check.equal(number("MasterProjector") - 1, KVXSwigWrapperJNI.VYRKXConfiguration_GetMasterProjector(),
        "master, counted from 0");
    Check.equal(number("RatioWidth"), KVXSwigWrapperJNI.VYRKXConfiguration_GetRatioWidth(), "ratio width");
    Check.equal(number("RatioHeight"), KVXSwigWrapperJNI.VYRKXConfiguration_GetRatioHeight(), "ratio height");
    Check.done();
  }
}
