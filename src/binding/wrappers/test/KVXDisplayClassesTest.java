import java.util.ArrayList;
import java.util.List;
import swig.KVXSwigWrapperJNI;

// The natives of the foundation and display classes: every row once with
// valid arguments, once with a null handle or array where the row raises,
// and the edge cases of the object base, the vector, the monitor layout, the
// displays and the display manager.
public final class KVXDisplayClassesTest {
  static final class Raises {
    final String row;
    final Class<? extends Throwable> type;
    final String text;
    final Runnable body;

    Raises(String row, Class<? extends Throwable> type, String text, Runnable body) {
      this.row = row;
      this.type = type;
      this.text = text;
      this.body = body;
    }
  }

  static final String NPE_INT = "int & reference is null";
  static final String VEC = "kvx::Vector2 const & reference is null";

  static Raises npe(String row, String text, Runnable body) {
    return new Raises(row, NullPointerException.class, text, body);
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    // The application reads the installation's settings (the monitor list).
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    long c = KVXProbe.newCell(64);
    long d = KVXProbe.newCell(64);
    long e = KVXProbe.newCell(64);
    long f = KVXProbe.newCell(64);
    long buffer = KVXProbe.newCell(4 * 64 * 64);
    long colour = KVXProbe.newCell(8);
    long text = KVXProbe.newCell(64);
    KVXProbe.setInt(text, 0, 'k');

    // Object base, on a display manager.
    long manager = KVXSwigWrapperJNI.DisplayManager_New();
    Check.equal(1, KVXSwigWrapperJNI.Object_GetReferenceCount(manager), "a new object holds one count");
    KVXSwigWrapperJNI.Object_Register(manager);
    Check.equal(2, KVXSwigWrapperJNI.Object_GetReferenceCount(manager), "Register counts");
    KVXSwigWrapperJNI.Object_UnRegister(manager);
    Check.equal(1, KVXSwigWrapperJNI.Object_GetReferenceCount(manager), "UnRegister gives it up");
    long stream = KVXProbe.newStream();
    KVXSwigWrapperJNI.Object_Print(manager, stream);
    Check.that(KVXProbe.streamText(stream).contains("DisplayManager"), "Print writes the object");
    KVXProbe.deleteStream(stream);
    Check.equal("DisplayManager", KVXSwigWrapperJNI.Object_GetClassName(manager), "class name");
    Check.equal("DisplayManager", KVXSwigWrapperJNI.DisplayManager_GetClassName(manager), "class name");
    Check.equal(manager, KVXSwigWrapperJNI.SWIGDisplayManagerUpcast(manager), "upcast keeps the handle");

    // Vector.
    long v0 = KVXSwigWrapperJNI.new_Vector2__SWIG_0();
    Check.that(!KVXSwigWrapperJNI.Vector2_IsInitialized(v0), "a new vector is undefined");
    KVXSwigWrapperJNI.Vector2_Set2Vec(v0, -5, 0);
    Check.that(KVXSwigWrapperJNI.Vector2_IsInitialized(v0), "(-5, 0) is defined");
    long v1 = KVXSwigWrapperJNI.new_Vector2__SWIG_1(3, 4);
    Check.equal(25f, KVXSwigWrapperJNI.Vector2_MagnitudeSquared(v1), "magnitude squared");
    Check.equal(-15f, KVXSwigWrapperJNI.Vector2_Dot(v1, v0), "dot");
    Check.equal(80f, KVXSwigWrapperJNI.Vector2_DistanceSquared(v1, v0), "distance squared");
    KVXProbe.setFloat(c, 0, 7);
    KVXProbe.setFloat(c, 1, 8);
    long v2 = KVXSwigWrapperJNI.new_Vector2__SWIG_2(c);
    Check.equal(7f, KVXSwigWrapperJNI.Vector2_Getx(v2), "vector from an array: x");
    Check.equal(8f, KVXSwigWrapperJNI.Vector2_Gety(v2), "vector from an array: y");
    long v3 = KVXSwigWrapperJNI.new_Vector2__SWIG_3(v1);
    Check.equal(4f, KVXSwigWrapperJNI.Vector2_Gety(v3), "copy");
    long y = KVXSwigWrapperJNI.Vector2_Sety(v3);
    Check.equal(4f, KVXProbe.getFloat(y, 0), "the y handle reads y");
    Check.equal(3f, KVXSwigWrapperJNI.Vector2_Getx(v3), "Sety leaves the vector");
    KVXProbe.setFloat(y, 0, 9);
    Check.equal(9f, KVXSwigWrapperJNI.Vector2_Gety(v3), "the y handle writes y");
    Check.equal(v3, KVXSwigWrapperJNI.Vector2_Setx(v3), "the x handle is the vector's");
    KVXSwigWrapperJNI.Vector2_Set2VecInArray(v3, c);
    KVXSwigWrapperJNI.Vector2_Get2VecInArray(v1, d);
    Check.equal(7f, KVXSwigWrapperJNI.Vector2_Getx(v3), "Set2VecInArray");
    Check.equal(4f, KVXProbe.getFloat(d, 1), "Get2VecInArray");
    KVXSwigWrapperJNI.Vector2_Get2Vec__SWIG_0(v1, e, f);
    Check.equal(3f, KVXProbe.getFloat(e, 0), "Get2Vec float");
    KVXSwigWrapperJNI.Vector2_Get2Vec__SWIG_1(v1, e, f);
    Check.equal(4.0, KVXProbe.getDouble(f, 0), "Get2Vec double");
    Check.equal(0.6, KVXSwigWrapperJNI.Vector2_NormalizedDot(v1, KVXSwigWrapperJNI.new_Vector2__SWIG_1(1, 0)),
        "normalized dot");
    Check.that(KVXSwigWrapperJNI.Vector2_ApproximateEqualsLINF__SWIG_0(v1, v3, 5f), "within 5");
    long near = KVXSwigWrapperJNI.new_Vector2__SWIG_1(3.00005f, 4);
    Check.that(KVXSwigWrapperJNI.Vector2_ApproximateEqualsLINF__SWIG_1(v1, near), "within 0.0001");
    Check.that(!KVXSwigWrapperJNI.Vector2_ApproximateEqualsLINF__SWIG_1(v1, v3), "not within 0.0001");
    KVXSwigWrapperJNI.Vector2_Normalize(v1);
    Check.equal(0.6f, KVXSwigWrapperJNI.Vector2_Getx(v1), "normalize");
    long lo = KVXSwigWrapperJNI.new_Vector2__SWIG_0();
    long hi = KVXSwigWrapperJNI.new_Vector2__SWIG_0();
    KVXSwigWrapperJNI.Vector2_GetBoundingBox(v2, 1, lo, hi);
    Check.equal(7f, KVXSwigWrapperJNI.Vector2_Getx(lo), "bounding box of one point");
    Check.equal(-5.0, KVXSwigWrapperJNI.KVX_VECTOR2_UNDEFINED_NUMBER_get(), "undefined marker");
    Check.equal((double) 0.0001f, KVXSwigWrapperJNI.KVX_VECTOR2_DEFAULT_APPROX_EQUALS_EPS_get(), "eps");

    // Monitor layout.
    long layout = KVXSwigWrapperJNI.DisplayCoordinates_New();
    KVXSwigWrapperJNI.DisplayCoordinates_InitializeForAddingMonitors(layout, 1);
    KVXSwigWrapperJNI.DisplayCoordinates_AddClusterMonitor(layout, 0, 0, 640, 480, e, f);
    KVXSwigWrapperJNI.DisplayCoordinates_SetDisplaysToBeUsed(layout, 0, 0);
    Check.equal(1, KVXSwigWrapperJNI.DisplayCoordinates_GetTotalNumMonitorThatCouldBeUsed(layout), "one monitor");
    Check.equal(1, KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorUsed(layout), "one used");
    Check.equal(1L, KVXSwigWrapperJNI.DisplayCoordinates_GetNumClusterMonitor(layout), "one cluster");
    Check.equal(1, KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorInCluster(layout, 0), "in cluster");
    Check.equal(1, KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorUsedInCluster(layout, 0), "used in cluster");
    KVXSwigWrapperJNI.DisplayCoordinates_GetGlobalMonitorCoordinates(layout, 0, c, d, e, f);
    Check.equal(640, KVXProbe.getInt(e, 0), "monitor right");
    KVXProbe.setInt(e, 0, 0);
    KVXSwigWrapperJNI.DisplayCoordinates_GetMonitorCoordinates(layout, 0, c, d, e, f);
    Check.equal(640, KVXProbe.getInt(e, 0), "the older name, the same operation");
    KVXSwigWrapperJNI.DisplayCoordinates_GetGlobalMonitorCoordinatesAnyMonitor(layout, 0, c, d, e, f);
    Check.equal(480, KVXProbe.getInt(f, 0), "any monitor bottom");
    KVXSwigWrapperJNI.DisplayCoordinates_GetClusterMonitorBoundingBox(layout, 0, c, d, e, f);
    KVXSwigWrapperJNI.DisplayCoordinates_GetFullWindowSize(layout, c, d, e, f);
    Check.equal(640, KVXProbe.getInt(e, 0), "full window right");
    int[] a1 = {-1}, a2 = {-1}, a3 = {-1, 11, 12}, a4 = {-1};
    KVXSwigWrapperJNI.DisplayCoordinates_GetFullWindowSizeLocalMachine(layout, a1, a2, a3, a4);
    Check.equal(640, a3[0], "local machine right into element 0");
    Check.equal(11, a3[1], "element 1 kept");
    Check.equal(12, a3[2], "element 2 kept");
    int[] b1 = {-1}, b2 = {-1};
    Check.throwsWith(IndexOutOfBoundsException.class, "Array must contain at least 1 element",
        () -> KVXSwigWrapperJNI.DisplayCoordinates_GetFullWindowSizeLocalMachine(layout, b1, b2, new int[0], a4),
        "a length-0 third array");
    Check.equal(-1, b1[0], "nothing written into the first array");
    Check.equal(-1, b2[0], "nothing written into the second array");
    KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorPerRowAndColumn(layout, e, f);
    // The size fields belong to a display's initialisation.
    Check.equal(0L, KVXSwigWrapperJNI.DisplayCoordinates_GetWidth(layout), "width");
    Check.equal(0L, KVXSwigWrapperJNI.DisplayCoordinates_GetHeight(layout), "height");
    Check.equal("DisplayCoordinates", KVXSwigWrapperJNI.DisplayCoordinates_GetClassName(layout), "class name");
    Check.equal(layout, KVXSwigWrapperJNI.SWIGDisplayCoordinatesUpcast(layout), "upcast");
    KVXSwigWrapperJNI.DisplayCoordinates_Reset(layout);
    Check.equal(0, KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorUsed(layout), "reset");
    KVXSwigWrapperJNI.Object_Release(layout);

    // Displays.
    long gdi = KVXSwigWrapperJNI.WindowsGDIDisplay_New();
    Check.equal("WindowsGDIDisplay", KVXSwigWrapperJNI.Object_GetClassName(gdi), "a display's own class name");
    Check.equal("WindowsGDIDisplay", KVXSwigWrapperJNI.Display_GetClassName(gdi), "class name");
    Check.equal("WindowsGDIDisplay", KVXSwigWrapperJNI.WindowsDisplay_GetClassName(gdi), "class name");
    Check.equal("WindowsGDIDisplay", KVXSwigWrapperJNI.WindowsGDIDisplay_GetClassName(gdi), "class name");
    long window = KVXProbe.newCell(8);
    // No window: the display draws off-screen.
    KVXProbe.setLong(window, 0);
    KVXSwigWrapperJNI.WindowsDisplay_SetWindowHandle(gdi, window);
    long held = KVXSwigWrapperJNI.WindowsDisplay_GetWindowHandle(gdi);
    Check.that(held != 0 && held != window, "the window handle in a new cell");
    Check.equal(0L, KVXProbe.getLong(held), "the handle held");
    KVXSwigWrapperJNI.WindowsDisplay_SetMonitorCoordinates(gdi);
    long init = KVXSwigWrapperJNI.WindowsGDIDisplay_Initialize__SWIG_0(gdi, window);
    Check.equal(0L, KVXProbe.getLong(init), "Initialize on the window: its result in a cell");
    long init1 = KVXSwigWrapperJNI.WindowsGDIDisplay_Initialize__SWIG_1(gdi);
    Check.equal(0L, KVXProbe.getLong(init1), "Initialize without arguments");
    Check.that(KVXSwigWrapperJNI.WindowsGDIDisplay_InitializedP(gdi), "initialised");
    Check.equal(3, KVXSwigWrapperJNI.Display_ColorDepth_get(), "three bytes a pixel");
    Check.equal(2, KVXSwigWrapperJNI.Display_GetColorOrder(gdi), "colour order");
    Check.equal(2, KVXSwigWrapperJNI.WindowsGDIDisplay_GetColorOrder(gdi), "colour order");
    Check.equal(0, KVXSwigWrapperJNI.Display_Clear(gdi), "clear");
    Check.equal(0, KVXSwigWrapperJNI.WindowsGDIDisplay_Clear(gdi), "clear");
    KVXSwigWrapperJNI.Display_PushBytes__SWIG_1(gdi, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.Display_PushBytes__SWIG_0(gdi, 0, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.WindowsGDIDisplay_PushBytes__SWIG_0(gdi, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.WindowsGDIDisplay_PushBytes__SWIG_1(gdi, 0, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.Display_PullBytes(gdi, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.WindowsGDIDisplay_PullBytes(gdi, 0, 0, 4, 4, buffer);
    KVXSwigWrapperJNI.Display_DrawLine(gdi, 0, 0, 3, 3, colour);
    KVXSwigWrapperJNI.WindowsGDIDisplay_DrawLine(gdi, 0, 0, 3, 3, colour);
    KVXSwigWrapperJNI.Display_ResetWarping(gdi);
    KVXSwigWrapperJNI.WindowsGDIDisplay_ResetWarping(gdi);
    Check.that(KVXSwigWrapperJNI.Display_LoadTexture(gdi, "no such texture.png") != 0, "a missing texture");
    Check.that(KVXSwigWrapperJNI.WindowsGDIDisplay_LoadTexture(gdi, null) != 0, "a null file name");
    KVXSwigWrapperJNI.Display_DisplayMessage(gdi, "message", 1, 1);
    KVXSwigWrapperJNI.WindowsGDIDisplay_DisplayMessage(gdi, null, 1, 1);
    KVXProbe.setInt(colour, 0, 0x00FFFFFF);
    long surface = KVXProbe.newMemoryWindow(64, 64);
    // Size 24 by default: the same picture as an explicit 24, unlike 48.
    int w = KVXSwigWrapperJNI.Display_GetInputTextureWidth(gdi);
    int h = KVXSwigWrapperJNI.Display_GetInputTextureHeight(gdi);
    Check.equal(640, w, "texture width of the monitor");
    Check.equal(480, h, "texture height of the monitor");
    long blank = KVXProbe.windowDigest(surface);
    long[] pictures = new long[3];
    for (int k = 0; k < 3; ++k) {
      KVXSwigWrapperJNI.WindowsGDIDisplay_Clear(gdi);
      KVXProbe.deleteMemoryWindow(surface);
      surface = KVXProbe.newMemoryWindow(64, 64);
      KVXProbe.setLong(window, surface);
      KVXSwigWrapperJNI.WindowsDisplay_SetWindowHandle(gdi, window);
      if (k == 0) {
        KVXSwigWrapperJNI.Display_DrawText(gdi, text, 2, 2, colour, 24);
      } else if (k == 1) {
        KVXSwigWrapperJNI.WindowsGDIDisplay_DrawText__SWIG_1(gdi, text, 2, 2, colour);
      } else {
        KVXSwigWrapperJNI.WindowsGDIDisplay_DrawText__SWIG_0(gdi, text, 2, 2, colour, 48);
      }
      pictures[k] = KVXProbe.windowDigest(surface);
    }
    Check.that(pictures[0] != blank, "the text is drawn");
    Check.equal(pictures[0], pictures[1], "DrawText without a size draws at 24");
    Check.that(pictures[0] != pictures[2], "size 48 draws otherwise");
    KVXProbe.setLong(window, 0);
    KVXSwigWrapperJNI.WindowsDisplay_SetWindowHandle(gdi, window);
    KVXProbe.deleteMemoryWindow(surface);
    KVXSwigWrapperJNI.Display_SetShowInitialLineImage(gdi, 0);
    Check.equal(0, KVXSwigWrapperJNI.Display_GetShowInitialLineImage(gdi), "show initial line image");
    KVXSwigWrapperJNI.WindowsGDIDisplay_SetWireFrameMode(gdi, 1);
    Check.equal(1, KVXSwigWrapperJNI.WindowsGDIDisplay_GetWireFrameMode(gdi), "wire frame");
    KVXSwigWrapperJNI.WindowsGDIDisplay_SetEmulateResults(gdi, 1);
    Check.equal(1, KVXSwigWrapperJNI.WindowsGDIDisplay_GetEmulateResults(gdi), "emulate results");
    KVXSwigWrapperJNI.WindowsGDIDisplay_SetEmulateResults(gdi, 0);
    long dw = KVXProbe.newCell(8);
    long dh = KVXProbe.newCell(8);
    KVXProbe.setLong(dw, 32);
    KVXProbe.setLong(dh, 16);
    Check.that(KVXSwigWrapperJNI.WindowsGDIDisplay_SetInputTextureMapSize(gdi, dw, dh) != 0, "a result cell");
    Check.equal(32, KVXSwigWrapperJNI.Display_GetInputTextureWidth(gdi), "texture width");
    Check.equal(16, KVXSwigWrapperJNI.Display_GetInputTextureHeight(gdi), "texture height");
    Check.that(KVXSwigWrapperJNI.WindowsGDIDisplay_Render__SWIG_0(gdi) != 0, "render: a result cell");
    Check.that(KVXSwigWrapperJNI.WindowsGDIDisplay_Render__SWIG_1(gdi, window) != 0, "render on a window");
    String saved = Check.scratch().resolve("display.bmp").toString();
    KVXSwigWrapperJNI.WindowsGDIDisplay_SaveImageToFile(gdi, saved);
    Check.equal(gdi, KVXSwigWrapperJNI.SWIGDisplayUpcast(gdi), "upcast");
    Check.equal(gdi, KVXSwigWrapperJNI.SWIGWindowsDisplayUpcast(gdi), "upcast");
    Check.equal(gdi, KVXSwigWrapperJNI.SWIGWindowsGDIDisplayUpcast(gdi), "upcast");

    // Display manager.
    Check.equal(0L, KVXSwigWrapperJNI.DisplayManager_GetDisplay(manager), "a new manager has no display");
    Check.equal(0, KVXSwigWrapperJNI.DisplayManager_GetTotalNumMonitorThatCouldBeUsed(manager),
        "no display: no monitors, nothing read");
    String pictureName = KVXProbe.calibrationDisplayImageFileName();
    Check.that(!pictureName.isEmpty(), "the engine names its display picture");
    Check.equal(pictureName, KVXSwigWrapperJNI.DisplayManager_GetImageFileName(manager),
        "a new manager's image name is the calibration display picture's");
    KVXSwigWrapperJNI.DisplayManager_SetImageFileName(manager, "");
    Check.equal("", KVXSwigWrapperJNI.DisplayManager_GetImageFileName(manager), "an empty image name");
    KVXSwigWrapperJNI.DisplayManager_SetDisplay(manager, gdi);
    Check.equal(gdi, KVXSwigWrapperJNI.DisplayManager_GetDisplay(manager), "the display held");
    Check.that(KVXSwigWrapperJNI.DisplayManager_GetTotalNumMonitorThatCouldBeUsed(manager) >= 1, "its monitors");
    int[] m = {-1}, n = {-1}, o = {-1}, p = {-1};
    KVXSwigWrapperJNI.DisplayManager_GetNumberedMonitorCoordinates(manager, 0, m, n, o, p);
    Check.that(o[0] > m[0], "the first monitor's coordinates");
    KVXSwigWrapperJNI.DisplayManager_InitializeDisplayUseArrayFromClassInitializer(manager);
    KVXSwigWrapperJNI.DisplayManager_ResetDisplaysUsedInfo(manager);
    KVXSwigWrapperJNI.DisplayManager_SetDisplaysUsed(manager, 0, 1);
    KVXSwigWrapperJNI.DisplayManager_ActivateUseOfComponentDisplaySubset(manager);
    KVXSwigWrapperJNI.DisplayManager_DrawBigNumbersWithOneOffset(manager);
    KVXSwigWrapperJNI.DisplayManager_ShowCameraFocusPattern__SWIG_0(manager);
    KVXSwigWrapperJNI.DisplayManager_ShowCameraFocusPattern__SWIG_1(manager, 1);
    KVXSwigWrapperJNI.DisplayManager_SetDisplay(manager, 0);

    // Null handles and arrays where a row raises; the operation is not called.
    long v = KVXSwigWrapperJNI.new_Vector2__SWIG_1(1, 2);
    List<Raises> raises = new ArrayList<>();
    raises.add(npe("Object_Print", "std::ostream & reference is null", () -> KVXSwigWrapperJNI.Object_Print(manager, 0)));
    raises.add(npe("new_Vector2__SWIG_3", VEC, () -> KVXSwigWrapperJNI.new_Vector2__SWIG_3(0)));
    raises.add(npe("Vector2_Get2Vec__SWIG_0", "float & reference is null", () -> KVXSwigWrapperJNI.Vector2_Get2Vec__SWIG_0(v, 0, 0)));
    raises.add(npe("Vector2_Get2Vec__SWIG_0 (y)", "float & reference is null", () -> KVXSwigWrapperJNI.Vector2_Get2Vec__SWIG_0(v, e, 0)));
    raises.add(npe("Vector2_Get2Vec__SWIG_1", "double & reference is null", () -> KVXSwigWrapperJNI.Vector2_Get2Vec__SWIG_1(v, 0, f)));
    raises.add(npe("Vector2_Dot", VEC, () -> KVXSwigWrapperJNI.Vector2_Dot(v, 0)));
    raises.add(npe("Vector2_NormalizedDot", VEC, () -> KVXSwigWrapperJNI.Vector2_NormalizedDot(v, 0)));
    raises.add(npe("Vector2_DistanceSquared", VEC, () -> KVXSwigWrapperJNI.Vector2_DistanceSquared(v, 0)));
    raises.add(npe("Vector2_ApproximateEqualsLINF__SWIG_0", VEC, () -> KVXSwigWrapperJNI.Vector2_ApproximateEqualsLINF__SWIG_0(v, 0, 1)));
    raises.add(npe("Vector2_ApproximateEqualsLINF__SWIG_1", VEC, () -> KVXSwigWrapperJNI.Vector2_ApproximateEqualsLINF__SWIG_1(v, 0)));
    raises.add(npe("Vector2_GetBoundingBox (min)", "kvx::Vector2 & reference is null", () -> KVXSwigWrapperJNI.Vector2_GetBoundingBox(v, 1, 0, hi)));
    raises.add(npe("Vector2_GetBoundingBox (max)", "kvx::Vector2 & reference is null", () -> KVXSwigWrapperJNI.Vector2_GetBoundingBox(v, 1, lo, 0)));
    long lay = KVXSwigWrapperJNI.DisplayCoordinates_New();
    raises.add(npe("DisplayCoordinates_AddClusterMonitor", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_AddClusterMonitor(lay, 0, 0, 1, 1, 0, f)));
    raises.add(npe("DisplayCoordinates_AddClusterMonitor (f)", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_AddClusterMonitor(lay, 0, 0, 1, 1, e, 0)));
    raises.add(npe("DisplayCoordinates_GetGlobalMonitorCoordinates", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetGlobalMonitorCoordinates(lay, 0, c, d, e, 0)));
    raises.add(npe("DisplayCoordinates_GetMonitorCoordinates", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetMonitorCoordinates(lay, 0, 0, d, e, f)));
    raises.add(npe("DisplayCoordinates_GetGlobalMonitorCoordinatesAnyMonitor", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetGlobalMonitorCoordinatesAnyMonitor(lay, 0, c, 0, e, f)));
    raises.add(npe("DisplayCoordinates_GetClusterMonitorBoundingBox", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetClusterMonitorBoundingBox(lay, 0, c, d, 0, f)));
    raises.add(npe("DisplayCoordinates_GetFullWindowSize", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetFullWindowSize(lay, 0, d, e, f)));
    raises.add(npe("DisplayCoordinates_GetFullWindowSizeLocalMachine", "array null", () -> KVXSwigWrapperJNI.DisplayCoordinates_GetFullWindowSizeLocalMachine(lay, a1, null, a3, a4)));
    raises.add(npe("DisplayCoordinates_GetNumMonitorPerRowAndColumn", NPE_INT, () -> KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorPerRowAndColumn(lay, e, 0)));
    raises.add(npe("WindowsDisplay_SetWindowHandle", "HWND const & reference is null", () -> KVXSwigWrapperJNI.WindowsDisplay_SetWindowHandle(gdi, 0)));
    raises.add(npe("WindowsGDIDisplay_Initialize__SWIG_0", "HWND const & reference is null", () -> KVXSwigWrapperJNI.WindowsGDIDisplay_Initialize__SWIG_0(gdi, 0)));
    raises.add(npe("WindowsGDIDisplay_Render__SWIG_1", "Attempt to dereference null HDC", () -> KVXSwigWrapperJNI.WindowsGDIDisplay_Render__SWIG_1(gdi, 0)));
    raises.add(npe("WindowsGDIDisplay_SetInputTextureMapSize", "Attempt to dereference null DWORD", () -> KVXSwigWrapperJNI.WindowsGDIDisplay_SetInputTextureMapSize(gdi, 0, 0)));
    raises.add(npe("WindowsGDIDisplay_SetInputTextureMapSize (height)", "Attempt to dereference null DWORD", () -> KVXSwigWrapperJNI.WindowsGDIDisplay_SetInputTextureMapSize(gdi, dw, 0)));
    raises.add(npe("DisplayManager_GetNumberedMonitorCoordinates", "array null", () -> KVXSwigWrapperJNI.DisplayManager_GetNumberedMonitorCoordinates(manager, 0, m, n, o, null)));
    raises.add(new Raises("DisplayManager_GetNumberedMonitorCoordinates (empty)", IndexOutOfBoundsException.class,
        "Array must contain at least 1 element", () -> KVXSwigWrapperJNI.DisplayManager_GetNumberedMonitorCoordinates(manager, 0, new int[0], n, o, p)));
    raises.add(npe("DisplayManager_SetImageFileName", "null std::string", () -> KVXSwigWrapperJNI.DisplayManager_SetImageFileName(manager, null)));
    for (Raises r : raises) {
      Check.throwsWith(r.type, r.text, r.body, r.row);
    }
    Check.equal(0, KVXSwigWrapperJNI.DisplayCoordinates_GetNumMonitorUsed(lay), "a raising row changes nothing");

    // A null self gives the zero result and calls nothing.
    Check.equal(0, KVXSwigWrapperJNI.Object_GetReferenceCount(0), "null self: 0");
    Check.equal(null, KVXSwigWrapperJNI.Object_GetClassName(0), "null self: null name");
    Check.equal(0L, KVXSwigWrapperJNI.WindowsGDIDisplay_Render__SWIG_0(0), "null self: no cell");
    KVXSwigWrapperJNI.Display_SetShowInitialLineImage(0, 1);
    KVXSwigWrapperJNI.Object_Release(0);

    KVXSwigWrapperJNI.WindowsGDIDisplay_Uninitialize(gdi);
    Check.that(!KVXSwigWrapperJNI.WindowsGDIDisplay_InitializedP(gdi), "uninitialised");
    KVXSwigWrapperJNI.Display_Reset(gdi);
    KVXSwigWrapperJNI.Object_Release(gdi);
    KVXSwigWrapperJNI.Object_Release(lay);
    KVXSwigWrapperJNI.Object_Release(manager);
    for (long h2 : new long[] {v, v0, v1, v2, v3, lo, hi, near}) {
      KVXSwigWrapperJNI.delete_Vector2(h2);
    }
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }

  private KVXDisplayClassesTest() {}
}
