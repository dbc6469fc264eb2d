import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import swig.KVXSwigWrapperJNI;

// Every constant of the golden list, read from Java through its getter, and
// the operations on error codes.
public final class KVXConstantsTest {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    List<String> lines = Files.readAllLines(Paths.get(args[0]));
    int read = 0;
    for (String line : lines) {
      if (line.isEmpty() || line.startsWith("#")) {
        continue;
      }
      String[] f = line.split(" ", 3);
      Method getter;
      try {
        getter = KVXSwigWrapperJNI.class.getMethod(f[0] + "_get");
      } catch (NoSuchMethodException e) {
        Check.that(false, "no getter " + f[0] + "_get");
        continue;
      }
      Object value = getter.invoke(null);
      switch (f[1]) {
        case "int":
          Check.equal(Integer.valueOf(f[2]), value, f[0]);
          break;
        case "double":
          Check.equal(Double.valueOf(f[2]), value, f[0]);
          break;
        default:
          Check.equal(f[2].substring(1, f[2].length() - 1), value, f[0]);
          break;
      }
      read++;
    }
    Check.that(read > 260, "the golden list was read (" + read + " constants)");
    // The codes without a name have no getter.
    for (int code : new int[] {57, 58, 59, 60, 61, 62, 63, 64, 77, 91}) {
      for (Method m : KVXSwigWrapperJNI.class.getMethods()) {
        if (m.getName().startsWith("KVX_") && m.getName().endsWith("_get")
            && m.getReturnType() == int.class && m.getParameterCount() == 0
            && !m.getName().startsWith("KVX_PROJECTOR_") && !m.getName().startsWith("KVX_GAIN_")) {
          Check.that(!Integer.valueOf(code).equals(m.invoke(null)), m.getName() + " is " + code);
        }
      }
    }

    Check.equal(false, KVXSwigWrapperJNI.ErrorHelper_Succeeded(32768), "Succeeded(32768)");
    Check.equal(true, KVXSwigWrapperJNI.ErrorHelper_Succeeded(0), "Succeeded(0)");
    Check.equal(true, KVXSwigWrapperJNI.ErrorHelper_AreErrorsTheSame(161, 161 + 32768),
        "AreErrorsTheSame(161, 161 + 32768)");
    Check.equal(false, KVXSwigWrapperJNI.ErrorHelper_AreErrorsTheSame(161, 162), "AreErrorsTheSame(161, 162)");
    Check.equal(10, KVXSwigWrapperJNI.CaveParameters_CAVE_BACK_get(), "CAVE_BACK");
    Check.equal(6, KVXSwigWrapperJNI.NUM_CAVE_WALLS_get(), "NUM_CAVE_WALLS");
    int custom = KVXSwigWrapperJNI.ErrorHelper_ErrorWithCustomMessage(149, "Projector 3 is missing");
    Check.equal(149 + 32768, custom, "ErrorWithCustomMessage");
    Check.equal(true, KVXSwigWrapperJNI.ErrorHelper_DoesErrorHaveCustomMessage(custom), "custom flag");
    Check.equal(false, KVXSwigWrapperJNI.ErrorHelper_DoesErrorHaveCustomMessage(149), "no custom flag");
    Check.equal(149, KVXSwigWrapperJNI.ErrorHelper_GetErrorWithoutCustomMessageFlag(custom), "flag cleared");
    Check.equal("Projector 3 is missing", KVXSwigWrapperJNI.ErrorHelper_GetErrorMessage(custom),
        "custom message");
    String message = KVXSwigWrapperJNI.ErrorHelper_GetErrorMessage(23);
    Check.that(message != null && !message.isEmpty(), "message of 23: " + message);
    Check.equal(19, KVXSwigWrapperJNI.TaskSequence_MaintainControlReturnValue(),
        "MaintainControlReturnValue");
    Check.done();
  }
}
