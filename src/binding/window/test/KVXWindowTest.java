import java.awt.Color;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Point;
import java.awt.Robot;
import java.awt.EventQueue;
import swig.KVXDrawingSurface;
import swig.KVXSwigWrapperJNI;

// Under an X server: the canvas gives its drawable, the application draws
// its display into it, and a painted pixel reads back from the screen.
public final class KVXWindowTest {
  // The application paints; the toolkit must not paint over it.
  static final class Surface extends KVXDrawingSurface {
    private static final long serialVersionUID = 1L;

    @Override
    public void paint(Graphics g) {}

    @Override
    public void update(Graphics g) {}
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    Check.equal(0L, new Surface().GetWindowHandle(), "a canvas that was never shown has no window");

    Frame frame = new Frame("kvx");
    Surface canvas = new Surface();
    canvas.setSize(320, 240);
    frame.add(canvas);
    frame.pack();
    frame.setVisible(true);
    Robot robot = new Robot();
    robot.waitForIdle();
    Thread.sleep(300);
    robot.waitForIdle();

    long[] handle = new long[1];
    EventQueue.invokeAndWait(() -> handle[0] = canvas.GetWindowHandle());
    Check.that(handle[0] != 0, "the shown canvas gives its drawable");
    Check.that(handle[0] > 0, "the drawable is not sign-extended");

    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(app, handle[0]), "Initialize on the canvas");
    KVXSwigWrapperJNI.KVXApplication_SetMode(app, KVXSwigWrapperJNI.FillRegion_get());
    KVXSwigWrapperJNI.KVXGDIApplication_Paint(app);
    robot.waitForIdle();
    Point origin = canvas.getLocationOnScreen();
    // The selected control point 0 at (40, 40), drawn in its colour.
    Color c = robot.getPixelColor(origin.x + 40, origin.y + 40);
    Check.equal(new Color(0xFF, 0x14, 0x93), c, "the selected control point's pixel");
    Color black = robot.getPixelColor(origin.x + 20, origin.y + 100);
    Check.equal(Color.BLACK, black, "the display's black picture");

    // With an X display, a handle that names no window still runs off-screen.
    long headless = KVXSwigWrapperJNI.new_KVXGDIApplication();
    Check.equal(0, KVXSwigWrapperJNI.KVXApplication_UnsignedLongInitialize(headless, 1), "handle 1 under X");
    KVXSwigWrapperJNI.KVXApplication_SetMode(headless, KVXSwigWrapperJNI.FillRegion_get());
    KVXSwigWrapperJNI.KVXGDIApplication_Paint(headless);
    robot.waitForIdle();
    Check.equal(new Color(0xFF, 0x14, 0x93), robot.getPixelColor(origin.x + 40, origin.y + 40),
        "the canvas keeps what the first application drew");
    KVXSwigWrapperJNI.delete_KVXGDIApplication(headless);

    KVXSwigWrapperJNI.KVXApplication_Release(app);
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    frame.dispose();
    Check.done();
  }
}
