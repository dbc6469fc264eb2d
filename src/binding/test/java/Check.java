import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Objects;

// The few checks the binding's Java tests make: each failure prints the case
// and the test ends with exit code 1 when any failed.
public final class Check {
  private static int failures = 0;

  public static void that(boolean ok, String what) {
    if (!ok) {
      failures++;
      System.out.println("FAILED: " + what);
    }
  }

  public static void equal(Object expected, Object actual, String what) {
    that(Objects.equals(expected, actual), what + ": expected <" + expected + "> but was <" + actual + ">");
  }

  public static void equalArrays(Object[] expected, Object[] actual, String what) {
    that(Arrays.equals(expected, actual),
        what + ": expected " + Arrays.toString(expected) + " but was " + Arrays.toString(actual));
  }

  // Runs `body` and checks that it throws `type` with exactly `message`.
  public static void throwsWith(Class<? extends Throwable> type, String message, Runnable body, String what) {
    try {
      body.run();
      that(false, what + ": nothing thrown");
    } catch (Throwable t) {
      that(type.isInstance(t), what + ": threw " + t);
      equal(message, t.getMessage(), what + " (message)");
    }
  }

  // The scratch program folder and the installation folder of this run.
  public static Path scratch() {
    return Paths.get(System.getProperty("kvx.scratch"));
  }

  public static Path root() {
    return Paths.get(System.getProperty("kvx.root"));
  }

  // The system log of this run.
  public static String log() {
    try {
      Path p = scratch().resolve("temp").resolve("debug.output");
      return Files.exists(p) ? new String(Files.readAllBytes(p), "UTF-8") : "";
    } catch (java.io.IOException e) {
      throw new RuntimeException(e);
    }
  }

  public static void done() {
    if (failures > 0) {
      System.out.println(failures + " check(s) failed");
      System.exit(1);
    }
    System.out.println("All checks passed");
    System.exit(0);
  }

  private Check() {}
}
