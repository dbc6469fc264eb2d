// The constants the Java side reads that no calibration library names
// itself: the cave net's link counts, the Dataton mesh defaults, angles and
// tolerances, and the marker values of undefined records. The values are
// fixed: the Java side compares results with them.
#ifndef kvxBindingConstants_h
#define kvxBindingConstants_h

namespace kvx
{
namespace binding
{
constexpr int FAKESPACE = 1;
// Bytes a pixel of a display.
constexpr int DisplayColorDepth = 3;
constexpr int NUM_CAVE_WALLS = 6;
constexpr int NUM_CAVE_XLINKS = 4;
constexpr int NUM_CAVE_YLINKS = 5;
constexpr int NUM_CAVE_ZLINKS = 4;
constexpr int DEFAULT_DATATON_MESH_GRID_NUMX = 21;
constexpr int DEFAULT_DATATON_MESH_GRID_NUMY = 21;
constexpr int DEFAULT_DATATON_SEARCH_GRID_NUMX = 101;
constexpr int DEFAULT_DATATON_SEARCH_GRID_NUMY = 101;
constexpr int KVX_DATATON_UNKNOWN = -1;
constexpr char const *DATATON_MESH_NAME = "dataton_mesh_";
constexpr double DATATON_BOUNDARY_EPSILON = 0.01;
constexpr double PI = 3.141592653589793;
constexpr double KVX_KEYSTONE_RATIO_UNDEFINED = -1.0;
constexpr double DOME_EQUALITY_EPSILON = 1e-07;
// 4 and 12 degrees in radians.
constexpr double KVX_TRANSITION_ANGLE = 0.06981317007977318;
constexpr double MAX_ANGLE = 0.20943951023931956;
// The coordinate of an undefined point, and the default tolerance of
// Vector2::ApproximateEqualsLINF (a float).
constexpr double KVX_VECTOR2_UNDEFINED_NUMBER = -5.0;
constexpr float KVX_VECTOR2_DEFAULT_APPROX_EQUALS_EPS = 0.0001f;
} // namespace binding
} // namespace kvx

#endif
