package swig;

import java.awt.Canvas;

// The canvas the calibration display is shown on. GetWindowHandle gives the
// native window (the X11 drawable) that KVXApplication_UnsignedLongInitialize
// takes, 0 when the canvas has none yet.
public class KVXDrawingSurface extends Canvas {
  private static final long serialVersionUID = 1L;

  public native long GetWindowHandle();
}
