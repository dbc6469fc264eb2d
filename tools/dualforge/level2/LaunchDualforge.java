package kvx.dualforge;

import java.awt.BorderLayout;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import swig.KVXDrawingSurface;
import swig.KVXSwigWrapperJNI;

// LaunchDualforge (level 2): the project's stand-in of the Java calibration
// front end. It runs twice per calibration, once per phase, because the
// engine reads its settings once per process:
//   configure  reads the front end's hand-over and writes the engine's
//              settings for this run through the advanced options
//   run        the calibration on the GDI application through the binding:
//              Initialize (headless handle 1, or the canvas of a frame when
//              a desktop is there and the main window is to be shown), the
//              result file for the projector maker's projectors, Update
//              until the task sequence is done, one line per task
// A failure goes to the front end's registry key (WriteMessageToRegistry)
// and ends the phase with exit 1.
public final class LaunchDualforge {
  static {
    System.loadLibrary("KVXWrapper");
  }

  private static final long START = System.currentTimeMillis();

  private LaunchDualforge() {}

  public static void main(String[] args) throws Exception {
    if (args.length < 1 || !(args[0].equals("configure") || args[0].equals("run"))) {
      System.err.println("usage: LaunchDualforge configure|run [/J|/E] [-NoMainWindowVisible] [-HideUIOnStartup]");
      System.exit(2);
    }
    boolean hidden = false;
    for (String a : args) {
      hidden |= a.equals("-NoMainWindowVisible");
    }
    int code = args[0].equals("configure") ? configure() : run(hidden);
    System.out.flush();
    System.exit(code == 0 ? 0 : 1);
  }

  // The settings of this run, from the hand-over.
  static Map<String, String> settingsFromHandOver() {
    Map<String, String> settings = new LinkedHashMap<>();
    String camera = KVXSwigWrapperJNI.VYRKXConfiguration_GetCamera();
    settings.put("CameraName", camera.isEmpty() ? "Simulator" : camera);
    settings.put("UseNetworkDisplay", "1");
    settings.put("UseVYRProjector", "1");
    String[] addresses = KVXSwigWrapperJNI.VYRKXConfiguration_GetAddressesOfProjectors();
    List<String> display = new ArrayList<>();
    for (int n = 1; n <= addresses.length; n++) {
      // The connector takes the projector's number after the colon.
      display.add(addresses[n - 1] + ":" + n);
    }
    // An array: the settings store takes a string value's first word only.
    if (!display.isEmpty()) {
      settings.put("NetworkDisplayDNSAddresses", display.size() + "@@@" + String.join("@@@", display));
    }
    settings.put("NumMonitorPerRow", Integer.toString(Math.max(1, addresses.length)));
    settings.put("NumMonitorPerColumn", "1");
    settings.put("FakeDisplayNumComponentDisplay", Integer.toString(Math.max(1, addresses.length)));
    if (KVXSwigWrapperJNI.VYRKXConfiguration_GetImageBoundaryType() == 1) {
      // The master projector's rectangle is the screen region, not the
      // measured mesh's corners.
      settings.put("KeystoneMeshCorners", "0");
    }
    return settings;
  }

  static int configure() {
    // The application finds the engine's configuration folder beside the
    // binding's library; the options file lies there.
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    long options = KVXSwigWrapperJNI.AdvancedOptions_New();
    // A missing variable file is an empty list.
    KVXSwigWrapperJNI.AdvancedOptions_Read(options);
    int code = 0;
    for (Map.Entry<String, String> setting : settingsFromHandOver().entrySet()) {
      String type = setting.getKey().equals("NetworkDisplayDNSAddresses") ? "StringArray" : "String";
      code = set(options, setting.getKey(), type, setting.getValue());
      if (code != 0) {
        break;
      }
    }
    if (code == 0) {
      code = KVXSwigWrapperJNI.AdvancedOptions_Write(options);
    }
    if (code != 0) {
      fail(app, code);
    }
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    return code;
  }

  // Sets the variable of that name, or adds it (written whatever its value).
  static int set(long options, String name, String type, String value) {
    long count = KVXSwigWrapperJNI.DataFile_GetNumVariables(options);
    long v = KVXSwigWrapperJNI.DataFile_CreateNewVariable(options);
    KVXSwigWrapperJNI.DataFileEntry_SetName(v, name);
    KVXSwigWrapperJNI.DataFileEntry_SetDataTypeFromString(v, type);
    KVXSwigWrapperJNI.DataFileEntry_SetDataFromString(v, value);
    KVXSwigWrapperJNI.AdvancedVariable_SetDefaultValueString(v, "");
    KVXSwigWrapperJNI.AdvancedVariable_m_GenerateOutputLineIfDefault_set(v, true);
    int code = -1;
    for (int n = 0; n < count; n++) {
      long old = KVXSwigWrapperJNI.AdvancedOptions_GetNthVariable(options, n);
      if (name.equals(KVXSwigWrapperJNI.DataFileEntry_GetName(old))) {
        code = KVXSwigWrapperJNI.DataFile_SetNthVariable(options, n, v);
        break;
      }
    }
    if (code == -1) {
      code = KVXSwigWrapperJNI.DataFile_AddVariable(options, v);
    }
    KVXSwigWrapperJNI.delete_AdvancedVariable(v);
    return code;
  }

  static int run(boolean hidden) throws Exception {
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    long handle = 1;
    Frame frame = null;
    if (!hidden && !GraphicsEnvironment.isHeadless()) {
      Frame shown = new Frame("Dualforge");
      KVXDrawingSurface canvas = new KVXDrawingSurface();
      long[] drawable = {0};
      EventQueue.invokeAndWait(() -> {
        shown.setLayout(new BorderLayout());
        shown.add(canvas, BorderLayout.CENTER);
        shown.setSize(800, 600);
        shown.setVisible(true);
      });
      EventQueue.invokeAndWait(() -> drawable[0] = canvas.GetWindowHandle());
      if (drawable[0] != 0) {
        handle = drawable[0];
        frame = shown;
        System.out.printf("shown in a window (drawable 0x%x)%n", handle);
      } else {
        shown.dispose();
      }
    }
    int code = KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(app, handle);
    if (code == 0) {
      code = KVXSwigWrapperJNI.KVXApplication_SetOutputRepresentations(app, new String[] {"VYRKXSOX"});
    }
    long sequence = KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(app);
    if (code == 0) {
      // The screen region the front end chose: the master projector's, or
      // the handed-over ratio's.
      long region = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetScreenRegion(sequence);
      int boundary = KVXSwigWrapperJNI.VYRKXConfiguration_GetImageBoundaryType();
      if (region != 0 && boundary == 1) {
        KVXSwigWrapperJNI.ScreenRegion_SetProjectorToFill(region, KVXSwigWrapperJNI.VYRKXConfiguration_GetMasterProjector());
        long transform = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetCameraToScreenTransform(sequence);
        if (transform != 0) {
          KVXSwigWrapperJNI.CameraToScreenTransform_SetTransformType(transform,
              KVXSwigWrapperJNI.CameraToScreenTransform_TransUseProjectorToMatch_get());
        }
      } else if (region != 0 && boundary == 3 && KVXSwigWrapperJNI.VYRKXConfiguration_GetRatioHeight() > 0) {
        KVXSwigWrapperJNI.ScreenRegion_SetRatio(region, (float) KVXSwigWrapperJNI.VYRKXConfiguration_GetRatioWidth()
            / (float) KVXSwigWrapperJNI.VYRKXConfiguration_GetRatioHeight());
        // The transform read its type from the settings before the ratio was
        // set: on a flat screen the ratio's upright rectangle is the screen
        // region, not the measured mesh's corners.
        long transform = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetCameraToScreenTransform(sequence);
        if (transform != 0 && KVXSwigWrapperJNI.ScreenRegion_GetScreenType(region) == 1) {
          KVXSwigWrapperJNI.CameraToScreenTransform_SetTransformType(transform,
              KVXSwigWrapperJNI.CameraToScreenTransform_TransUseRatio_get());
        }
      }
      KVXSwigWrapperJNI.KVXApplication_SetMode(app, KVXSwigWrapperJNI.CalibrateSystem_get());
    }
    int lastTask = -1;
    int maintain = KVXSwigWrapperJNI.KVX_TASK_SEQUENCE_MAINTAIN_CONTROL_get();
    while (code == 0 && !KVXSwigWrapperJNI.TaskSequence_IsDone(sequence)) {
      int result = KVXSwigWrapperJNI.KVXApplication_Update(app);
      int task = KVXSwigWrapperJNI.TaskSequence_GetCurrentTaskNum(sequence);
      if (task != lastTask) {
        System.out.printf("[%d] task %d  %.1f s%n", task + 1, task, (System.currentTimeMillis() - START) / 1000.0);
        System.out.flush();
        lastTask = task;
      }
      if (result != 0 && result != maintain) {
        code = result;
      }
      if (frame != null) {
        KVXSwigWrapperJNI.KVXApplication_Paint(app);
      }
    }
    if (code == 0) {
      code = KVXSwigWrapperJNI.TaskSequence_GetErrorStatus(sequence);
    }
    if (code != 0) {
      fail(app, code);
    } else {
      System.out.printf("done  %.1f s%n", (System.currentTimeMillis() - START) / 1000.0);
    }
    KVXSwigWrapperJNI.KVXApplication_Release(app);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    if (frame != null) {
      frame.dispose();
    }
    return code;
  }

  // The engine's code and text to the front end.
  static void fail(long app, int code) {
    String text = KVXSwigWrapperJNI.ErrorHelper_GetErrorMessage(code);
    System.out.println("failed with " + code + ": " + text);
    long owner = app != 0 ? app : KVXSwigWrapperJNI.new_KVXGDIApplication();
    if (KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(owner, code, text) != 0) {
      System.err.println("LaunchDualforge: the message could not be written to the registry");
    }
    if (owner != app) {
      KVXSwigWrapperJNI.delete_KVXGDIApplication(owner);
    }
  }
}
