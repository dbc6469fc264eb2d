import java.awt.Image;
import java.awt.image.PixelGrabber;
import swig.KVXSwigWrapperJNI;

// The rules by which every native method crosses the Java boundary: handles,
// strings, string lists, output cells, exceptions and their texts, and the
// camera picture as a Java image.
public final class KVXConventionsTest {
  static int pixel(Image image, int x, int y) throws InterruptedException {
    int[] argb = new int[1];
    PixelGrabber grabber = new PixelGrabber(image, x, y, 1, 1, argb, 0, 1);
    Check.that(grabber.grabPixels(5000), "the picture's pixels can be read");
    return argb[0];
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();

    // String[] results and arguments.
    Check.equal(0, KVXProbe.echoWideList(new String[] {"", "after the end"}).length,
        "a list starting with the empty string");
    Check.equal(0, KVXProbe.echoWideList(new String[0]).length, "a length-0 list");
    Check.equal(0, KVXProbe.countWideList(new String[0]), "a length-0 argument ends at once");
    Check.equal(2, KVXProbe.countWideList(new String[] {"a", "b"}), "two strings and the end");
    String[] text = {"VYRKXSOX", "Grüße", "\uD83D\uDE00 two units", "日本"};
    Check.equalArrays(text, KVXProbe.echoWideList(text), "UTF-16 units through a wide list");
    String[] makes = KVXSwigWrapperJNI.ProjectorChooser_GetNamesOfProjectorMakes();
    Check.that(makes != null, "the projector makes are listed");
    for (String make : makes) {
      Check.that(!make.isEmpty(), "no empty make before the end");
    }

    // Values by handle, strings, output cells.
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.that(app != 0, "an application");
    Check.throwsWith(NullPointerException.class, "Attempt to dereference null FullModelName",
        () -> KVXSwigWrapperJNI.KVXApplication_CreateNewProjectorConnection(app, 0, 0L, "127.0.0.2", 1),
        "a model of handle 0");
    Check.throwsWith(NullPointerException.class, "Attempt to dereference null HWND",
        () -> KVXSwigWrapperJNI.KVXApplication_Initialize(app, 0L), "a window cell of handle 0");
    Check.throwsWith(NullPointerException.class, "null std::wstring",
        () -> KVXSwigWrapperJNI.new_FullModelName(null, "PLV-HD2000"), "a null make");
    Check.throwsWith(NullPointerException.class, "null std::wstring",
        () -> KVXSwigWrapperJNI.KVXApplication_LaunchMoviePlayer(app, "/bin/true", "a", null, "c"),
        "a null third movie-player string");
    long model = KVXSwigWrapperJNI.new_FullModelName("Sanyo", "PLV-HD2000 ü");
    Check.equal("Sanyo", KVXSwigWrapperJNI.FullModelName_GetMake(model), "make");
    Check.equal("PLV-HD2000 ü", KVXSwigWrapperJNI.FullModelName_GetModel(model), "model");
    KVXSwigWrapperJNI.delete_FullModelName(model);
    KVXSwigWrapperJNI.delete_FullModelName(0);

    long sequence = KVXSwigWrapperJNI.KVXApplication_GetCalibrationSequence(app);
    long engines = KVXSwigWrapperJNI.ProjectorCalibrationTaskSequence_GetWarpEngineManager(sequence);
    Check.that(engines != 0 && (engines >>> 48) == 0, "a manager handle with the upper bits zero");
    Check.throwsWith(IndexOutOfBoundsException.class, "Array must contain at least 1 element",
        () -> KVXSwigWrapperJNI.WarpEngineManager_AreWarpingBoxesEnabled(engines, new int[0]),
        "an empty output cell");
    Check.throwsWith(NullPointerException.class, "array null",
        () -> KVXSwigWrapperJNI.WarpEngineManager_AreWarpingBoxesEnabled(engines, null),
        "a null output cell");
    int[] cell = {7, 7, 7};
    int result = KVXSwigWrapperJNI.WarpEngineManager_AreWarpingBoxesEnabled(engines, cell);
    Check.equal(0, result, "no engines: nothing to report");
    Check.equal(0, cell[0], "element 0 written (no engine warps)");
    Check.equal(7, cell[1], "element 1 untouched");

    // A zero self handle gives the zero result and calls nothing.
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_Update(0), "Update of handle 0");
    Check.equal(null, KVXSwigWrapperJNI.KVXGDIApplication_GetClassName(0), "class name of handle 0");
    Check.equal(false, KVXSwigWrapperJNI.TaskSequence_IsDone(0), "IsDone of handle 0");
    KVXSwigWrapperJNI.KVXApplication_SetMode(0, 1);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(0);
    Check.equal("KVXGDIApplication", KVXSwigWrapperJNI.KVXGDIApplication_GetClassName(app), "class name");

    // The camera picture: 16 bits keep the high byte of each sample; red
    // comes from the third sample, blue from the first.
    long camera16 = KVXProbe.newCameraWithPicture(3, 2, 1,
        new int[] {0x12AB, 0x34CD, 0x56EF, 0xFF00, 0x0000, 0x8000});
    Image image = KVXSwigWrapperJNI.Camera_GetOutputImageContainer(camera16);
    Check.that(image != null, "a 16-bit picture");
    if (image != null) {
      Check.equal(0xFF563412, pixel(image, 0, 0), "16-bit pixel 0x12/0x34/0x56");
      Check.equal(0xFF8000FF, pixel(image, 1, 0), "16-bit pixel 0xFF/0x00/0x80");
    }
    long camera8 = KVXProbe.newCameraWithPicture(2, 1, 2, new int[] {1, 2, 3, 200, 100, 50});
    Image image8 = KVXSwigWrapperJNI.Camera_GetOutputImageContainer(camera8);
    Check.that(image8 != null, "an 8-bit picture");
    if (image8 != null) {
      Check.equal(0xFF030201, pixel(image8, 0, 0), "8-bit pixel, row 0");
      Check.equal(0xFF3264C8, pixel(image8, 0, 1), "8-bit pixel, row 1");
    }
    long mono = KVXProbe.newCameraWithPicture(0, 2, 2, new int[] {9, 9, 9, 9});
    Check.equal(null, KVXSwigWrapperJNI.Camera_GetOutputImageContainer(mono), "a monochrome picture");
    Check.equal(null, KVXSwigWrapperJNI.Camera_GetOutputImageContainer(0), "no camera");
    KVXProbe.releaseObject(camera16);
    KVXProbe.releaseObject(camera8);
    KVXProbe.releaseObject(mono);

    long corner = KVXSwigWrapperJNI.KVXApplication_GetClosestKeyStonePoint(app, 0, 0);
    long again = KVXSwigWrapperJNI.KVXApplication_GetClosestKeyStonePoint(app, 0, 0);
    Check.that(corner != again, "a new vector each call");
    KVXSwigWrapperJNI.delete_Vector2(corner);
    Check.equal(-5.0f, KVXSwigWrapperJNI.Vector2_Getx(again), "an undefined corner is (-5, -5)");
    Check.equal(-5.0f, KVXSwigWrapperJNI.Vector2_Gety(again), "an undefined corner is (-5, -5): y");
    KVXSwigWrapperJNI.delete_Vector2(again);

    KVXSwigWrapperJNI.KVXApplication_Release(app);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }
}
