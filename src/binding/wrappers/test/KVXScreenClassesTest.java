import java.util.function.DoubleConsumer;
import java.util.function.DoubleSupplier;
import swig.KVXSwigWrapperJNI;

// The natives of the screen-shape records and the screen region: every
// accessor pair and operation once with valid arguments, the null rules of
// the cells and copied records, and the edge cases (the cave wall table,
// Is360 kept, the cave copy, the projector to fill, a null self).
public final class KVXScreenClassesTest {
  static final String NPE_D = "double & reference is null";

  static void pair(String name, DoubleConsumer set, DoubleSupplier get) {
    set.accept(2.5);
    Check.equal(2.5, get.getAsDouble(), name);
  }

  static void raises(String row, String text, Runnable body) {
    Check.throwsWith(NullPointerException.class, text, body, row);
  }

  public static void main(String[] args) throws Exception {
    KVXProbe.load();
    long app = KVXSwigWrapperJNI.new_KVXGDIApplication();
    long x = KVXProbe.newCell(8), y = KVXProbe.newCell(8), z = KVXProbe.newCell(8);
    long u = KVXProbe.newCell(8), v = KVXProbe.newCell(8);

    // Flat records: one layout under two names.
    long flat = KVXSwigWrapperJNI.new_FlatParameters();
    Check.that(!KVXSwigWrapperJNI.FlatParameters_IsInitialized(flat), "a new flat record is not initialised");
    pair("MinX", a -> KVXSwigWrapperJNI.FlatParameters_SetMinX(flat, a - 3), () -> KVXSwigWrapperJNI.FlatParameters_GetMinX(flat) + 3);
    pair("MaxX", a -> KVXSwigWrapperJNI.FlatParameters_SetMaxX(flat, a), () -> KVXSwigWrapperJNI.FlatParameters_GetMaxX(flat));
    pair("MinY", a -> KVXSwigWrapperJNI.FlatParameters_SetMinY(flat, a - 3), () -> KVXSwigWrapperJNI.FlatParameters_GetMinY(flat) + 3);
    pair("MaxY", a -> KVXSwigWrapperJNI.FlatParameters_SetMaxY(flat, a), () -> KVXSwigWrapperJNI.FlatParameters_GetMaxY(flat));
    pair("Z", a -> KVXSwigWrapperJNI.FlatParameters_SetZ(flat, a), () -> KVXSwigWrapperJNI.FlatParameters_GetZ(flat));
    pair("Width", a -> KVXSwigWrapperJNI.FlatParameters_SetWidth(flat, a), () -> KVXSwigWrapperJNI.FlatParameters_GetWidth(flat));
    pair("Height", a -> KVXSwigWrapperJNI.FlatParameters_SetHeight(flat, a), () -> KVXSwigWrapperJNI.FlatParameters_GetHeight(flat));
    Check.that(KVXSwigWrapperJNI.FlatParameters_IsInitialized(flat), "initialised once the ranges are set");
    KVXSwigWrapperJNI.FlatParameters_Forward2DTo3D(flat, 0, 0, x, y, z);
    KVXSwigWrapperJNI.FlatParameters_Invert3DTo2D(flat, 0, 0, 2.5, u, v);
    // u = (x/Width + 0.5)(MaxX - MinX) + MinX with x = 0: 0.5 * 3 - 0.5.
    Check.equal(1.0, KVXProbe.getDouble(u, 0), "flat inverse mapping");
    long screen = KVXSwigWrapperJNI.new_FlatScreenParameters();
    KVXSwigWrapperJNI.FlatScreenParameters_ClassInitialize(screen);
    KVXSwigWrapperJNI.FlatScreenParameters_IsOnScreen(screen, 0, 0, 0.1);
    Check.equal(screen, KVXSwigWrapperJNI.SWIGFlatScreenParametersUpcast(screen), "upcast");

    // Cylinder.
    long cyl = KVXSwigWrapperJNI.new_CylinderParameters();
    pair("cylinder height", a -> KVXSwigWrapperJNI.CylinderParameters_SetHeight(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_GetHeight(cyl));
    pair("radius", a -> KVXSwigWrapperJNI.CylinderParameters_SetRadius(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_GetRadius(cyl));
    pair("ratio", a -> KVXSwigWrapperJNI.CylinderParameters_SetRatio(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_GetRatio(cyl));
    pair("angle offset", a -> KVXSwigWrapperJNI.CylinderParameters_SetAngleOffsetInRadians(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_GetAngleOffsetInRadians(cyl));
    pair("max angle", a -> KVXSwigWrapperJNI.CylinderParameters_SetMaxAngleInRadians(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_GetMaxAngleInRadians(cyl));
    KVXSwigWrapperJNI.CylinderParameters_SetConcave(cyl, false);
    Check.that(!KVXSwigWrapperJNI.CylinderParameters_GetConcave(cyl), "concave");
    Check.that(!KVXSwigWrapperJNI.CylinderParameters_GetIs360(cyl), "not 360 at 2.5 radians");
    KVXSwigWrapperJNI.CylinderParameters_SetMaxAngleInDegrees(cyl, 360);
    Check.that(KVXSwigWrapperJNI.CylinderParameters_GetIs360(cyl), "360 degrees sets Is360");
    KVXSwigWrapperJNI.CylinderParameters_SetMaxAngleInDegrees(cyl, 180);
    Check.that(KVXSwigWrapperJNI.CylinderParameters_GetIs360(cyl), "a later 180 leaves it set");
    Check.equal(180.0, Math.rint(KVXSwigWrapperJNI.CylinderParameters_GetMaxAngleInDegrees(cyl)), "degrees");
    KVXSwigWrapperJNI.CylinderParameters_SetAngleOffsetInDegrees(cyl, 90);
    Check.equal(Math.PI / 2, KVXSwigWrapperJNI.CylinderParameters_GetAngleOffsetInRadians(cyl), "offset in degrees");
    KVXSwigWrapperJNI.CylinderParameters_IsInitialized(cyl);
    KVXSwigWrapperJNI.CylinderParameters_IsOnScreen(cyl, 0, 0, 0.1);
    KVXSwigWrapperJNI.CylinderParameters_ClassInitialize(cyl);
    KVXSwigWrapperJNI.CylinderParameters_Forward2DTo3D(cyl, 0.5, 0.5, x, y, z);
    KVXSwigWrapperJNI.CylinderParameters_Invert3DTo2D(cyl, 1, 1, 1, u, v);
    KVXSwigWrapperJNI.CylinderParameters_XThetaToParameters(cyl, 1.5, 2.5, u, v);
    Check.equal(1.5, KVXProbe.getDouble(u, 0), "XThetaToParameters: first cell");
    Check.equal(2.5, KVXProbe.getDouble(v, 0), "XThetaToParameters: second cell");
    KVXSwigWrapperJNI.CylinderParameters_ParametersToXTheta(cyl, 3.5, 4.5, u, v);
    Check.equal(4.5, KVXProbe.getDouble(v, 0), "ParametersToXTheta");
    pair("m_Height", a -> KVXSwigWrapperJNI.CylinderParameters_m_Height_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_Height_get(cyl));
    pair("m_MaxAngleInRadians", a -> KVXSwigWrapperJNI.CylinderParameters_m_MaxAngleInRadians_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_MaxAngleInRadians_get(cyl));
    pair("m_AngleOffsetInRadians", a -> KVXSwigWrapperJNI.CylinderParameters_m_AngleOffsetInRadians_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_AngleOffsetInRadians_get(cyl));
    pair("m_Radius", a -> KVXSwigWrapperJNI.CylinderParameters_m_Radius_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_Radius_get(cyl));
    pair("m_Ratio", a -> KVXSwigWrapperJNI.CylinderParameters_m_Ratio_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_Ratio_get(cyl));
    pair("m_KnownFocalLength", a -> KVXSwigWrapperJNI.CylinderParameters_m_KnownFocalLength_set(cyl, a), () -> KVXSwigWrapperJNI.CylinderParameters_m_KnownFocalLength_get(cyl));
    KVXSwigWrapperJNI.CylinderParameters_m_Concave_set(cyl, true);
    Check.that(KVXSwigWrapperJNI.CylinderParameters_m_Concave_get(cyl), "m_Concave");
    KVXSwigWrapperJNI.CylinderParameters_m_Is360_set(cyl, false);
    Check.that(!KVXSwigWrapperJNI.CylinderParameters_m_Is360_get(cyl), "m_Is360");

    // Ellipsoids.
    long ell = KVXSwigWrapperJNI.new_EllipsoidParameters();
    pair("x radius", a -> KVXSwigWrapperJNI.EllipsoidParameters_SetXAxisRadius(ell, a), () -> KVXSwigWrapperJNI.EllipsoidParameters_GetXAxisRadius(ell));
    pair("y radius", a -> KVXSwigWrapperJNI.EllipsoidParameters_SetYAxisRadius(ell, a), () -> KVXSwigWrapperJNI.EllipsoidParameters_GetYAxisRadius(ell));
    pair("z radius", a -> KVXSwigWrapperJNI.EllipsoidParameters_SetZAxisRadius(ell, a), () -> KVXSwigWrapperJNI.EllipsoidParameters_GetZAxisRadius(ell));
    Check.that(KVXSwigWrapperJNI.EllipsoidParameters_IsInitialized(ell), "an ellipsoid with radii");
    KVXSwigWrapperJNI.EllipsoidParameters_ClassInitialize(ell);
    KVXSwigWrapperJNI.EllipsoidParameters_Forward2DTo3D(ell, 0, 0, x, y, z);
    KVXSwigWrapperJNI.EllipsoidParameters_Invert3DTo2D(ell, 0, 0, 1, u, v);
    long box = KVXSwigWrapperJNI.new_EllipsoidAngleBoundingBoxParameters();
    pair("min x angle", a -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMinXAngleInRadians(box, -a), () -> -KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_GetMinXAngleInRadians(box));
    pair("max x angle", a -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMaxXAngleInRadians(box, a), () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_GetMaxXAngleInRadians(box));
    pair("min y angle", a -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMinYAngleInRadians(box, -a / 4), () -> -4 * KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_GetMinYAngleInRadians(box));
    Check.that(!KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsOneSideCapped(box), "not capped");
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMaxYAngleInRadians(box, Math.PI / 2);
    Check.equal(Math.PI / 2, KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_GetMaxYAngleInRadians(box), "max y angle");
    Check.that(KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsOneSideCapped(box), "a pole caps one side");
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMaxYAngleInRadians(box, 0.5);
    Check.that(KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsOneSideCapped(box), "and stays capped");
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealForward2DTo3D(box, 0, 0, x, y, z);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealInvert3DTo2D(box, 0, 0, 1, u, v);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsInitialized(box);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsOnScreen(box, 0, 0, 0.1);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_Forward2DTo3D(box, 0.5, 0.5, x, y, z);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_Invert3DTo2D(box, 0, 0, 1, u, v);
    long plain = KVXSwigWrapperJNI.new_EllipsoidAngleBoundingBoxParameters();
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealAnglesToScreenParametrization(plain, 0.25, 0.75, u, v);
    Check.equal(0.25, KVXProbe.getDouble(u, 0), "uncapped: angles copied");
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_ScreenParametrizationToRealAngles(plain, 0.5, 0.125, u, v);
    Check.equal(0.125, KVXProbe.getDouble(v, 0), "uncapped: parameters copied");
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_ClassInitialize(plain);
    Check.equal(box, KVXSwigWrapperJNI.SWIGEllipsoidAngleBoundingBoxParametersUpcast(box), "upcast");

    long arc = KVXSwigWrapperJNI.new_CustomSweptArcParameters();
    Check.that(!KVXSwigWrapperJNI.CustomSweptArcParameters_GetScreenTypeOverride(arc), "no override");
    KVXProbe.setBool(KVXSwigWrapperJNI.CustomSweptArcParameters_SetScreenTypeOverride(arc), 0, true);
    Check.that(KVXSwigWrapperJNI.CustomSweptArcParameters_GetScreenTypeOverride(arc), "override written through its handle");
    KVXSwigWrapperJNI.CustomSweptArcParameters_SetEllipsoidBoundingBoxParameters(arc, box);
    Check.that(KVXSwigWrapperJNI.CustomSweptArcParameters_IsOneSideCapped(arc), "the box copied in");
    KVXSwigWrapperJNI.CustomSweptArcParameters_GetEllipsoidBoundingBoxParameters(arc, plain);
    Check.equal(0.5, KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_GetMaxYAngleInRadians(plain), "and copied out");
    KVXSwigWrapperJNI.CustomSweptArcParameters_IsInitialized(arc);
    KVXSwigWrapperJNI.CustomSweptArcParameters_Forward2DTo3D(arc, 0.5, 0.5, x, y, z);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_SetMinXAngleInRadians(box, 0);
    KVXSwigWrapperJNI.EllipsoidParameters_SetXAxisRadius(box, 2);
    KVXSwigWrapperJNI.CustomSweptArcParameters_SetEllipsoidBoundingBoxParameters(arc, box);
    KVXSwigWrapperJNI.CustomSweptArcParameters_AnglesForward2DTo3D(arc, 0.3, 0.2, x, y, z);
    KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealForward2DTo3D(box, 0.3, 0.2, u, v, v);
    Check.equal(KVXProbe.getDouble(u, 0), KVXProbe.getDouble(x, 0), "the arc's angles map as the ellipsoid's");

    // Dome.
    long dome = KVXSwigWrapperJNI.new_DomeParameters();
    pair("dome radius", a -> KVXSwigWrapperJNI.DomeParameters_SetRadius(dome, a), () -> KVXSwigWrapperJNI.DomeParameters_GetRadius(dome));
    pair("max phi", a -> KVXSwigWrapperJNI.DomeParameters_SetMaxPhi(dome, a / 2), () -> 2 * KVXSwigWrapperJNI.DomeParameters_GetMaxPhi(dome));
    KVXSwigWrapperJNI.DomeParameters_IsInitialized(dome);
    KVXSwigWrapperJNI.DomeParameters_Forward2DTo3D(dome, 0.5, 0.5, x, y, z);
    KVXSwigWrapperJNI.DomeParameters_Invert3DTo2D(dome, 0, 0, 1, u, v);

    // Cave.
    long cave = KVXSwigWrapperJNI.new_CaveParameters();
    Check.that(!KVXSwigWrapperJNI.CaveParameters_IsInitialized(cave), "a new cave is unset");
    Check.equal(-400.5f, KVXSwigWrapperJNI.CaveParameters_Height_get(cave), "unset height");
    KVXSwigWrapperJNI.CaveParameters_Height_set(cave, 3);
    KVXSwigWrapperJNI.CaveParameters_Width_set(cave, 4);
    KVXSwigWrapperJNI.CaveParameters_Depth_set(cave, 5);
    KVXSwigWrapperJNI.CaveParameters_WallAngleInDegreesOne_set(cave, 90);
    KVXSwigWrapperJNI.CaveParameters_WallAngleInDegreesTwo_set(cave, 91);
    KVXSwigWrapperJNI.CaveParameters_NumProjectorPerWall_set(cave, 2);
    KVXSwigWrapperJNI.CaveParameters_left_set(cave, true);
    KVXSwigWrapperJNI.CaveParameters_right_set(cave, false);
    KVXSwigWrapperJNI.CaveParameters_top_set(cave, true);
    KVXSwigWrapperJNI.CaveParameters_bottom_set(cave, false);
    KVXSwigWrapperJNI.CaveParameters_back_set(cave, true);
    KVXSwigWrapperJNI.CaveParameters_front_set(cave, true);
    Check.equal(4f, KVXSwigWrapperJNI.CaveParameters_Width_get(cave), "width");
    Check.equal(5f, KVXSwigWrapperJNI.CaveParameters_Depth_get(cave), "depth");
    Check.equal(90f, KVXSwigWrapperJNI.CaveParameters_WallAngleInDegreesOne_get(cave), "angle one");
    Check.equal(91f, KVXSwigWrapperJNI.CaveParameters_WallAngleInDegreesTwo_get(cave), "angle two");
    Check.equal(2, KVXSwigWrapperJNI.CaveParameters_NumProjectorPerWall_get(cave), "projectors a wall");
    boolean[] flags = {KVXSwigWrapperJNI.CaveParameters_left_get(cave), KVXSwigWrapperJNI.CaveParameters_right_get(cave),
        KVXSwigWrapperJNI.CaveParameters_top_get(cave), KVXSwigWrapperJNI.CaveParameters_bottom_get(cave),
        KVXSwigWrapperJNI.CaveParameters_back_get(cave), KVXSwigWrapperJNI.CaveParameters_front_get(cave)};
    long walls = KVXProbe.newCell(8);
    KVXSwigWrapperJNI.CaveParameters_GetOrderedActiveWalls(cave, walls);
    for (int k = 0; k < 6; ++k) {
      Check.equal(flags[k], KVXProbe.getBool(walls, k), "ordered wall flag " + k);
    }
    KVXSwigWrapperJNI.CaveParameters_IsInitialized(cave);
    long settingsCave = KVXSwigWrapperJNI.new_CaveParameters();
    KVXSwigWrapperJNI.CaveParameters_ClassInitialize(settingsCave);
    KVXSwigWrapperJNI.delete_CaveParameters(settingsCave);
    KVXSwigWrapperJNI.CaveParameters_Height_set(0, 7);
    Check.equal(3f, KVXSwigWrapperJNI.CaveParameters_Height_get(cave), "a null self: the setter does nothing");
    int[][] wallIndex = {{3, 0}, {5, 1}, {1, 2}, {7, 3}, {10, 4}, {4, 5}, {2, 0}};
    for (int[] row : wallIndex) {
      Check.equal(row[1], KVXSwigWrapperJNI.CaveParameters_GetCaveWallIndex(row[0]), "wall index of " + row[0]);
    }
    int[][] wallOf = {{0, 3}, {1, 5}, {2, 1}, {3, 7}, {4, 10}, {5, 4}, {9, 4}};
    for (int[] row : wallOf) {
      Check.equal(row[1], KVXSwigWrapperJNI.CaveParameters_GetCaveWall(row[0]), "wall of index " + row[0]);
    }

    // Screen region.
    long region = KVXSwigWrapperJNI.ScreenRegion_New();
    Check.equal("ScreenRegion", KVXSwigWrapperJNI.ScreenRegion_GetClassName(region), "class name");
    Check.equal(region, KVXSwigWrapperJNI.SWIGScreenRegionUpcast(region), "upcast");
    KVXSwigWrapperJNI.ScreenRegion_ClassInitialize(region);
    KVXSwigWrapperJNI.ScreenRegion_SetScreenType(region, 4);
    Check.equal(4, KVXSwigWrapperJNI.ScreenRegion_GetScreenType(region), "screen type");
    KVXSwigWrapperJNI.ScreenRegion_SetRegionSelection(region, 2);
    Check.equal(2, KVXSwigWrapperJNI.ScreenRegion_GetRegionSelection(region), "region selection");
    KVXSwigWrapperJNI.ScreenRegion_SetRegionFindingStyle(region, 1);
    Check.equal(1, KVXSwigWrapperJNI.ScreenRegion_GetRegionFindingStyle(region), "finding style");
    KVXSwigWrapperJNI.ScreenRegion_SetFractionalUnderFill(region, 0.25f);
    Check.equal(0.25f, KVXSwigWrapperJNI.ScreenRegion_GetFractionalUnderFill(region), "under-fill");
    KVXSwigWrapperJNI.ScreenRegion_SetRatio(region, 1.5f);
    Check.equal(1.5f, KVXSwigWrapperJNI.ScreenRegion_GetRatio(region), "ratio");
    KVXSwigWrapperJNI.ScreenRegion_SetProjectorToWhichWeShouldMatch(region, 1);
    Check.equal(1, KVXSwigWrapperJNI.ScreenRegion_GetProjectorToWhichWeShouldMatch(region), "projector to match");
    KVXSwigWrapperJNI.ScreenRegion_SetProjectorToFill(region, 2);
    Check.equal(2, KVXSwigWrapperJNI.ScreenRegion_GetProjectorToWhichWeShouldMatch(region), "SetProjectorToFill");
    KVXSwigWrapperJNI.ScreenRegion_SetCaveInfo(region, cave);
    long copy = KVXSwigWrapperJNI.ScreenRegion_GetCaveInfo(region);
    Check.that(copy != cave, "the cave comes back as a copy");
    KVXSwigWrapperJNI.CaveParameters_Height_set(copy, 9);
    long again = KVXSwigWrapperJNI.ScreenRegion_GetCaveInfo(region);
    Check.equal(3f, KVXSwigWrapperJNI.CaveParameters_Height_get(again), "changing the copy leaves the region");
    KVXSwigWrapperJNI.ScreenRegion_SetCaveInfo(region, copy);
    long third = KVXSwigWrapperJNI.ScreenRegion_GetCaveInfo(region);
    Check.equal(9f, KVXSwigWrapperJNI.CaveParameters_Height_get(third), "until it is set");
    KVXSwigWrapperJNI.ScreenRegion_SetCylinderInfo(region, cyl);
    long cylCopy = KVXSwigWrapperJNI.ScreenRegion_GetCylinderInfo(region);
    Check.equal(2.5, KVXSwigWrapperJNI.CylinderParameters_GetRadius(cylCopy), "cylinder copied");
    KVXSwigWrapperJNI.ScreenRegion_SetEllipsoidBoundingBox(region, box);
    long boxCopy = KVXSwigWrapperJNI.ScreenRegion_GetEllipsoidBoundingBox(region);
    Check.that(KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_IsOneSideCapped(boxCopy), "box copied");
    KVXSwigWrapperJNI.ScreenRegion_SetCustomSweptArc(region, arc);
    long arcCopy = KVXSwigWrapperJNI.ScreenRegion_GetCustomSweptArc(region);
    Check.that(KVXSwigWrapperJNI.CustomSweptArcParameters_GetScreenTypeOverride(arcCopy), "arc copied");
    KVXSwigWrapperJNI.ScreenRegion_SetFlatScreen(region, flat);
    long flatCopy = KVXSwigWrapperJNI.ScreenRegion_GetFlatScreen(region);
    Check.equal(2.5, KVXSwigWrapperJNI.FlatParameters_GetMaxX(flatCopy), "flat screen copied");
    KVXSwigWrapperJNI.ScreenRegion_SetDomeInfo(region, dome);
    long domeCopy = KVXSwigWrapperJNI.ScreenRegion_GetDomeInfo(region);
    Check.equal(2.5, KVXSwigWrapperJNI.DomeParameters_GetRadius(domeCopy), "dome copied");
    KVXSwigWrapperJNI.ScreenRegion_SetDomeRadius(region, 6);
    KVXSwigWrapperJNI.ScreenRegion_SetDomePhiMaxInDegrees(region, 90);
    long domeAgain = KVXSwigWrapperJNI.ScreenRegion_GetDomeInfo(region);
    Check.equal(6.0, KVXSwigWrapperJNI.DomeParameters_GetRadius(domeAgain), "dome radius");
    long flatInfo = KVXSwigWrapperJNI.ScreenRegion_GetFlatInfo(region);
    Check.that(flatInfo != 0, "flat info copied");
    Check.that(KVXSwigWrapperJNI.ScreenRegion_AreControlPointsRequired(region), "a cave needs control points");
    KVXSwigWrapperJNI.ScreenRegion_SetScreenType(region, 5);
    Check.that(!KVXSwigWrapperJNI.ScreenRegion_AreControlPointsRequired(region), "a dome does not");
    KVXSwigWrapperJNI.ScreenRegion_PushScreenSpaceToInputSpace(region);
    KVXSwigWrapperJNI.ScreenRegion_ShouldRegionBeMeshedUsingTriangleMesh(region);
    KVXSwigWrapperJNI.ScreenRegion_DealWithCustomOverrideHack(region);
    KVXSwigWrapperJNI.ScreenRegion_TrimScreenSpaceRec(region);

    // Null cells and records.
    raises("FlatParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.FlatParameters_Forward2DTo3D(flat, 0, 0, x, 0, z));
    raises("FlatParameters_Invert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.FlatParameters_Invert3DTo2D(flat, 0, 0, 1, 0, v));
    raises("CylinderParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.CylinderParameters_Forward2DTo3D(cyl, 0, 0, 0, y, z));
    raises("CylinderParameters_Invert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.CylinderParameters_Invert3DTo2D(cyl, 0, 0, 1, u, 0));
    KVXProbe.setDouble(u, 0, -1);
    raises("CylinderParameters_ParametersToXTheta", NPE_D, () -> KVXSwigWrapperJNI.CylinderParameters_ParametersToXTheta(cyl, 5, 6, u, 0));
    Check.equal(-1.0, KVXProbe.getDouble(u, 0), "no cell written before the null one is found");
    raises("CylinderParameters_XThetaToParameters", NPE_D, () -> KVXSwigWrapperJNI.CylinderParameters_XThetaToParameters(cyl, 5, 6, 0, v));
    raises("EllipsoidParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidParameters_Forward2DTo3D(ell, 0, 0, x, y, 0));
    raises("EllipsoidParameters_Invert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidParameters_Invert3DTo2D(ell, 0, 0, 1, 0, v));
    raises("EllipsoidAngleBoundingBoxParameters_RealForward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealForward2DTo3D(box, 0, 0, 0, y, z));
    raises("EllipsoidAngleBoundingBoxParameters_RealInvert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealInvert3DTo2D(box, 0, 0, 1, u, 0));
    raises("EllipsoidAngleBoundingBoxParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_Forward2DTo3D(box, 0, 0, x, 0, z));
    raises("EllipsoidAngleBoundingBoxParameters_Invert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_Invert3DTo2D(box, 0, 0, 1, 0, v));
    raises("EllipsoidAngleBoundingBoxParameters_RealAnglesToScreenParametrization", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_RealAnglesToScreenParametrization(box, 0, 0, u, 0));
    raises("EllipsoidAngleBoundingBoxParameters_ScreenParametrizationToRealAngles", NPE_D, () -> KVXSwigWrapperJNI.EllipsoidAngleBoundingBoxParameters_ScreenParametrizationToRealAngles(box, 0, 0, 0, v));
    raises("CustomSweptArcParameters_SetEllipsoidBoundingBoxParameters", "kvx::EllipsoidAngleBoundingBoxParameters const & reference is null", () -> KVXSwigWrapperJNI.CustomSweptArcParameters_SetEllipsoidBoundingBoxParameters(arc, 0));
    raises("CustomSweptArcParameters_GetEllipsoidBoundingBoxParameters", "kvx::EllipsoidAngleBoundingBoxParameters & reference is null", () -> KVXSwigWrapperJNI.CustomSweptArcParameters_GetEllipsoidBoundingBoxParameters(arc, 0));
    raises("CustomSweptArcParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.CustomSweptArcParameters_Forward2DTo3D(arc, 0, 0, x, y, 0));
    raises("CustomSweptArcParameters_AnglesForward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.CustomSweptArcParameters_AnglesForward2DTo3D(arc, 0, 0, 0, y, z));
    raises("DomeParameters_Forward2DTo3D", NPE_D, () -> KVXSwigWrapperJNI.DomeParameters_Forward2DTo3D(dome, 0, 0, x, 0, z));
    raises("DomeParameters_Invert3DTo2D", NPE_D, () -> KVXSwigWrapperJNI.DomeParameters_Invert3DTo2D(dome, 0, 0, 1, 0, v));
    raises("ScreenRegion_SetCaveInfo", "kvx::CaveParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetCaveInfo(region, 0));
    raises("ScreenRegion_SetCylinderInfo", "kvx::CylinderParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetCylinderInfo(region, 0));
    raises("ScreenRegion_SetEllipsoidBoundingBox", "kvx::EllipsoidAngleBoundingBoxParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetEllipsoidBoundingBox(region, 0));
    raises("ScreenRegion_SetCustomSweptArc", "kvx::CustomSweptArcParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetCustomSweptArc(region, 0));
    raises("ScreenRegion_SetFlatScreen", "kvx::FlatScreenParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetFlatScreen(region, 0));
    raises("ScreenRegion_SetDomeInfo", "kvx::DomeParameters const & reference is null", () -> KVXSwigWrapperJNI.ScreenRegion_SetDomeInfo(region, 0));
    long kept = KVXSwigWrapperJNI.ScreenRegion_GetCaveInfo(region);
    Check.equal(9f, KVXSwigWrapperJNI.CaveParameters_Height_get(kept), "a null record leaves the region");

    KVXSwigWrapperJNI.Object_Release(region);
    for (long r : new long[] {flat, screen, flatCopy, flatInfo}) {
      KVXSwigWrapperJNI.delete_FlatParameters(r);
    }
    KVXSwigWrapperJNI.delete_FlatScreenParameters(KVXSwigWrapperJNI.new_FlatScreenParameters());
    KVXSwigWrapperJNI.delete_CylinderParameters(cyl);
    KVXSwigWrapperJNI.delete_CylinderParameters(cylCopy);
    KVXSwigWrapperJNI.delete_EllipsoidParameters(ell);
    for (long r : new long[] {box, plain, boxCopy}) {
      KVXSwigWrapperJNI.delete_EllipsoidAngleBoundingBoxParameters(r);
    }
    KVXSwigWrapperJNI.delete_CustomSweptArcParameters(arc);
    KVXSwigWrapperJNI.delete_CustomSweptArcParameters(arcCopy);
    for (long r : new long[] {dome, domeCopy, domeAgain}) {
      KVXSwigWrapperJNI.delete_DomeParameters(r);
    }
    for (long r : new long[] {cave, copy, again, third, kept}) {
      KVXSwigWrapperJNI.delete_CaveParameters(r);
    }
    KVXSwigWrapperJNI.delete_KVXGDIApplication(app);
    Check.done();
  }

  private KVXScreenClassesTest() {}
}
