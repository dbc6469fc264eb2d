import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import swig.KVXSwigWrapperJNI;

// The natives of the calibration tasks and sequences: a new task's fields,
// the UINT cell of its progress ticks, the sequence's state and switches,
// the handles of the managers it owns, and Reset and RecoverFromError
// through both classes.
public final class KVXSequenceClassesTest {
  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();

    // Task record.
    long task = KVXSwigWrapperJNI.new_CalibrationTask();
    Check.equal(0, KVXSwigWrapperJNI.CalibrationTask_ProjectorNum_get(task), "a new task's projector");
    Check.equal(0f, KVXSwigWrapperJNI.CalibrationTask_TimerDuration_get(task), "a new task's timer");
    Check.equal(0L, KVXSwigWrapperJNI.CalibrationTask_Command_get(task), "a new task's command");
    Check.equal(0L, KVXSwigWrapperJNI.CalibrationTask_Data_get(task), "a new task's data");
    long ticks = KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_get(task);
    Check.that(ticks != 0, "the ticks in a new cell");
    Check.equal(0, KVXProbe.getInt(ticks, 0), "a new task's ticks");
    KVXSwigWrapperJNI.CalibrationTask_ProjectorNum_set(task, 3);
    Check.equal(3, KVXSwigWrapperJNI.CalibrationTask_ProjectorNum_get(task), "projector");
    KVXSwigWrapperJNI.CalibrationTask_TimerDuration_set(task, 1.5f);
    Check.equal(1.5f, KVXSwigWrapperJNI.CalibrationTask_TimerDuration_get(task), "timer");
    long data = KVXProbe.newCell(8);
    KVXSwigWrapperJNI.CalibrationTask_Data_set(task, data);
    Check.equal(data, KVXSwigWrapperJNI.CalibrationTask_Data_get(task), "data pointer unchanged");
    KVXSwigWrapperJNI.CalibrationTask_Command_set(task, data);
    Check.equal(data, KVXSwigWrapperJNI.CalibrationTask_Command_get(task), "command pointer unchanged");
    KVXProbe.setInt(ticks, 0, 12);
    KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_set(task, ticks);
    long ticks2 = KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_get(task);
    Check.equal(12, KVXProbe.getInt(ticks2, 0), "ticks through cells");
    Check.that(ticks2 != ticks, "each read a new cell");
    Check.throwsWith(NullPointerException.class, "Attempt to dereference null UINT",
        () -> KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_set(task, 0), "a null ticks cell");
    Check.throwsWith(NullPointerException.class, "Attempt to dereference null UINT",
        () -> KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_set(0, 0), "a null cell before a null self");
    KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_set(0, ticks);
    KVXSwigWrapperJNI.CalibrationTask_ProjectorNum_set(0, 5);
    Check.equal(0L, KVXSwigWrapperJNI.CalibrationTask_uiProgressTicks_get(0), "null self: no cell");
    KVXSwigWrapperJNI.delete_CalibrationTask(task);

    // Calibration sequence.
    long sequence = KVXSwigWrapperJNI.CalibrationSequence_New();
    Check.equal("CalibrationSequence", KVXSwigWrapperJNI.CalibrationSequence_GetClassName(sequence), "class name");
    Check.equal("CalibrationSequence", KVXSwigWrapperJNI.TaskSequence_GetClassName(sequence), "class name");
    Check.equal("CalibrationSequence", KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetClassName(sequence), "class name");
    Check.equal(sequence, KVXSwigWrapperJNI.SWIGCalibrationSequenceUpcast(sequence), "upcast");
    Check.equal(sequence, KVXSwigWrapperJNI.SWIGProjectorCalibrationTaskSequenceUpcast(sequence), "upcast");
    Check.equal(sequence, KVXSwigWrapperJNI.SWIGTaskSequenceUpcast(sequence), "upcast");
    KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_ClassInitialize(sequence);
    // The managers the sequence owns: their handles only.
    long[] owned = {KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetCameraManager(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetDisplayManager(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetProjectorConnectionManager(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetTroubleShootingManager(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetShowImageAcrossProjectors(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetScreenRegion(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetCameraToScreenTransform(sequence),
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetWarpEngineManager(sequence)};
    String[] classes = {"CameraManager", "DisplayManager", "ProjectorConnectionManager", "TroubleShootingManager",
        "ShowImageAcrossProjectors", "ScreenRegion", "CameraToScreenTransform", "WarpEngineManager"};
    for (int k = 0; k < owned.length; ++k) {
      Check.that(owned[k] != 0, classes[k] + " is there");
      Check.equal(classes[k], KVXSwigWrapperJNI.Object_GetClassName(owned[k]), "the sequence's " + classes[k]);
    }
    Check.equal(owned[0], KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetCameraManager(sequence),
        "the same manager each time");
    KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_SetBalanceColor(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetBalanceColor(sequence), "balance colour");
    KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_SetUploadOldWarps(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetUploadOldWarps(sequence), "upload old warps");
    Check.that(KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_LoadTexture(sequence, "no such texture.png") != 0,
        "a missing texture");
    KVXSwigWrapperJNI.CalibrationSequence_SetReadProjectorCalibrationFromDisk(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.CalibrationSequence_GetReadProjectorCalibrationFromDisk(sequence), "read");
    KVXSwigWrapperJNI.CalibrationSequence_SetSaveProjectorCalibrationToDisk(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.CalibrationSequence_GetSaveProjectorCalibrationToDisk(sequence), "save");
    KVXSwigWrapperJNI.CalibrationSequence_SetEndAutomatically(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.CalibrationSequence_GetEndAutomatically(sequence), "end automatically");
    KVXSwigWrapperJNI.CalibrationSequence_ShouldToggle_set(sequence, 1);
    Check.equal(1, KVXSwigWrapperJNI.CalibrationSequence_ShouldToggle_get(sequence), "should toggle");
    KVXSwigWrapperJNI.CalibrationSequence_ShouldToggle_set(0, 2);
    Check.equal(1, KVXSwigWrapperJNI.CalibrationSequence_ShouldToggle_get(sequence), "a null self sets nothing");
    KVXSwigWrapperJNI.CalibrationSequence_AreWeReadyToBegin(sequence);
    Check.that(KVXSwigWrapperJNI.TaskSequence_ComputeTotalTicks(sequence) >= 0, "total ticks");
    KVXSwigWrapperJNI.TaskSequence_SetErrorFunctionDataAndCommand(sequence, sequence,
        KVXProbe.recoverFromErrorFunction());
    KVXSwigWrapperJNI.TaskSequence_IsStarted(sequence);
    KVXSwigWrapperJNI.TaskSequence_GetCurrentTaskNum(sequence);
    KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence);

    // Reset through both classes: a step sets the tasks up (or fails), the
    // sequence's Reset clears tasks, position and error alike.
    for (int k = 0; k < 2; ++k) {
      int step = KVXSwigWrapperJNI.TaskSequence_Update(sequence);
      System.out.println("step " + k + ": " + step + ", ticks " + KVXSwigWrapperJNI.TaskSequence_ComputeTotalTicks(sequence)
          + ", error " + KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence));
      Check.that(KVXSwigWrapperJNI.TaskSequence_ComputeTotalTicks(sequence) > 0
              || KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence) != 0 || step != 0,
          "a step changes the sequence");
      if (k == 0) {
        KVXSwigWrapperJNI.TaskSequence_Reset(sequence);
      } else {
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_Reset(sequence);
      }
      Check.equal(0, KVXSwigWrapperJNI.TaskSequence_ComputeTotalTicks(sequence), "Reset " + k + ": no tasks");
      Check.equal(0, KVXSwigWrapperJNI.TaskSequence_GetCurrentTaskNum(sequence), "Reset " + k + ": first task");
      Check.equal(0, KVXSwigWrapperJNI.TaskSequence_IsStarted(sequence), "Reset " + k + ": not started");
      Check.that(!KVXSwigWrapperJNI.TaskSequence_IsDone(sequence), "Reset " + k + ": not done");
      Check.equal(0, KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence), "Reset " + k + ": no error");
    }

    // RecoverFromError through both classes and the callback form: the
    // calibration sequence's recovery removes the calibration lock file.
    Path lock = Paths.get(KVXProbe.calibrationLockFile());
    Files.createDirectories(lock.toAbsolutePath().getParent());
    for (int k = 0; k < 3; ++k) {
      Files.write(lock, new byte[0]);
      if (k == 0) {
        KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_RecoverFromError(sequence, 1);
      } else if (k == 1) {
        KVXSwigWrapperJNI.CalibrationSequence_RecoverFromError__SWIG_0(sequence, 1);
      } else {
        KVXSwigWrapperJNI.CalibrationSequence_RecoverFromError__SWIG_1(sequence, 1);
      }
      Check.that(!Files.exists(lock), "recovery " + k + " is the calibration sequence's");
    }
    Files.write(lock, new byte[0]);
    KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_RecoverFromError(sequence, 0);
    Check.that(Files.exists(lock), "no recovery from success");
    Files.delete(lock);

    // Null selves.
    Check.equal(0, KVXSwigWrapperJNI.TaskSequence_Update(0), "null self: 0");
    Check.equal(0L, KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetScreenRegion(0), "null self: no handle");
    KVXSwigWrapperJNI.TaskSequence_Reset(0);

    KVXSwigWrapperJNI.Object_Release(sequence);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }

  private KVXSequenceClassesTest() {}
}
