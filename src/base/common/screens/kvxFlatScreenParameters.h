// kvx::FlatScreenParameters: a flat screen, seven doubles: the screen-space
// rectangle it covers (MinX, MaxX, MinY, MaxY; -1 when unset), then the depth
// factor Z, the width and the height in world units (1 by default, from
// "FlatScreenZ", "FlatScreenWidth", "FlatScreenHeight"). A plain value record.
#ifndef kvxFlatScreenParameters_h
#define kvxFlatScreenParameters_h

namespace kvx
{
class FlatScreenParameters
{
public:
  void ClassInitialize();

  // Screen point to the world point of the screen plane.
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const;
  // World point to screen point (Z is not used); always 0.
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &x, double &y) const;
  // The rectangle has a width and a height.
  bool IsInitialized() const { return MaxX != MinX && MaxY != MinY; }
  // Strictly inside the rectangle widened by the tolerance on every side.
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;

  void SetMinX(double const &v) { MinX = v; }
  double GetMinX() const { return MinX; }
  void SetMaxX(double const &v) { MaxX = v; }
  double GetMaxX() const { return MaxX; }
  void SetMinY(double const &v) { MinY = v; }
  double GetMinY() const { return MinY; }
  void SetMaxY(double const &v) { MaxY = v; }
  double GetMaxY() const { return MaxY; }
  void SetZ(double const &v) { Z = v; }
  double GetZ() const { return Z; }
  void SetWidth(double const &v) { Width = v; }
  double GetWidth() const { return Width; }
  void SetHeight(double const &v) { Height = v; }
  double GetHeight() const { return Height; }

  double MinX = -1.0;
  double MaxX = -1.0;
  double MinY = -1.0;
  double MaxY = -1.0;
  double Z = 1.0;
  double Width = 1.0;
  double Height = 1.0;
};

// The same record under the name the Java side also uses.
using FlatParameters = FlatScreenParameters;
} // namespace kvx

#endif
