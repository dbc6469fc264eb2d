import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import swig.KVXSwigWrapperJNI;

// A whole calibration through the binding, as the Java front end runs it:
// the GDI application on the simulator display and cameras of an
// installation laid out by kvx-calibrate, headless (handle 1), the result
// file for the projector maker's front end chosen, and Update called until
// the task sequence is done.
public final class KVXLevel2Test {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    int projectors = Integer.parseInt(args[0]);
    Path result = Check.root().resolve("StackingData.vrx");
    Files.deleteIfExists(result);
    Check.equal(result.toString(), KVXProbe.readFrontEndString("OutputDirectory"),
        "the hand-over names the result file");

    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(app, 1), "Initialize");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_SetOutputRepresentations(app, new String[] {"VYRKXSOX"}),
        "output representations");
    KVXSwigWrapperJNI.KVXApplication_SetMode(app, KVXSwigWrapperJNI.CalibrateSystem_get());
    long sequence = KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(app);
    long deadline = System.currentTimeMillis() + 1500_000L;
    int steps = 0;
    int lastTask = -1;
    while (!KVXSwigWrapperJNI.TaskSequence_IsDone(sequence) && System.currentTimeMillis() < deadline) {
      int code = KVXSwigWrapperJNI.KVXApplication_Update(app);
      int task = KVXSwigWrapperJNI.TaskSequence_GetCurrentTaskNum(sequence);
      if (task != lastTask) {
        System.out.println("task " + task);
        lastTask = task;
      }
      if (code != 0 && code != KVXSwigWrapperJNI.KVX_TASK_SEQUENCE_MAINTAIN_CONTROL_get()) {
        Check.that(false, "Update failed at task " + task + " with " + code + ": "
            + KVXSwigWrapperJNI.ErrorHelper_GetErrorMessage(code));
        break;
      }
      steps++;
      Thread.sleep(5);
    }
    Check.that(KVXSwigWrapperJNI.TaskSequence_IsDone(sequence), "the sequence is done after " + steps + " steps");
    Check.equal(0, KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence), "error status");
    Check.that(Files.exists(result), "the engine wrote " + result);
    if (Files.exists(result)) {
      List<String> lines = Files.readAllLines(result, StandardCharsets.UTF_8);
      Check.equal("[Tandemtrim Data File]", lines.get(0), "the result file's first line");
      for (int p = 1; p <= projectors; p++) {
        Check.that(lines.contains("[Projector" + p + "]"), "a section for projector " + p);
      }
    }

    // One more Update on the finished sequence resets it and ends the run.
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_Update(app), "Update on a finished sequence");
    Check.equal(false, KVXSwigWrapperJNI.TaskSequence_IsDone(sequence), "the sequence was reset");
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_Update(app), "no longer running");
    Check.equal(0, KVXSwigWrapperJNI.TaskSequence_IsStarted(sequence), "nothing started again");

    KVXSwigWrapperJNI.KVXApplication_Release(app);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}
