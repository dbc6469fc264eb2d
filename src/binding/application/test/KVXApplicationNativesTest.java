import java.util.ArrayList;
import java.util.List;
import swig.KVXSwigWrapperJNI;

// Every native method of the application objects, called once through the
// signature the Java side declares: a native whose C++ side takes other
// arguments or gives another result fails here rather than in the field.
// Reads and edits run on a fresh application; the calls that act (start a
// program, show or wait, step or draw, give up or free) get the null handle,
// which the natives answer without touching anything.
public final class KVXApplicationNativesTest {
  interface Call {
    Object run();
  }

  static final class Row {
    final String name;
    final Object expected;
    final Call call;

    Row(String name, Object expected, Call call) {
      this.name = name;
      this.expected = expected;
      this.call = call;
    }
  }

  static final Object ANY = new Object();

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.that(app != 0, "an application");
    final long none = 0;
    List<Row> rows = new ArrayList<>();

    // Creation, release and destruction.
    rows.add(new Row("KVXApplication_Release", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_Release(none); return null; }));
    rows.add(new Row("KVXGDIApplication_Release", null,
        () -> { KVXSwigWrapperJNI.KVXGDIApplication_Release(none); return null; }));
    rows.add(new Row("delete_KVXApplication", null,
        () -> { KVXSwigWrapperJNI.delete_KVXApplication(none); return null; }));
    rows.add(new Row("delete_KVXGDIApplication", null,
        () -> { KVXSwigWrapperJNI.delete_KVXGDIApplication(none); return null; }));
    rows.add(new Row("KVXApplication_Initialize", 0, () -> KVXSwigWrapperJNI.KVXApplication_Initialize(none, 0L)));
    rows.add(new Row("KVXGDIApplication_Initialize", 0,
        () -> KVXSwigWrapperJNI.KVXGDIApplication_Initialize(none, 0L)));
    rows.add(new Row("KVXApplication_UnsignedLongInitialize", 1,
        () -> KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(app, 0L)));
    rows.add(new Row("KVXGDIApplication_ReInitialize", 0,
        () -> KVXSwigWrapperJNI.KVXGDIApplication_ReInitialize(none, 1)));
    rows.add(new Row("KVXGDIApplication_GetWindowsGDIDisplay", ANY,
        () -> KVXSwigWrapperJNI.KVXGDIApplication_GetWindowsGDIDisplay(app)));
    rows.add(new Row("KVXApplication_GetCalibrationSequence", true,
        () -> KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(app) != 0));
    rows.add(new Row("KVXGDIApplication_GetClassName", "KVXGDIApplication",
        () -> KVXSwigWrapperJNI.KVXGDIApplication_GetClassName(app)));

    // Modes, stepping and drawing.
    rows.add(new Row("KVXApplication_GetMode", ANY, () -> KVXSwigWrapperJNI.KVXApplication_GetMode(app)));
    rows.add(new Row("KVXApplication_SetMode", null, () -> {
      KVXSwigWrapperJNI.KVXApplication_SetMode(app, KVXSwigWrapperJNI.KVXApplication_GetMode(app));
      return null;
    }));
    rows.add(new Row("KVXApplication_Update", 0, () -> KVXSwigWrapperJNI.KVXApplication_Update(none)));
    rows.add(new Row("KVXApplication_Paint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_Paint(none); return null; }));
    rows.add(new Row("KVXGDIApplication_Paint", null,
        () -> { KVXSwigWrapperJNI.KVXGDIApplication_Paint(none); return null; }));
    rows.add(new Row("KVXApplication_ShowImage", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_ShowImage(none, "picture.bmp")));
    rows.add(new Row("KVXGDIApplication_WaitForShowGUISignal", 0,
        () -> KVXSwigWrapperJNI.KVXGDIApplication_WaitForShowGUISignal(none)));
    rows.add(new Row("SetupProjectors_get", 0, () -> KVXSwigWrapperJNI.SetupProjectors_get()));
    rows.add(new Row("FillRegion_get", 1, () -> KVXSwigWrapperJNI.FillRegion_get()));
    rows.add(new Row("CalibrateSystem_get", 2, () -> KVXSwigWrapperJNI.CalibrateSystem_get()));
    rows.add(new Row("DisplayImage_get", 3, () -> KVXSwigWrapperJNI.DisplayImage_get()));
    rows.add(new Row("ShowDisplayIDs_get", 256, () -> KVXSwigWrapperJNI.ShowDisplayIDs_get()));
    rows.add(new Row("NetworkDisplayType_get", 0, () -> KVXSwigWrapperJNI.NetworkDisplayType_get()));
    rows.add(new Row("WindowsGDIDisplayType_get", 1, () -> KVXSwigWrapperJNI.WindowsGDIDisplayType_get()));
    rows.add(new Row("FAKESPACE_get", 1, () -> KVXSwigWrapperJNI.FAKESPACE_get()));

    // Keystone and control-point editing.
    rows.add(new Row("KVXApplication_KeyboardSelectKeyStonePoint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_KeyboardSelectKeyStonePoint(app, 1); return null; }));
    rows.add(new Row("KVXApplication_MoveKeyStonePoint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_MoveKeyStonePoint(app, 0, true); return null; }));
    rows.add(new Row("KVXApplication_MouseSelectKeyStonePoint", true, () -> {
      int selected = KVXSwigWrapperJNI.KVXApplication_MouseSelectKeyStonePoint(app, 3, 4);
      return selected == 0 || selected == 1;
    }));
    rows.add(new Row("KVXApplication_MouseSetKeyStonePoint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_MouseSetKeyStonePoint(app, 3, 4); return null; }));
    rows.add(new Row("KVXApplication_SetKeyStonePointPosition", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SetKeyStonePointPosition(app, 0, 3, 4); return null; }));
    rows.add(new Row("KVXApplication_SetDefaultKeyStonePointPositions", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SetDefaultKeyStonePointPositions(app, 640, 480); return null; }));
    rows.add(new Row("KVXApplication_FinishSettingKeystonePoints", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_FinishSettingKeystonePoints(app); return null; }));
    rows.add(new Row("KVXApplication_GetClosestKeyStonePoint", ANY, () -> {
      long corner = KVXSwigWrapperJNI.KVXApplication_GetClosestKeyStonePoint(app, 0, 0);
      Check.that(corner != 0, "a corner vector");
      KVXSwigWrapperJNI.delete_Vector2(corner);
      return corner;
    }));
    rows.add(new Row("KVXApplication_SelectNextControlPoint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SelectNextControlPoint(app); return null; }));
    rows.add(new Row("KVXApplication_SelectControlPointById", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SelectControlPointById(app, 0); return null; }));
    rows.add(new Row("KVXApplication_SelectControlPointByPosition", true,
        () -> KVXSwigWrapperJNI.KVXApplication_SelectControlPointByPosition(app, 3, 4) >= -1));
    rows.add(new Row("KVXApplication_SetCurrentControlPointPosition", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SetCurrentControlPointPosition(app, 3, 4); return null; }));
    rows.add(new Row("KVXApplication_TranslateControlPoint", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_TranslateControlPoint(app, 0, false); return null; }));
    rows.add(new Row("KVXApplication_SetControlPointsGrid", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SetControlPointsGrid(app, 3, 3); return null; }));
    rows.add(new Row("KVXApplication_SetDefaultControlPointPositions", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_SetDefaultControlPointPositions(app, 640, 480); return null; }));
    rows.add(new Row("KVXApplication_FinishSettingControlPoints", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_FinishSettingControlPoints(app); return null; }));

    // Projector connections, messages and the movie player.
    rows.add(new Row("KVXApplication_PrepareForParallelProjectorConnectionInit", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_PrepareForParallelProjectorConnectionInit(none, 2)));
    rows.add(new Row("KVXApplication_VisualVerifyProjectorConnection", false,
        () -> KVXSwigWrapperJNI.KVXApplication_VisualVerifyProjectorConnection(none, 0)));
    rows.add(new Row("KVXApplication_DisplayMessage", null,
        () -> { KVXSwigWrapperJNI.KVXApplication_DisplayMessage(none, "a message"); return null; }));
    rows.add(new Row("KVXApplication_WriteMessageToFile", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_WriteMessageToFile(none, "a message")));
    rows.add(new Row("KVXApplication_WriteMessageToRegistry", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_WriteMessageToRegistry(none, 3, "a message")));
    rows.add(new Row("KVXApplication_DeleteMessageFile", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_DeleteMessageFile(none)));
    rows.add(new Row("KVXApplication_LaunchMoviePlayer", 0,
        () -> KVXSwigWrapperJNI.KVXApplication_LaunchMoviePlayer(none, "/bin/true", "a", "b", "c")));
    rows.add(new Row("KVXGDIApplication_LaunchMoviePlayer", 0,
        () -> KVXSwigWrapperJNI.KVXGDIApplication_LaunchMoviePlayer(none, "/bin/true", "a", "b", "c")));

    for (Row row : rows) {
      try {
        Object result = row.call.run();
        if (row.expected != ANY) {
          Check.equal(row.expected, result, row.name);
        }
      } catch (Throwable t) {
        Check.that(false, row.name + ": threw " + t);
      }
    }
    KVXSwigWrapperJNI.KVXApplication_Release(app);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}
