// The getters of the named constants (error codes, modes, display kinds,
// enumerators of classes and the other constants the Java side compares
// results with), and the operations on error codes of kvx::ErrorHelper.
// Each getter returns the system's own value; none touches any state.
#include "kvxBindingConstants.h"
#include "kvxCamera.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxCaveParameters.h"
#include "kvxDataFileEntry.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxJniConventions.h"
#include "kvxKVXGDIApplication.h"
#include "kvxScreenRegion.h"
#include "kvxTaskSequence.h"

KVX_JNI(jint, KVX_1SUCCESS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SUCCESS;
}

KVX_JNI(jint, KVX_1FAILURE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILURE;
}

KVX_JNI(jint, KVX_1INIT_1CAMERA_1GRAPH_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INIT_CAMERA_GRAPH_ERROR;
}

KVX_JNI(jint, KVX_1FILE_1NOT_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FILE_NOT_FOUND;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1CREATE_1MESH_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_CREATE_MESH;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1LOCK_1VERTEX_1BUFFER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_LOCK_VERTEX_BUFFER;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1LOCK_1INDEX_1BUFFER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_LOCK_INDEX_BUFFER;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1UNLOCK_1INDEX_1BUFFER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1WRITE_1MESH_1TO_1DISK_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_WRITE_MESH_TO_DISK;
}

KVX_JNI(jint, KVX_1TOO_1MANY_1SPOTS_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TOO_MANY_SPOTS_FOUND;
}

KVX_JNI(jint, KVX_1TOO_1FEW_1SPOTS_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TOO_FEW_SPOTS_FOUND;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1DETECT_1GRID_1FROM_1SPOTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1FIND_1BRIGHT_1REGION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION;
}

KVX_JNI(jint, KVX_1BRIGHT_1REGION_1EXTENDS_1PAST_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_BRIGHT_REGION_EXTENDS_PAST_CAMERA;
}

KVX_JNI(jint, KVX_1BRIGHT_1REGION_1RATIO_1TOO_1BIG_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_BRIGHT_REGION_RATIO_TOO_BIG;
}

KVX_JNI(jint, KVX_1INSUFFICIENT_1BRIGHT_1DARK_1CONTRAST_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INSUFFICIENT_BRIGHT_DARK_CONTRAST;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1DISTIGUISH_1BRIGHT_1FROM_1BACKGROUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND;
}

KVX_JNI(jint, KVX_1ONE_1COLOR_1MUCH_1BRIGHTER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ONE_COLOR_MUCH_BRIGHTER;
}

KVX_JNI(jint, KVX_1COLOR_1CHANNELS_1TOO_1DARK_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COLOR_CHANNELS_TOO_DARK;
}

KVX_JNI(jint, KVX_1TASK_1SEQUENCE_1MAINTAIN_1CONTROL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1FIND_1PREDICTED_1SPOTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_FIND_PREDICTED_SPOTS;
}

KVX_JNI(jint, KVX_1KEYSTONE_1CORNERS_1NOT_1INITIALIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_KEYSTONE_CORNERS_NOT_INITIALIZED;
}

KVX_JNI(jint, KVX_1KEYSTONE_1NO_1WARP_1FOUND_1FROM_1PARAM_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1OPEN_1FILE_1FOR_1WRITING_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
}

KVX_JNI(jint, KVX_1FILE_1NOT_1FORMATTED_1PROPERLY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FILE_NOT_FORMATTED_PROPERLY;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1OPEN_1FILE_1FOR_1READING_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING;
}

KVX_JNI(jint, KVX_1BACK_1CAMERA_1TOO_1FEW_1POINTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_BACK_CAMERA_TOO_FEW_POINTS;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1UPDATE_1BACK_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_UPDATE_BACK_CAMERA;
}

KVX_JNI(jint, KVX_1SERIAL_1READER_1NO_1MORE_1FILES_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SERIAL_READER_NO_MORE_FILES;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1INITIALIZE_1CANON_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_INITIALIZE_CANON;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1TAKE_1CANON_1PHOTO_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO;
}

KVX_JNI(jint, KVX_1CANON_1NOT_1IN_1MANUAL_1SHOOTING_1MODE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_NOT_IN_MANUAL_SHOOTING_MODE;
}

KVX_JNI(jint, KVX_1CANON_1NOT_1IN_1MANUAL_1FOCUS_1MODE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_NOT_IN_MANUAL_FOCUS_MODE;
}

KVX_JNI(jint, KVX_1CANON_1CANNOT_1GET_1PROPERTY_1SIZE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE;
}

KVX_JNI(jint, KVX_1CANON_1WRONG_1ALLOCATED_1PROPERTY_1SIZE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_WRONG_ALLOCATED_PROPERTY_SIZE;
}

KVX_JNI(jint, KVX_1CANON_1CANNOT_1SET_1PROPERTY_1DATA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_CANNOT_SET_PROPERTY_DATA;
}

KVX_JNI(jint, KVX_1CANON_1CANNOT_1GET_1PROPERTY_1DATA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA;
}

KVX_JNI(jint, KVX_1CANON_1COULD_1NOT_1LOCK_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_COULD_NOT_LOCK;
}

KVX_JNI(jint, KVX_1LOST_1CONNECTION_1TO_1CANON_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_LOST_CONNECTION_TO_CANON_CAMERA;
}

KVX_JNI(jint, KVX_1NO_1CANON_1CAMERA_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_CANON_CAMERA_FOUND;
}

KVX_JNI(jint, KVX_1CANON_1WRITE_1FAILURE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANON_WRITE_FAILURE;
}

KVX_JNI(jint, KVX_1NULL_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NULL_CAMERA;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1CONNECT_1TO_1ANY_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA;
}

KVX_JNI(jint, KVX_1WRONG_1NUMBER_1OF_1PROJECTOR_1CONNECTIONS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS;
}

KVX_JNI(jint, KVX_1FAILURE_1TO_1CONVERGE_1ON_1COLOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILURE_TO_CONVERGE_ON_COLOR;
}

KVX_JNI(jint, KVX_1SET_1PROJECTOR_1VALUE_1TOO_1SMALL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SET_PROJECTOR_VALUE_TOO_SMALL;
}

KVX_JNI(jint, KVX_1LIGHT_1BULB_1DIM_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_LIGHT_BULB_DIM;
}

KVX_JNI(jint, KVX_1CANNOT_1CONNECT_1TO_1NETWORK_1ID_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANNOT_CONNECT_TO_NETWORK_ID;
}

KVX_JNI(jint, KVX_1MAX_1REACHED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_MAX_REACHED;
}

KVX_JNI(jint, KVX_1MIN_1REACHED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_MIN_REACHED;
}

KVX_JNI(jint, KVX_1NOT_1IMPLEMENTED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NOT_IMPLEMENTED;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1BARELY_1SATURATE_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_BARELY_SATURATE_CAMERA;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1BARELY_1UNSATURATE_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_BARELY_UNSATURATE_CAMERA;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1CONVERGE_1ON_1INTENSITIES_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_CONVERGE_ON_INTENSITIES;
}

KVX_JNI(jint, KVX_1CANNOT_1READ_1CALIBRATION_1INFO_1FROM_1DISK_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CANNOT_READ_CALIBRATION_INFO_FROM_DISK;
}

KVX_JNI(jint, KVX_1ID_1TOO_1BIG_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ID_TOO_BIG;
}

KVX_JNI(jint, KVX_1ID_1TOO_1SMALL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ID_TOO_SMALL;
}

KVX_JNI(jint, KVX_1WRONG_1NUMBER_1OF_1WARP_1ENGINE_1CONNECTIONS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WRONG_NUMBER_OF_WARP_ENGINE_CONNECTIONS;
}

KVX_JNI(jint, KVX_1NOT_1SUPPOSED_1TO_1REACH_1CODE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NOT_SUPPOSED_TO_REACH_CODE;
}

KVX_JNI(jint, KVX_1DID_1NOT_1SET_1CAMERA_1SPACE_1CORNERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DID_NOT_SET_CAMERA_SPACE_CORNERS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1SET_1CAMERA_1SPACE_1CORNERS_1FROM_1INPUT_1SPACE_1CORNERS_1get)
(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_SET_CAMERA_SPACE_CORNERS_FROM_INPUT_SPACE_CORNERS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1READ_1INPUT_1SPACE_1CORNERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_READ_INPUT_SPACE_CORNERS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1READ_1CAMERA_1SPACE_1CORNERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_READ_CAMERA_SPACE_CORNERS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1FIND_1CORNERS_1OF_1BRIGHT_1REGION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_FIND_CORNERS_OF_BRIGHT_REGION;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1FIND_1CORNERS_1OF_1MESH_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_FIND_CORNERS_OF_MESH;
}

KVX_JNI(jint, KVX_1UNKNOWN_1CAMERA_1TO_1SCREEN_1TRANSFORM_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
}

KVX_JNI(jint, KVX_1RATIO_1OF_1SCREEN_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_RATIO_OF_SCREEN_NOT_SET;
}

KVX_JNI(jint, KVX_1NOT_1ENOUGH_1INFO_1FOR_1ARTICULATED_1WARP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
}

KVX_JNI(jint, KVX_1INFORMATION_1CONFLICTS_1FOR_1ARTICULATED_1WARP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INFORMATION_CONFLICTS_FOR_ARTICULATED_WARP;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1CREATE_1THREAD_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_CREATE_THREAD;
}

KVX_JNI(jint, KVX_1WAITED_1TOO_1LONG_1FOR_1THREAD_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WAITED_TOO_LONG_FOR_THREAD;
}

KVX_JNI(jint, KVX_1THREAD_1NOT_1FINISHED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_THREAD_NOT_FINISHED;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1TRY_1TO_1WAIT_1FOR_1THREADS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_TRY_TO_WAIT_FOR_THREADS;
}

KVX_JNI(jint, KVX_1ALREADY_1SPAWNED_1A_1NEW_1THREAD_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ALREADY_SPAWNED_A_NEW_THREAD;
}

KVX_JNI(jint, KVX_1NO_1ABILITY_1TO_1TRANSFER_1INFO_1TO_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA;
}

KVX_JNI(jint, KVX_1DID_1NOT_1SET_1CAMERA_1SPACE_1CONTROL_1POINTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DID_NOT_SET_CAMERA_SPACE_CONTROL_POINTS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1SET_1INPUT_1SPACE_1CONTROL_1POINTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_SET_INPUT_SPACE_CONTROL_POINTS;
}

KVX_JNI(jint, KVX_1DID_1NOT_1ACHIEVE_1TOLERANCE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DID_NOT_ACHIEVE_TOLERANCE;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1CREATE_1WARPING_1HARDWARE_1OBJECT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_CREATE_WARPING_HARDWARE_OBJECT;
}

KVX_JNI(jint, KVX_1UPDATE_1FUNCTION_1NOT_1SET_1FOR_1SIMULATOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1ALLOCATE_1MEMORY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_ALLOCATE_MEMORY;
}

KVX_JNI(jint, KVX_1NO_1NETWORKED_1MACHINES_1SPECIFIED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_NETWORKED_MACHINES_SPECIFIED;
}

KVX_JNI(jint, KVX_1CAVESCREEN_1WALL_1NOT_1USED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CAVESCREEN_WALL_NOT_USED;
}

KVX_JNI(jint, KVX_1ADJACENT_1PROJECTORS_1NOT_1SEEN_1BY_1ANY_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ADJACENT_PROJECTORS_NOT_SEEN_BY_ANY_CAMERA;
}

KVX_JNI(jint, KVX_1CONNECTIVITY_1GRAPH_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CONNECTIVITY_GRAPH_NOT_SET;
}

KVX_JNI(jint, KVX_1UNKNOWN_1FILE_1EXTENSION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNKNOWN_FILE_EXTENSION;
}

KVX_JNI(jint, KVX_1UNKNOWN_1NUMBER_1OF_1PROJECTORS_1PER_1CAVE_1WALL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNKNOWN_NUMBER_OF_PROJECTORS_PER_CAVE_WALL;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1FORM_1ADJACENCY_1ARRAY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY;
}

KVX_JNI(jint, KVX_1CAVESCREEN_1PARAMETERS_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CAVESCREEN_PARAMETERS_NOT_SET;
}

KVX_JNI(jint, KVX_1EMULATOR_1WRONG_1NUMBER_1OF_1ORIGINAL_1CAMERA_1IMAGES_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_EMULATOR_WRONG_NUMBER_OF_ORIGINAL_CAMERA_IMAGES;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1READ_1NUM_1FROM_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1DELETE_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_DELETE_FILE;
}

KVX_JNI(jint, KVX_1SPECIFY_1METHOD_1FOR_1REMOTE_1DISPLAY_1COMMUNICATION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION;
}

KVX_JNI(jint, KVX_1TOO_1MANY_1ELEMENTS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TOO_MANY_ELEMENTS;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1CONNECT_1TO_1SOCKET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_CONNECT_TO_SOCKET;
}

KVX_JNI(jint, KVX_1NO_1RESPONSE_1ON_1SOCKET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_RESPONSE_ON_SOCKET;
}

KVX_JNI(jint, KVX_1SOCKET_1ERROR_1IN_1COMMAND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SOCKET_ERROR_IN_COMMAND;
}

KVX_JNI(jint, KVX_1SOCKET_1BAD_1RESPONSE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SOCKET_BAD_RESPONSE;
}

KVX_JNI(jint, KVX_1GDI_1PLUS_1NOT_1INITIALIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_GDI_PLUS_NOT_INITIALIZED;
}

KVX_JNI(jint, KVX_1ENCODER_1NOT_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ENCODER_NOT_FOUND;
}

KVX_JNI(jint, KVX_1ACCESS_1DENIED_1IN_1WRITING_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ACCESS_DENIED_IN_WRITING_FILE;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1FIND_1FILE_1EXTENSION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_FIND_FILE_EXTENSION;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1WRITE_1IMAGE_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_WRITE_IMAGE_FILE;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1READ_1IMAGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_READ_IMAGE;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1CONNECT_1TO_1RELAY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_CONNECT_TO_RELAY;
}

KVX_JNI(jint, KVX_1NO_1INTERSECTIONS_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_INTERSECTIONS_FOUND;
}

KVX_JNI(jint, KVX_1REGION_1CENTER_1NOT_1FOUND_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_REGION_CENTER_NOT_FOUND;
}

KVX_JNI(jint, KVX_1REGION_1NOT_1FOUND_1IN_1IMAGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_REGION_NOT_FOUND_IN_IMAGE;
}

KVX_JNI(jint, KVX_1DATATON_1NEED_1MORE_1PROJECTOR_1OVERLAP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_NEED_MORE_PROJECTOR_OVERLAP;
}

KVX_JNI(jint, KVX_1DATATON_1FAILED_1TO_1CREATE_1AND_1OPEN_1MESH_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_FAILED_TO_CREATE_AND_OPEN_MESH_FILE;
}

KVX_JNI(jint, KVX_1DATATON_1DID_1NOT_1SPECIFY_1WATCHOUT_1SRC_1DEST_1IN_1INITFILE_1get)
(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_DID_NOT_SPECIFY_WATCHOUT_SRC_DEST_IN_INITFILE;
}

KVX_JNI(jint, KVX_1DATATON_1SYSTEM_1COMMAND_1TO_1JAVA_1INTERFACE_1FAILED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1CREATE_1HARDWARE_1WARP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_CREATE_HARDWARE_WARP;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1INITIALIZE_1WARPING_1HARDWARE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_INITIALIZE_WARPING_HARDWARE;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1ENABLE_1HARDWARE_1WARP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_ENABLE_HARDWARE_WARP;
}

KVX_JNI(jint, KVX_1WHITEHORSE_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WHITEHORSE_ERROR;
}

KVX_JNI(jint, KVX_1WHITEHORSE_1RPC_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WHITEHORSE_RPC_ERROR;
}

KVX_JNI(jint, KVX_1WHITEHORSE_1EMBEDDED_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WHITEHORSE_EMBEDDED_ERROR;
}

KVX_JNI(jint, KVX_1WHITEHORSE_1DEVICENAME_1FORMAT_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WHITEHORSE_DEVICENAME_FORMAT_ERROR;
}

KVX_JNI(jint, KVX_1WHITEHORSE_1UNKNOWN_1OUTPUT_1RESOLUTION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WHITEHORSE_UNKNOWN_OUTPUT_RESOLUTION;
}

KVX_JNI(jint, KVX_1DATATON_1EACH_1DISPLAY_1SHOULD_1HAVE_1A_1MESH_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_EACH_DISPLAY_SHOULD_HAVE_A_MESH;
}

KVX_JNI(jint, KVX_1DATATON_1DID_1NOT_1SPECIFY_1CONTENT_1RES_1OR_1OVERLAPS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS;
}

KVX_JNI(jint, KVX_1DATATON_1UNEQUAL_1DISPLAY_1RESOLUTIONS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_UNEQUAL_DISPLAY_RESOLUTIONS;
}

KVX_JNI(jint, KVX_1DATATON_1OVERLAP_1IS_1NEGATIVE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DATATON_OVERLAP_IS_NEGATIVE;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1RUN_1EXECUTABLE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_RUN_EXECUTABLE;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1FIND_1IDENTITY_1WARP_1FOR_1UPLOAD_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_FIND_IDENTITY_WARP_FOR_UPLOAD;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1OPEN_1SERIAL_1PORT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_OPEN_SERIAL_PORT;
}

KVX_JNI(jint, KVX_1DID_1NOT_1GET_1EXPECTED_1RESPONSE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DID_NOT_GET_EXPECTED_RESPONSE;
}

KVX_JNI(jint, KVX_1FAILED_1TO_1SEND_1DATA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FAILED_TO_SEND_DATA;
}

KVX_JNI(jint, KVX_1NO_1SERIAL_1PORT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_SERIAL_PORT_SET;
}

KVX_JNI(jint, KVX_1SERIAL_1PORT_1SENT_1WRONG_1NUMBER_1OF_1CHARACTERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS;
}

KVX_JNI(jint, KVX_1SERIAL_1COMMUNICATION_1NOT_1SUPPORTED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SERIAL_COMMUNICATION_NOT_SUPPORTED;
}

KVX_JNI(jint, KVX_1TCP_1COMMUNICATION_1NOT_1SUPPORTED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TCP_COMMUNICATION_NOT_SUPPORTED;
}

KVX_JNI(jint, KVX_1UNKNOWN_1COMMUNICATION_1TYPE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNKNOWN_COMMUNICATION_TYPE;
}

KVX_JNI(jint, KVX_1WAITED_1TOO_1LONG_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_WAITED_TOO_LONG;
}

KVX_JNI(jint, KVX_1COMMUNICATION_1PORT_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COMMUNICATION_PORT_NOT_SET;
}

KVX_JNI(jint, KVX_1COMMUNICATION_1PARAMETERS_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COMMUNICATION_PARAMETERS_NOT_SET;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1OPEN_1COMMUNICATION_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_OPEN_COMMUNICATION;
}

KVX_JNI(jint, KVX_1NO_1BYTES_1RECEIVED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NO_BYTES_RECEIVED;
}

KVX_JNI(jint, KVX_1INVALID_1PARAMETERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INVALID_PARAMETERS;
}

KVX_JNI(jint, KVX_1MINIMIZATION_1PARAMETER_1NOT_1SET_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_MINIMIZATION_PARAMETER_NOT_SET;
}

KVX_JNI(jint, KVX_1DOTNET_1REMOTING_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_DOTNET_REMOTING_ERROR;
}

KVX_JNI(jint, KVX_1NETLIB_1DISPLAY_1NOT_1STARTED_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NETLIB_DISPLAY_NOT_STARTED_ERROR;
}

KVX_JNI(jint, KVX_1NETLIB_1IO_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_NETLIB_IO_ERROR;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1COPY_1FILE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_COPY_FILE;
}

KVX_JNI(jint, KVX_1CHROMIUM_1FAILED_1TO_1START_1MOTHERSHIP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CHROMIUM_FAILED_TO_START_MOTHERSHIP;
}

KVX_JNI(jint, KVX_1CHROMIUM_1FAILED_1TO_1START_1CRSERVER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CHROMIUM_FAILED_TO_START_CRSERVER;
}

KVX_JNI(jint, KVX_1CHROMIUM_1FAILED_1TO_1CREATE_1WARP_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CHROMIUM_FAILED_TO_CREATE_WARP;
}

KVX_JNI(jint, KVX_1CHROMIUM_1FAILED_1TO_1KILL_1PROCESS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CHROMIUM_FAILED_TO_KILL_PROCESS;
}

KVX_JNI(jint, KVX_1CHROMIUM_1FAILED_1TO_1START_1CRAPPFAKER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CHROMIUM_FAILED_TO_START_CRAPPFAKER;
}

KVX_JNI(jint, KVX_1COULD_1NOT_1DECREASE_1ERROR_1FURTHER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COULD_NOT_DECREASE_ERROR_FURTHER;
}

KVX_JNI(jint, KVX_1BAD_1PARSE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_BAD_PARSE;
}

KVX_JNI(jint, KVX_1GLOBAL_1FRUSTUM_1NOT_1INITIALIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_GLOBAL_FRUSTUM_NOT_INITIALIZED;
}

KVX_JNI(jint, KVX_1FRUSTUM_1NOT_1INITIALIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FRUSTUM_NOT_INITIALIZED;
}

KVX_JNI(jint, KVX_1FRUSTUM_1SUBSECTION_1INVALID_1PARENT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FRUSTUM_SUBSECTION_INVALID_PARENT;
}

KVX_JNI(jint, KVX_1SCREEN_1MODEL_1NOT_1INITIALIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_SCREEN_MODEL_NOT_INITIALIZED;
}

KVX_JNI(jint, KVX_1FRUSTUM_1POINT_1NOT_1IN_1FRONT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FRUSTUM_POINT_NOT_IN_FRONT;
}

KVX_JNI(jint, KVX_1FRUSTUM_1NO_1POINTS_1USED_1IN_1MESH_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_FRUSTUM_NO_POINTS_USED_IN_MESH;
}

KVX_JNI(jint, KVX_1VARIABLE_1NOT_1ARRAY_1TYPE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_VARIABLE_NOT_ARRAY_TYPE;
}

KVX_JNI(jint, KVX_1INDEX_1OUT_1OF_1RANGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INDEX_OUT_OF_RANGE;
}

KVX_JNI(jint, KVX_1UNKNOWN_1VARIABLE_1TYPE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNKNOWN_VARIABLE_TYPE;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1ALLOCATE_1MEMORY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_ALLOCATE_MEMORY;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1FORCE_1CONNECTIVITY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_FORCE_CONNECTIVITY;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1RE_1ADD_1NEIGHBOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_RE_ADD_NEIGHBOR;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1ADD_1NEIGHBOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_ADD_NEIGHBOR;
}

KVX_JNI(jint, KVX_1INCONSISTENT_1CONNECTIVITY_1INFERRED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INCONSISTENT_CONNECTIVITY_INFERRED;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1WRITE_1CONNECTIVITY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_WRITE_CONNECTIVITY;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1READ_1CONNECTIVITY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_READ_CONNECTIVITY;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1WRITE_1TO_1STREAM_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_WRITE_TO_STREAM;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1READ_1FROM_1STREAM_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_READ_FROM_STREAM;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1CREATE_1CONNECTIVITY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_CREATE_CONNECTIVITY;
}

KVX_JNI(jint, KVX_1PROJECTORS_1NOT_1SEEN_1BY_1SINGLE_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA;
}

KVX_JNI(jint, KVX_1UNSUPPORTED_1FUNCTION_1CALL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNSUPPORTED_FUNCTION_CALL;
}

KVX_JNI(jint, KVX_1COMMAND_1TIMEOUT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_COMMAND_TIMEOUT;
}

KVX_JNI(jint, KVX_1MISMATCHED_1CAMERA_1COUNT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_MISMATCHED_CAMERA_COUNT;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1INSTANTIATE_1ACTIVEX_1CONTROL_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_INSTANTIATE_ACTIVEX_CONTROL;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1SET_1ACTIVEX_1CONTROL_1PARAMETERS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_SET_ACTIVEX_CONTROL_PARAMETERS;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1TAKE_1PTZ_1PICTURE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_TAKE_PTZ_PICTURE;
}

KVX_JNI(jint, KVX_1PTZ_1CAMERA_1NOT_1RECOGNIZED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PTZ_CAMERA_NOT_RECOGNIZED;
}

KVX_JNI(jint, KVX_1INVALID_1SERVER_1RESPONSE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INVALID_SERVER_RESPONSE;
}

KVX_JNI(jint, KVX_1CONNECTION_1CLOSED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CONNECTION_CLOSED;
}

KVX_JNI(jint, KVX_1IP_1ADDRESS_1NOT_1SPECIFIED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_IP_ADDRESS_NOT_SPECIFIED;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1INITIALIZE_1PAN_1TILT_1UNIT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_INITIALIZE_PAN_TILT_UNIT;
}

KVX_JNI(jint, KVX_1PAN_1VALUE_1OUT_1OF_1RANGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PAN_VALUE_OUT_OF_RANGE;
}

KVX_JNI(jint, KVX_1TILT_1VALUE_1OUT_1OF_1RANGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TILT_VALUE_OUT_OF_RANGE;
}

KVX_JNI(jint, KVX_1INVALID_1RESPONSE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INVALID_RESPONSE;
}

KVX_JNI(jint, KVX_1ITERATIONS_1EXCEEDED_1LIMIT_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ITERATIONS_EXCEEDED_LIMIT;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1GET_1REGISTRY_1VALUE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_GET_REGISTRY_VALUE;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1LOAD_1VYR_1LIBRARY_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_LOAD_VYR_LIBRARY;
}

KVX_JNI(jint, KVX_1INITIALIZATION_1SUCCEEDED_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_INITIALIZATION_SUCCEEDED;
}

KVX_JNI(jint, KVX_1TOO_1MANY_1REGIONS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_TOO_MANY_REGIONS;
}

KVX_JNI(jint, KVX_1LAMP_1OFF_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_LAMP_OFF;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1CONNECT_1TO_1PROJECTOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_CONNECT_TO_PROJECTOR;
}

KVX_JNI(jint, KVX_1UNABLE_1TO_1LOAD_1DLLS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_UNABLE_TO_LOAD_DLLS;
}

KVX_JNI(jint, KVX_1ERROR_1WRITING_1TO_1PROJECTOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_ERROR_WRITING_TO_PROJECTOR;
}

KVX_JNI(jint, KVX_1VYR_1GENERIC_1ERROR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_VYR_GENERIC_ERROR;
}

KVX_JNI(jint, KVX_1USE_1CUSTOM_1ERROR_1MESSAGE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;
}

KVX_JNI(jint, SetupProjectors_1get)(JNIEnv *, jclass)
{
  return SetupProjectors;
}

KVX_JNI(jint, FillRegion_1get)(JNIEnv *, jclass)
{
  return FillRegion;
}

KVX_JNI(jint, CalibrateSystem_1get)(JNIEnv *, jclass)
{
  return CalibrateSystem;
}

KVX_JNI(jint, DisplayImage_1get)(JNIEnv *, jclass)
{
  return DisplayImage;
}

KVX_JNI(jint, ShowDisplayIDs_1get)(JNIEnv *, jclass)
{
  return ShowDisplayIDs;
}

KVX_JNI(jint, NetworkDisplayType_1get)(JNIEnv *, jclass)
{
  return kvx::NetworkDisplayType;
}

KVX_JNI(jint, WindowsGDIDisplayType_1get)(JNIEnv *, jclass)
{
  return kvx::WindowsGDIDisplayType;
}

KVX_JNI(jint, FAKESPACE_1get)(JNIEnv *, jclass)
{
  return kvx::binding::FAKESPACE;
}

KVX_JNI(jint, CameraToScreenTransform_1TransUnknown_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransUnknown;
}

KVX_JNI(jint, CameraToScreenTransform_1TransSetCameraSpaceCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransSetCameraSpaceCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransSetInputSpaceCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransSetInputSpaceCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransReadCameraSpaceCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransReadCameraSpaceCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransReadInputSpaceCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransReadInputSpaceCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransKeystoneRPTVCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransKeystoneRPTVCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransKeystoneMeshCorners_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransKeystoneMeshCorners;
}

KVX_JNI(jint, CameraToScreenTransform_1TransUseRatio_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransUseRatio;
}

KVX_JNI(jint, CameraToScreenTransform_1TransSetInputSpaceControlPoints_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransSetInputSpaceControlPoints;
}

KVX_JNI(jint, CameraToScreenTransform_1TransSetCameraSpaceControlPoints_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransSetCameraSpaceControlPoints;
}

KVX_JNI(jint, CameraToScreenTransform_1TransUseProjectorToMatch_1get)(JNIEnv *, jclass)
{
  return kvx::CameraToScreenTransform::TransUseProjectorToMatch;
}

KVX_JNI(jint, CaveParameters_1CAVE_1TOP_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_TOP;
}

KVX_JNI(jint, CaveParameters_1CAVE_1LEFT_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_LEFT;
}

KVX_JNI(jint, CaveParameters_1CAVE_1FRONT_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_FRONT;
}

KVX_JNI(jint, CaveParameters_1CAVE_1RIGHT_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_RIGHT;
}

KVX_JNI(jint, CaveParameters_1CAVE_1BOTTOM_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_BOTTOM;
}

KVX_JNI(jint, CaveParameters_1CAVE_1BACK_1get)(JNIEnv *, jclass)
{
  return kvx::CaveParameters::CAVE_BACK;
}

KVX_JNI(jint, DataFileEntry_1kvxDouble_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxDouble;
}

KVX_JNI(jint, DataFileEntry_1kvxInt_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxInt;
}

KVX_JNI(jint, DataFileEntry_1kvxFloat_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxFloat;
}

KVX_JNI(jint, DataFileEntry_1kvxString_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxString;
}

KVX_JNI(jint, DataFileEntry_1kvxBool_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxBool;
}

KVX_JNI(jint, DataFileEntry_1kvxDoubleArray_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxDoubleArray;
}

KVX_JNI(jint, DataFileEntry_1kvxIntArray_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxIntArray;
}

KVX_JNI(jint, DataFileEntry_1kvxFloatArray_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxFloatArray;
}

KVX_JNI(jint, DataFileEntry_1kvxStringArray_1get)(JNIEnv *, jclass)
{
  return kvx::DataFileEntry::kvxStringArray;
}

KVX_JNI(jint, ScreenRegion_1Flat_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::Flat;
}

KVX_JNI(jint, ScreenRegion_1Cylinder_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::Cylinder;
}

KVX_JNI(jint, ScreenRegion_1ArticulatedFlat_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::ArticulatedFlat;
}

KVX_JNI(jint, ScreenRegion_1Cave_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::Cave;
}

KVX_JNI(jint, ScreenRegion_1Dome_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::Dome;
}

KVX_JNI(jint, ScreenRegion_1EllipsoidBoundingBox_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::EllipsoidBoundingBox;
}

KVX_JNI(jint, ScreenRegion_1ControlPointDefined_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::ControlPointDefined;
}

KVX_JNI(jint, ScreenRegion_1CustomSweptArc_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::CustomSweptArc;
}

KVX_JNI(jint, ScreenRegion_1QuaywardAWT_1get)(JNIEnv *, jclass)
{
  return kvx::ScreenRegion::QuaywardAWT;
}

KVX_JNI(jint, Display_1ColorDepth_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DisplayColorDepth;
}

KVX_JNI(jint, NUM_1CAVE_1WALLS_1get)(JNIEnv *, jclass)
{
  return kvx::binding::NUM_CAVE_WALLS;
}

KVX_JNI(jint, NUM_1CAVE_1XLINKS_1get)(JNIEnv *, jclass)
{
  return kvx::binding::NUM_CAVE_XLINKS;
}

KVX_JNI(jint, NUM_1CAVE_1YLINKS_1get)(JNIEnv *, jclass)
{
  return kvx::binding::NUM_CAVE_YLINKS;
}

KVX_JNI(jint, NUM_1CAVE_1ZLINKS_1get)(JNIEnv *, jclass)
{
  return kvx::binding::NUM_CAVE_ZLINKS;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1BACK_1CAMERA_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_BACK_CAMERA;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1MANY_1GRIDS_1RPTV_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_MANY_GRIDS_RPTV;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1MULTI_1COLOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_MULTI_COLOR;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1MANY_1GRIDS_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_MANY_GRIDS;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1RPTV_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_RPTV;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1BASE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_BASE;
}

KVX_JNI(jint, KVX_1PROJECTOR_1CALIBRATION_1COLOR_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_PROJECTOR_CALIBRATION_COLOR;
}

KVX_JNI(jint, KVX_1GAIN_1ADJUST_1APERTURE_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_GAIN_ADJUST_APERTURE;
}

KVX_JNI(jint, KVX_1GAIN_1ADJUST_1SHUTTER_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_GAIN_ADJUST_SHUTTER;
}

KVX_JNI(jint, DEFAULT_1DATATON_1MESH_1GRID_1NUMX_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DEFAULT_DATATON_MESH_GRID_NUMX;
}

KVX_JNI(jint, DEFAULT_1DATATON_1MESH_1GRID_1NUMY_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DEFAULT_DATATON_MESH_GRID_NUMY;
}

KVX_JNI(jint, DEFAULT_1DATATON_1SEARCH_1GRID_1NUMX_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DEFAULT_DATATON_SEARCH_GRID_NUMX;
}

KVX_JNI(jint, DEFAULT_1DATATON_1SEARCH_1GRID_1NUMY_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DEFAULT_DATATON_SEARCH_GRID_NUMY;
}

KVX_JNI(jint, KVX_1DATATON_1UNKNOWN_1get)(JNIEnv *, jclass)
{
  return kvx::binding::KVX_DATATON_UNKNOWN;
}

KVX_JNI(jstring, DATATON_1MESH_1NAME_1get)(JNIEnv *env, jclass)
{
  return env->NewStringUTF(kvx::binding::DATATON_MESH_NAME);
}

KVX_JNI(jdouble, DATATON_1BOUNDARY_1EPSILON_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DATATON_BOUNDARY_EPSILON;
}

KVX_JNI(jdouble, PI_1get)(JNIEnv *, jclass)
{
  return kvx::binding::PI;
}

KVX_JNI(jdouble, KVX_1KEYSTONE_1RATIO_1UNDEFINED_1get)(JNIEnv *, jclass)
{
  return kvx::binding::KVX_KEYSTONE_RATIO_UNDEFINED;
}

KVX_JNI(jdouble, KVX_1CAVE_1UNKNOWN_1get)(JNIEnv *, jclass)
{
  return kvx::KVX_CAVE_UNKNOWN;
}

KVX_JNI(jdouble, DOME_1EQUALITY_1EPSILON_1get)(JNIEnv *, jclass)
{
  return kvx::binding::DOME_EQUALITY_EPSILON;
}

KVX_JNI(jdouble, KVX_1TRANSITION_1ANGLE_1get)(JNIEnv *, jclass)
{
  return kvx::binding::KVX_TRANSITION_ANGLE;
}

KVX_JNI(jdouble, MAX_1ANGLE_1get)(JNIEnv *, jclass)
{
  return kvx::binding::MAX_ANGLE;
}

KVX_JNI(jdouble, KVX_1VECTOR2_1UNDEFINED_1NUMBER_1get)(JNIEnv *, jclass)
{
  return kvx::binding::KVX_VECTOR2_UNDEFINED_NUMBER;
}

KVX_JNI(jdouble, KVX_1VECTOR2_1DEFAULT_1APPROX_1EQUALS_1EPS_1get)(JNIEnv *, jclass)
{
  return kvx::binding::KVX_VECTOR2_DEFAULT_APPROX_EQUALS_EPS;
}

KVX_JNI(jstring, ErrorHelper_1GetErrorMessage)(JNIEnv *env, jclass, jint code)
{
  return kvx::jni::FromUtf8(env, kvx::ErrorHelper::GetErrorMessage(code));
}

KVX_JNI(jboolean, ErrorHelper_1Succeeded)(JNIEnv *, jclass, jint code)
{
  return kvx::ErrorHelper::Succeeded(code) ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jint, ErrorHelper_1ErrorWithCustomMessage)(JNIEnv *env, jclass, jint code, jstring text)
{
  kvx::jni::Utf8Argument const message(env, text);
  if (message.Failed())
  {
    return 0;
  }
  return kvx::ErrorHelper::ErrorWithCustomMessage(code, message.Get());
}

KVX_JNI(jboolean, ErrorHelper_1DoesErrorHaveCustomMessage)(JNIEnv *, jclass, jint code)
{
  return kvx::ErrorHelper::DoesErrorHaveCustomMessage(code) ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jboolean, ErrorHelper_1AreErrorsTheSame)(JNIEnv *, jclass, jint a, jint b)
{
  return kvx::ErrorHelper::AreErrorsTheSame(a, b) ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jint, ErrorHelper_1GetErrorWithoutCustomMessageFlag)(JNIEnv *, jclass, jint code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

KVX_JNI(jint, TaskSequence_1MaintainControlReturnValue)(JNIEnv *, jclass)
{
  return kvx::TaskSequence::MaintainControlReturnValue();
}
